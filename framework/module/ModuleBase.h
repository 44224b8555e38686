#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/base/RunSteps.h"
#include "framework/module/FormDescription.h"
#include "framework/module/ModuleTraits.h"
#include "host/AcqModule.h"
#include "host/FieldList.h"
#include "host/QVEntry.h"
#include "host/QVGraph.h"
#include "host/QVSpread.h"
#include "host/UCZUNO.h"
#include "instrument/CZUNOProxy.h"
#include "platform/Events.h"

namespace zuno {

// The common frame of both acquisition modules: the 23 public operations with their error
// traps and calling order, module state, creation and teardown, events, page layout and detail
// toggling, and the result views. A module derives from it and supplies its page and its
// method and measurement bodies through the protected hooks.
//
// Written once as a template over the proxy variant, so that each module library compiles its
// own copy together with its own copy of the proxy.
template <ProxyVariant V>
class ModuleBase : public Implements<AcqModule, UserControl, ConnectionPointContainer> {
  public:
    using Proxy = CZUNOProxyT<V>;

    ~ModuleBase() override;

    // AcqModule.
    PageListPtr AvailPages() override;
    void DisplayPage(int32_t pPageID, bool pLocked) override;
    int32_t SetupModule(const UserCfgPtr& pUserCfg, const RightsPtr& pRights) override;
    int32_t NrUsedInstruments() override { return 1; }
    std::string UsedInstType(int32_t pIndex) override;
    int32_t SetInstrument(int32_t pIndex, const InstInfoPtr& pInstInfo) override;
    void LocalizeControl() override;
    int32_t UpdateConfigDisplay() override;
    void ClearMethod() override;
    int32_t LoadMethod(const HostMethodPtr& pMethod) override;
    int32_t UpdateMethod(const HostMethodPtr& pMethod) override;
    int32_t InitMeasurement(const HostMethodPtr& pMethod, const AcqDataPtr& pAcqData) override;
    int32_t ExitMeasurement(const HostMethodPtr& pMethod) override;
    int32_t MeasureSample(const HostMethodPtr& pMethod, ResType pResType, int32_t pSampleNo,
                          const SampleInfoPtr& pSampleInfo) override;
    int32_t MeasureSetup(ResType pResType, int32_t pSampleNo, const SampleInfoPtr& pSampleInfo,
                         int32_t& pSetupIdx) override;
    bool CorrectionRequired(const HostMethodPtr& pMethod, const AcqDataPtr& pData) override;
    int32_t MeasureCorrection(const HostMethodPtr& pMethod, const AcqDataPtr& pData) override;
    void ClearAcqData() override;
    int32_t LoadAcqData(const AcqDataPtr& pData) override;
    void GetSelectedCurves(const CurveInfoPtr& pInfo, const CurveInfoPtr& pCurve) override;
    void HandleMenuCommand(const std::string& pType, std::string& pCommand) override;
    int32_t Terminate() override { return 0; }
    void ReleaseExtender() override;

    // UserControl.
    std::string Name() const override { return traits_.controlName; }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    void Resize(int32_t width, int32_t height) override;
    WindowHandle Window() const override { return window_; }
    void SetWindow(WindowHandle window) override { window_ = window; }
    int32_t ControlCount() const override { return controls_.Count(); }
    ControlPtr ControlAt(int32_t i) const override { return controls_.At(i); }
    ControlPtr FindControl(const std::string& name, int32_t index) const override {
        return controls_.Find(name, index);
    }

    // ConnectionPointContainer.
    ConnectionPoint& Events() override { return events_; }

    // State the host and tests may look at.
    int32_t SetupHeight() const { return setupHeight_; }
    bool DetailsShown() const { return detailsShown_; }
    bool GraphShown() const { return graphShown_; }
    int32_t CanEditMethod() const { return canEditMethod_; }
    bool KeepResults() const { return keepResults_; }
    const std::string& ModuleTitle() const { return moduleTitle_; }

  protected:
    ModuleBase(ModuleTraits traits, const FormDescription& form);

    // Runs the creation steps in order; the derived constructor calls it once. An error ends
    // the creation quietly.
    void Create();

