#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/module/ModuleBase.h"
#include "instrument/ProxyScan3D.h"
#include "scan3d/Scan3DResults.h"
#include "scan3d/Scan3DRunContext.h"

namespace zuno::scan3d {

// The 3D scan module's user control: a family of wavelength scans over time or temperature
// points.
class UCScan3D : public ModuleBase<ProxyVariant::Scan3D>, public Scan3DRunContext {
  public:
    // A new control with its creation steps run (the host's creation of the control).
    static std::shared_ptr<UCScan3D> Make();

    // Page state the host and tests may look at.
    int32_t ScanParamIdx() const { return scanParamIdx_; }
    int32_t OrdinateFieldIndex() const { return ordinateFieldIndex_; }
    bool RegionUpdating() const { return regionUpdating_; }

    // Page operations (also used by the method's load and reset).
    void ApplyOrdinate(int32_t position);         // 1 transmission, 2 absorbance
    void ApplyScanParam(int32_t position);        // 1 Time, 2 Temp
    void ApplyTimeUnit(const std::string& unit);  // "s", "m" or "h"
    int32_t ValidateSetup();                      // 0 or the code of "Invalid entry detected"
    int32_t ReadSetup(HostMethod& method);
    int32_t WriteSetup(HostMethod& method);
    void ResetSetup();
    int32_t ShowResults(const AcqDataPtr& data, ResType type, int32_t index);

    // Scan3DRunContext.
    CZUNOProxy& Proxy() override;
    QVGraph& ResultGraph() override { return Graph(); }
    QVSpread& ResultTable() override { return Table(); }
    AcqDataPtr CurrentAcqData() override { return acqData_; }
    void SetCurrentAcqData(const AcqDataPtr& data) override { acqData_ = data; }
    PropertyListPtr InstrumentInfo() override { return instrumentInfo_; }
    FieldListPtr SetupDesc() override { return setupDesc_; }
    InstInfoPtr Instrument() override { return instInfo_; }
    bool ShowBackground() override { return showBackground_; }
    bool KeepResults() override { return keepResults_; }
    FieldDescPtr ShownOrdinateField() override;
    void RaiseNewDataAvail() override { ModuleBase::RaiseNewDataAvail(); }

  protected:
    UCScan3D();

    void BuildResultViews() override;
    void RegisterPageEntries() override;
    void ApplyConfigLimits() override;
    void ResetMethodPage() override { ResetSetup(); }
    void ReadMethodPage(HostMethod& method) override;
    void ValidatePage() override;
    void WriteMethodPage(HostMethod& method) override;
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
    void WirePageHandlers();
    void OnEntryChanged(const std::string& name);
    void OnSettingsChanged();
    void OnRegionButton(int32_t index);
    void OnRegionCellChanged();
    void OnPageMouseDown(int32_t button, int32_t x, int32_t y);
    void CopyMethod();

    void ReadSetupBody(HostMethod& method);
    void WriteSetupBody(HostMethod& method);
    void ReadRegions(HostMethod& method);
    void ReadOrdinate(HostMethod& method, const Variant& before);
    void WriteGrid(HostMethod& method);
    void ResetResultTable();
    Scan3DResults::Layout CurrentLayout() const;
    std::vector<Scan3DPoints::Region> PageRegions() const;
    FieldDescPtr ScanParamField() const;  // nullptr before a scan parameter is applied
    double EntryNumber(const char* name) const;
    QVEntry& Entry(const char* name) const;
    QVSpread& RegionGrid() const;

    int32_t scanParamIdx_ = 0;
    int32_t ordinateFieldIndex_ = 0;
    bool regionUpdating_ = false;
    bool showBackground_ = false;
    std::string ordinateList_;  // the ordinate entry's list as registered: the method's language
};

}  // namespace zuno::scan3d
