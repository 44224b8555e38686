#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/AcqData.h"
#include "host/Control.h"
#include "host/HostMethod.h"
#include "host/InstInfo.h"
#include "host/PageList.h"
#include "host/UserObjects.h"

namespace zuno {

// The acquisition-module interface: the 23 operations through which a host drives every
// acquisition module alike. All calls on the host's user-interface thread; object arguments
// stay the host's (the module keeps only InstInfo and the AcqData it fills or shows).
//
// Calling order the module expects:
//   1. creation (views and setup page built; a failure there leaves the control inert),
//   2. SetupModule, then SetInstrument(1, ...): everything that talks to the instrument needs
//      the proxy SetInstrument creates,
//   3. LocalizeControl, UpdateConfigDisplay, AvailPages, and DisplayPage whenever a page is
//      shown or the lock changes,
//   4. ClearMethod or LoadMethod; UpdateMethod whenever the method is to be stored,
//   5. a run: InitMeasurement once; per sample CorrectionRequired, MeasureCorrection where it
//      answered true, MeasureSample; ExitMeasurement once. LoadAcqData outside runs,
//   6. Terminate, then ReleaseExtender, before the host destroys the control.
//
// Errors: an operation with a code result has one trap around its body and returns 0 or the
// number of the error that stopped it (a host message code or a failed call's number); what it
// did before the failure stays done. The operations marked "no trap" let a RuntimeError reach
// the host as a failed call; the module shows no message box of its own (except the question
// of CorrectionRequired). A control whose form could not be built (a control class or design
// property the host lacks) answers every operation that needs its page with the error that
// stopped the form: a code, or a failed call where there is no trap; it never crashes.
class ZUNO_API AcqModule : public virtual Unknown {
  public:
    static constexpr InterfaceId kIID{"AcqModule.1"};
    ~AcqModule() override;