    // Hooks of the module: its result views and page, and the bodies of the method and
    // measurement operations. Each body raises its failures; the public operation's trap
    // returns the number.
    virtual void BuildResultViews() = 0;     // descriptor lists, instrument objects, views
    virtual void RegisterPageEntries() = 0;  // the setup page's entries and handlers
    virtual void ApplyConfigLimits() = 0;    // the page takes over the instrument's limits
    virtual void ResetMethodPage() = 0;      // ClearMethod after the panel's ResetSettings
    virtual void ReadMethodPage(HostMethod& method) = 0;   // LoadMethod after the title
    virtual void ValidatePage() = 0;                       // raises "Invalid entry detected"
    virtual void WriteMethodPage(HostMethod& method) = 0;  // UpdateMethod after validation
    // "Copy Method": the page into a fresh method, unvalidated, so that the copy shows whatever
    // the page holds; its failures are ignored.
    virtual void WriteMethodCopy(HostMethod& method) = 0;
    virtual void InitMeasurementBody(const HostMethodPtr& method, const AcqDataPtr& data) = 0;
    virtual void ExitMeasurementBody(const HostMethodPtr& method) = 0;  // errors are ignored
    virtual void MeasureSampleBody(const HostMethodPtr& method, ResType type, int32_t sampleNo,
                                   const SampleInfoPtr& sample) = 0;
    virtual void MeasureCorrectionBody(const HostMethodPtr& method, const AcqDataPtr& data) = 0;
    virtual void ClearAcqDataBody() = 0;
    virtual void LoadAcqDataBody(const AcqDataPtr& data) = 0;
    virtual void GetSelectedCurvesBody(const CurveInfoPtr& info, const CurveInfoPtr& curve) = 0;

    // Shared steps the modules use.
    void DefineOnlineResult(HostMethod& method);  // the one "Online Result" of every method
    void Layout();                                // every step runs even if an earlier failed
    void ShowDetails();
    void HideDetails();
    void RecomputeSetupHeight();  // from the current heights of the setup panels
    void ShowTable();
    void ShowGraph();
    void SaveTable();
    void RaiseNewDataAvail();

    // The run's data and the shown data, kept apart: InitMeasurement's data (or, when it is
    // given none, the data the module holds) is the run's until the next InitMeasurement, while
    // LoadAcqData changes only what the views show. A host that shows other data between two
    // samples therefore never gets a sample stored into it.
    AcqDataPtr RunAcqData() const { return runData_; }
    void TakeRunAcqData(const AcqDataPtr& given) {
        if (given) acqData_ = given;
        runData_ = acqData_;
    }
    AcqDataPtr ShownAcqDataOfViews() const { return acqData_; }

    template <class T>
    std::shared_ptr<T> Ctl(const std::string& name, int32_t index = -1) const {
        return controls_.Get<T>(name, index);
    }
    QVGraph& Graph() const { return RunSteps::Require(graph_, "The result graph"); }
    QVSpread& Table() const { return RunSteps::Require(table_, "The result table"); }
    UCZUNO& Panel() const { return RunSteps::Require(panel_, "The instrument panel"); }
    // Raises the error that kept the form from being built; every operation that reaches the
    // page or a module body calls it first.
    void RequireForm() const;

    const ModuleTraits traits_;
    ControlCollection controls_;
    ConnectionPoint events_;
    std::unique_ptr<Proxy> proxy_;
    InstInfoPtr instInfo_;
    FieldListPtr setupDesc_;
    PropertyListPtr instrumentInfo_;
    FieldListPtr ordinateFields_;
    AcqDataPtr acqData_;  // the data the views show
    AcqDataPtr runData_;  // the data the run under way stores into
    std::string moduleTitle_;
    int32_t canEditMethod_ = 0;
    bool keepResults_ = false;
    bool graphShown_ = true;
    int32_t setupHeight_ = 0;
    bool detailsShown_ = false;

  private:
    void WireCommonHandlers();
    void OnSetupMouseDown(int32_t button, int32_t x, int32_t y);  // the popup on a right click
    void CopyMethod();       // the page's parameters on the clipboard
    int32_t formError_ = 0;  // the number of the error that kept the form from being built
    int32_t width_ = 0;
    int32_t height_ = 0;
    WindowHandle window_ = 0;
    QVGraphPtr graph_;
    QVSpreadPtr table_;
    UCZUNOPtr panel_;
};

}  // namespace zuno

#include "framework/module/ModuleBase.inl"
