#pragma once

#include <memory>

#include "framework/module/ModuleBase.h"
#include "instrument/ProxyScan3D.h"
#include "scan3d/Scan3DPage.h"
#include "scan3d/Scan3DResults.h"
#include "scan3d/Scan3DRunContext.h"

namespace zuno::scan3d {

// The 3D scan module's user control: a family of wavelength scans over time or temperature
// points.
class UCScan3D : public ModuleBase<ProxyVariant::Scan3D>, public Scan3DRunContext {
  public:
    // A new control with its creation steps run (the host's creation of the control).
    static std::shared_ptr<UCScan3D> Make();

    // Page state the host and tests may look at; 0 and false until the page exists.
    int32_t ScanParamIdx() const { return page_ ? page_->ScanParamIdx() : 0; }
    int32_t OrdinateFieldIndex() const { return page_ ? page_->OrdinateFieldIndex() : 0; }
    bool RegionUpdating() const { return page_ && page_->RegionUpdating(); }

    // The page's validation, and the method's reading and writing, each returning 0 or the
    // number of the error that stopped it.
    int32_t ValidateSetup();
    int32_t ReadSetup(HostMethod& method);
    int32_t WriteSetup(HostMethod& method);
    // Shows one stored result; nothing when data is absent or the index is outside its results.
    int32_t ShowResults(const AcqDataPtr& data, ResType type, int32_t index);

    // Scan3DRunContext.
    CZUNOProxy& Proxy() override;
    QVGraph& ResultGraph() override { return Graph(); }
    QVSpread& ResultTable() override { return Table(); }
    AcqDataPtr CurrentAcqData() override { return RunAcqData(); }
    void SetCurrentAcqData(const AcqDataPtr& data) override { TakeRunAcqData(data); }
    AcqDataPtr ShownAcqData() override { return ShownAcqDataOfViews(); }
    PropertyListPtr InstrumentInfo() override { return instrumentInfo_; }
    FieldListPtr SetupDesc() override { return setupDesc_; }
    InstInfoPtr Instrument() override { return instInfo_; }
    bool ShowBackground() override { return page_ && page_->ShowBackground(); }
    bool KeepResults() override { return keepResults_; }
    FieldDescPtr ShownOrdinateField() override;
    void RaiseNewDataAvail() override { ModuleBase::RaiseNewDataAvail(); }

  protected:
    UCScan3D();

    void BuildResultViews() override;
    void RegisterPageEntries() override;
    void ApplyConfigLimits() override;
    void ResetMethodPage() override;
    void ReadMethodPage(HostMethod& method) override;
    void ValidatePage() override;
    void WriteMethodPage(HostMethod& method) override;
    void WriteMethodCopy(HostMethod& method) override;
    void InitMeasurementBody(const HostMethodPtr& method, const AcqDataPtr& data) override;
    void ExitMeasurementBody(const HostMethodPtr& method) override;
    void MeasureSampleBody(const HostMethodPtr& method, ResType type, int32_t sampleNo,
                           const SampleInfoPtr& sample) override;
    void MeasureCorrectionBody(const HostMethodPtr& method, const AcqDataPtr& data) override;
    void ClearAcqDataBody() override;
    void LoadAcqDataBody(const AcqDataPtr& data) override;
    void GetSelectedCurvesBody(const CurveInfoPtr& info, const CurveInfoPtr& curve) override;

    FieldListPtr scanParamFields_;  // "Time" and "Temp"

  private:
    Scan3DPage& Page() const;  // raises 91 when the creation did not get as far as the page
    Scan3DResults::Layout CurrentLayout() const;

    std::unique_ptr<Scan3DPage> page_;
};

}  // namespace zuno::scan3d
