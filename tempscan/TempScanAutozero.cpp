#include "tempscan/TempScanAutozero.h"

#include "framework/base/ModMain.h"
#include "framework/base/UVConst.h"
#include "platform/DateTime.h"
#include "platform/ErrorNumbers.h"
#include "tempscan/TempScanRun.h"

namespace zuno::tempscan {
namespace {

constexpr int32_t kOrdinateDataType = 3;

void Check(int32_t code) { ModMain::Messages().CheckResult(code, "*"); }

}  // namespace

int32_t TempScanAutozero::RunAutozero(HostMethod& method, const AcqDataPtr& data) {
    bool correctionOff = false;
    const int32_t result = TrapErrors([&] {
        if (!data) Raise(ErrorNumbers::kObjectNotSet, "The acquisition data is not set");
        NumUtil& num = ModMain::Num();
        CZUNOProxy& proxy = context_.Proxy();

        data->SetCorrectionCount(1);
        CorrectionDataPtr record = data->Correction(1);
        if (!record) Raise(ErrorNumbers::kObjectNotSet, "The correction record is not set");
        record->SetID("BaseCorrID");
        record->SetXDesc(method.DimDesc(1, 1));
        auto defs = method.ResultDefs();
        if (!defs) Raise(ErrorNumbers::kObjectNotSet, "The result definitions are not set");
        record->SetYDesc(ModMain::Env().NewCurveDesc(defs->Item(1), nullptr));
        record->SetLength(1);
        data->SetCorrectionTime(1, num.MissingValue(ValueType::Date).AsDate());
        record->XValues()->SetItem(
            1, method.GetParam(UVConst::kWl, num.MissingValue(ValueType::Number)).AsDouble());

        correctionOff = true;
        Check(proxy.SendProperty("BaseCorr", "Off"));
        ModMain::Env().ShowStatus(ModMain::Catalog().Lookup("Running Autozero ...", ""));
        proxy.SetSimVal(kOrdinateDataType, 0.5);

        std::string answer;
        Check(proxy.ReadProperty("Intensity", answer));
        const std::string first = ModMain::Text().NextToken(answer, ",");
        record->YValues()->SetItem(1, LeadingReading(first, "Get Intensity"));

        proxy.SetSimVal(kOrdinateDataType, 1.0);
        ModMain::Env().ShowStatus("");
        data->SetCorrectionTime(1, DateTime::Now());
        proxy.UpdateCalibration(*record);
        Check(proxy.SendProperty("BaseCorr", "On"));
    });
    // The samples that follow are measured with the instrument's own correction, so every failed
    // exit from the switch-off on switches it on again; the failure's own code is the one
    // reported.
    if (result != 0 && correctionOff) {
        (void)TrapErrors([&] { (void)context_.Proxy().SendProperty("BaseCorr", "On"); });
    }
    return result;
}

}  // namespace zuno::tempscan
