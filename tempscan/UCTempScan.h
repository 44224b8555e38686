#pragma once

#include <memory>

#include "framework/module/ModuleBase.h"
#include "instrument/ProxyTempScan.h"
#include "tempscan/TempScanPage.h"
#include "tempscan/TempScanResults.h"
#include "tempscan/TempScanRunContext.h"

namespace zuno::tempscan {

// The temperature scan module's user control: one wavelength read at every step of a temperature
// programme.
class UCTempScan : public ModuleBase<ProxyVariant::TempScan>, public TempScanRunContext {
  public:
    // A new control with its creation steps run (the host's creation of the control).
    static std::shared_ptr<UCTempScan> Make();

    // The page's shown ordinate (1 = %T, 2 = A) and its position in the ordinate
    // descriptors; both -1 until the first selection.
    int32_t OrdinateIndex() const { return page_ ? page_->OrdinateIndex() : -1; }
    int32_t OrdinateFieldIndex() const { return page_ ? page_->OrdinateFieldIndex() : -1; }

    // TempScanRunContext.
    CZUNOProxy& Proxy() override;
    QVGraph& ResultGraph() override { return Graph(); }
    QVSpread& ResultTable() override { return Table(); }
    AcqDataPtr CurrentAcqData() override { return RunAcqData(); }
    void SetCurrentAcqData(const AcqDataPtr& data) override { TakeRunAcqData(data); }
    AcqDataPtr ShownAcqData() override { return ShownAcqDataOfViews(); }
    PropertyListPtr InstrumentInfo() override { return instrumentInfo_; }
    FieldListPtr SetupDesc() override { return setupDesc_; }
    InstInfoPtr Instrument() override { return instInfo_; }
    using ModuleBase::KeepResults;
    bool KeepResults() override { return keepResults_; }
    FieldDescPtr ShownOrdinateField() override;
    void SetRunOrdinate(const FieldDescPtr& ordinate) override { runOrdinate_ = ordinate; }
    void RaiseNewDataAvail() override { ModuleBase::RaiseNewDataAvail(); }

  protected:
    UCTempScan();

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

  private:
    TempScanPage& Page() const;  // raises 91 when the creation did not get as far as the page

    // The ordinate the run's samples are measured and stored in; the columns of the run's data
    // take it, whatever the page shows.
    FieldDescPtr runOrdinate_;

    std::unique_ptr<TempScanResults> results_;
    std::unique_ptr<TempScanPage> page_;
};

}  // namespace zuno::tempscan