    // The two pages, "1;<Setup>;Setup" and "2;<Online>;Online", captions in the user's
    // language. Touches nothing. No trap.
    virtual PageListPtr AvailPages() = 0;
    // Enables the setup panels, the instrument panel and the views' menus exactly when not
    // pLocked, shows the panels the edit right and the details allow, recomputes the setup
    // height, announces the visible view (GraphSelected, then SpreadSelected) and lays out.
    // pPageID plays no part. Stops quietly at a failing step.
    virtual void DisplayPage(int32_t pPageID, bool pLocked) = 0;
    // Takes the right to edit methods from pRights and the "AutoClearResults" setting from
    // pUserCfg. Called before SetInstrument. Returns the code; nothing else is touched.
    virtual int32_t SetupModule(const UserCfgPtr& pUserCfg, const RightsPtr& pRights) = 0;
    virtual int32_t NrUsedInstruments() = 0;               // always 1; cannot fail
    virtual std::string UsedInstType(int32_t pIndex) = 0;  // the module's type, any pIndex
    // pIndex 1: keeps pInstInfo and replaces the proxy (and with it the server object) by a new
    // one, not yet initialised; other indices change nothing and return 0. Returns the code,
    // 429 when the instrument server cannot be created.
    virtual int32_t SetInstrument(int32_t pIndex, const InstInfoPtr& pInstInfo) = 0;
    // Replaces the texts of every control (in collection order) from the catalogue's section of
    // this control, then localises the instrument panel. A failing step is skipped; nothing is
    // reported.
    virtual void LocalizeControl() = 0;
    // Reads the instrument's setup description through the proxy, hands the panel the
    // instrument, takes over its configuration values and limits, and lays out. Needs
    // SetInstrument(1, ...) first. Returns the code.
    virtual int32_t UpdateConfigDisplay() = 0;
    // A new default method: title "<New> <caption>", panel and page reset, result views
    // emptied. Stops quietly at a failing step.
    virtual void ClearMethod() = 0;
    // Shows pMethod's parameters on the page and writes its online result again. Returns the
    // code; the page may be partly filled.
    virtual int32_t LoadMethod(const HostMethodPtr& pMethod) = 0;
    // Validates the page and writes it into pMethod with its online result. Returns the code;
    // an invalid page leaves pMethod unchanged.
    virtual int32_t UpdateMethod(const HostMethodPtr& pMethod) = 0;
    // Once per run, before any sample: locks the instrument and sends the method's instrument
    // settings and scan set-up; keeps pAcqData. Returns the code.
    virtual int32_t InitMeasurement(const HostMethodPtr& pMethod, const AcqDataPtr& pAcqData) = 0;
    // Once at the end of a run: unlocks the instrument (the temperature module parks the
    // temperature first). Errors are ignored; always returns 0.
    virtual int32_t ExitMeasurement(const HostMethodPtr& pMethod) = 0;
    // Measures one sample into the AcqData of InitMeasurement, raising NewDataAvail as values
    // are stored; waits only through the host's pauses, where stop and abort are polled.
    // Returns the code (an abort's code when the user aborted); the values stored stay stored.
    virtual int32_t MeasureSample(const HostMethodPtr& pMethod, ResType pResType, int32_t pSampleNo,
                                  const SampleInfoPtr& pSampleInfo) = 0;
    // Does nothing; pSetupIdx is left as it was. Always 0. No trap.
    virtual int32_t MeasureSetup(ResType pResType, int32_t pSampleNo,
                                 const SampleInfoPtr& pSampleInfo, int32_t& pSetupIdx) = 0;
    // Before a sample: whether the background (baseline) is missing or expired; may ask the
    // user whether to measure it again. When it answers false the stored correction goes to
    // the instrument. No trap.
    virtual bool CorrectionRequired(const HostMethodPtr& pMethod, const AcqDataPtr& pData) = 0;
    // Where CorrectionRequired answered true: measures the background (baseline) into pData's
    // correction record 1 and hands it to the instrument. Returns the code.
    virtual int32_t MeasureCorrection(const HostMethodPtr& pMethod, const AcqDataPtr& pData) = 0;
    // Empties the result views. No trap.
    virtual void ClearAcqData() = 0;
    // Outside runs: keeps pData and shows its stored results. Returns the code.
    virtual int32_t LoadAcqData(const AcqDataPtr& pData) = 0;
    // Reports in pCurve the results of pInfo whose curves exist in the graph. Stops quietly at
    // a failing step.
    virtual void GetSelectedCurves(const CurveInfoPtr& pInfo, const CurveInfoPtr& pCurve) = 0;
    // Hands pCommand to the graph ("Graph") or the table ("Table"), letter case ignored; any
    // other type does nothing. No trap.
    virtual void HandleMenuCommand(const std::string& pType, std::string& pCommand) = 0;
    // Does nothing; always 0. No trap.
    virtual int32_t Terminate() = 0;
    // Last before destruction: every control drops its references to the host, then the
    // module-wide entry registry and result definitions are released. A failing step is
    // skipped; nothing is reported.
    virtual void ReleaseExtender() = 0;
};

using AcqModulePtr = std::shared_ptr<AcqModule>;

// The user control as its container (the host's window) sees it: its name, its size and window,
// and its child controls in the order of the control collection, so a host can lay it out,
// draw it and act on its controls as a user would.
class ZUNO_API UserControl : public virtual Unknown {
  public:
    static constexpr InterfaceId kIID{"UserControl.1"};
    ~UserControl() override;

    virtual std::string Name() const = 0;  // "UCScan3D", "UCTempScan"
    virtual int32_t Width() const = 0;     // twips
    virtual int32_t Height() const = 0;
    // The host sizes the control; the control lays its page out again (its resize handler).
    virtual void Resize(int32_t width, int32_t height) = 0;
    virtual WindowHandle Window() const = 0;
    virtual void SetWindow(WindowHandle window) = 0;
    virtual int32_t ControlCount() const = 0;
    virtual ControlPtr ControlAt(int32_t i) const = 0;  // 1..ControlCount, collection order
    // nullptr when there is no such control; index -1 for a control outside an array.
    virtual ControlPtr FindControl(const std::string& name, int32_t index) const = 0;
};

using UserControlPtr = std::shared_ptr<UserControl>;

}  // namespace zuno
