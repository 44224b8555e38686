#include "tempscan/TempScanAutozero.h"

#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVConst.h"
#include "host/DXConst.h"
#include "platform/DateTime.h"

namespace zuno::tempscan {
namespace {

using RunSteps::Check;
using RunSteps::Require;

constexpr int32_t kOrdinateDataType = 3;

}  // namespace

int32_t TempScanAutozero::RunAutozero(HostMethod& method, const AcqDataPtr& data) {
    // A failure ends the autozero where it stands: the record keeps no valid time, so the host
    // is told a baseline is still required, and the instrument's correction stays off rather
    // than being switched on over a baseline that was never taken.
    return TrapErrors([&] {
        Require(data, "The acquisition data");
        NumUtil& num = ModMain::Num();
        CZUNOProxy& proxy = context_.Proxy();

        data->SetCorrectionCount(1);
        const CorrectionDataPtr kept = data->Correction(1);
        CorrectionData& record = Require(kept, "The correction record");
        record.SetID(DXConst::kBaseCorrID);
        record.SetXDesc(method.DimDesc(1, 1));
        const auto defs = method.ResultDefs();
        record.SetYDesc(
            ModMain::Env().NewCurveDesc(Require(defs, "The result definitions").Item(1), nullptr));
        record.SetLength(1);
        data->SetCorrectionTime(1, num.MissingValue(ValueType::Date).AsDate());
        record.XValues()->SetItem(
            1, method.GetParam(UVConst::kWl, num.MissingValue(ValueType::Number)).AsDouble());

        Check(proxy.SendProperty(DXConst::kBaseCorr, DXConst::kOff));
        ModMain::Env().ShowStatus(ModMain::Catalog().Lookup("Running Autozero ...", ""));
        proxy.SetSimVal(kOrdinateDataType, 0.5);

        std::string answer;
        Check(proxy.ReadProperty(DXConst::kIntensity, answer));
        const std::string first = ModMain::Text().NextToken(answer, ",");
        // No baseline is made of an answer that holds no number: it fails with 13 quoting it.
        record.YValues()->SetItem(
            1, RunSteps::InstrumentNumber(first,
                                          std::string(DXConst::kGetPrefix) + DXConst::kIntensity));

        proxy.SetSimVal(kOrdinateDataType, 1.0);
        ModMain::Env().ShowStatus("");
        data->SetCorrectionTime(1, DateTime::Now());
        proxy.UpdateCalibration(record);
        Check(proxy.SendProperty(DXConst::kBaseCorr, DXConst::kOn));
    });
}

}  // namespace zuno::tempscan
