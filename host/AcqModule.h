#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/AcqData.h"
#include "host/HostMethod.h"
#include "host/InstInfo.h"
#include "host/PageList.h"
#include "host/UserObjects.h"
#include "host/Control.h"

namespace zuno {

// The acquisition-module interface: the 23 operations through which a host drives every
// acquisition module alike. All calls on the host's user-interface thread. Operations that
// return a code return 0 on success, otherwise the number of the error that stopped them; the
// few without an error trap (AvailPages, CorrectionRequired, ClearAcqData, HandleMenuCommand,
// MeasureSetup, Terminate) let a RuntimeError reach the host. Object arguments stay the host's.
class ZUNO_API AcqModule : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"AcqModule.1"};
    ~AcqModule() override;

    virtual PageListPtr AvailPages() = 0;
    virtual void DisplayPage(int32_t pPageID, bool pLocked) = 0;
    virtual int32_t SetupModule(const UserCfgPtr& pUserCfg, const RightsPtr& pRights) = 0;
    virtual int32_t NrUsedInstruments() = 0;
    virtual std::string UsedInstType(int32_t pIndex) = 0;
    virtual int32_t SetInstrument(int32_t pIndex, const InstInfoPtr& pInstInfo) = 0;
    virtual void LocalizeControl() = 0;
    virtual int32_t UpdateConfigDisplay() = 0;
    virtual void ClearMethod() = 0;
    virtual int32_t LoadMethod(const HostMethodPtr& pMethod) = 0;
    virtual int32_t UpdateMethod(const HostMethodPtr& pMethod) = 0;
    virtual int32_t InitMeasurement(const HostMethodPtr& pMethod, const AcqDataPtr& pAcqData) = 0;
    virtual int32_t ExitMeasurement(const HostMethodPtr& pMethod) = 0;
    virtual int32_t MeasureSample(const HostMethodPtr& pMethod, ResType pResType,
                                  int32_t pSampleNo, const SampleInfoPtr& pSampleInfo) = 0;
    virtual int32_t MeasureSetup(ResType pResType, int32_t pSampleNo,
                                 const SampleInfoPtr& pSampleInfo, int32_t& pSetupIdx) = 0;
    virtual bool CorrectionRequired(const HostMethodPtr& pMethod, const AcqDataPtr& pData) = 0;
    virtual int32_t MeasureCorrection(const HostMethodPtr& pMethod, const AcqDataPtr& pData) = 0;
    virtual void ClearAcqData() = 0;
    virtual int32_t LoadAcqData(const AcqDataPtr& pData) = 0;
    virtual void GetSelectedCurves(const CurveInfoPtr& pInfo, const CurveInfoPtr& pCurve) = 0;
    virtual void HandleMenuCommand(const std::string& pType, std::string& pCommand) = 0;
    virtual int32_t Terminate() = 0;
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
