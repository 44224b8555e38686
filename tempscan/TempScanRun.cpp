#include "tempscan/TempScanRun.h"

#include <cmath>

#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVConst.h"
#include "host/DXConst.h"
#include "host/ProgIds.h"
#include "platform/Conversions.h"
#include "platform/ErrorNumbers.h"

namespace zuno::tempscan {
namespace {

using RunSteps::Check;
using RunSteps::Require;

constexpr double kPollSeconds = 0.5;
constexpr int32_t kNewDataTicks = 30000;  // 300 s between intermediate NewDataAvail
constexpr int32_t kColumnWidth = 1300;
constexpr ResType kSampleType = 3;
constexpr ResType kStandardType = 1;

std::string Text(const std::string& key) { return ModMain::Catalog().Lookup(key, ""); }

// Set points go to the instrument with one decimal and a decimal point.
std::string SetpointText(double t) { return ModMain::Num().NumToText(t, "0.0", false); }

// What a read asks the instrument, as its answer's failure names it.
std::string GetCommand(const char* key) { return std::string(DXConst::kGetPrefix) + key; }

}  // namespace

// ---- Run ----------------------------------------------------------------------------------------

int32_t TempScanRun::InitMeasurement(HostMethod& method, const AcqDataPtr& data) {
    return TrapErrors([&] {
        CZUNOProxy& proxy = context_.Proxy();
        Check(proxy.SetLock(true));
        if (data) {
            context_.SetCurrentAcqData(data);
            data->SetInstrumentInfo(1, context_.InstrumentInfo());
        }
        ModMain::Env().ShowStatus(Text("Setting up instrument..."));
        Check(proxy.SetupStatus(Require(method.InstrumentSetup(), "The instrument setup"),
                                Require(context_.SetupDesc(), "The setup description")));
    });
}

int32_t TempScanRun::MeasureSample(HostMethod& method, ResType type, int32_t sampleNo,
                                   const SampleInfoPtr& sample) {
    return TrapErrors([&] {
        HostEnv& env = ModMain::Env();
        NumUtil& num = ModMain::Num();
        CZUNOProxy& proxy = context_.Proxy();
        SampleInfo& info = Require(sample, "The sample information");
        AcqDataPtr data = context_.CurrentAcqData();
        Require(data, "The acquisition data");

        const double tolerance = num.TextToNum(
            Require(context_.Instrument(), "The instrument").ConfigValue(DXConst::kTempAcc));
        // A negative tolerance could never be met: the wait would only end by a stop or abort.
        if (!(tolerance >= 0) || !std::isfinite(tolerance))
            Raise(ErrorNumbers::kInvalidPropertyValue, "The temperature tolerance is invalid");
        const double equil = method.GetParam(UVConst::kTempEquil, Variant(0.0)).AsDouble();
        const bool up = method.GetParam(UVConst::kTempUp, Variant(true)).AsBool();
        const int32_t rows = method.DimLength(1);
        if (rows < 1)
            Raise(ErrorNumbers::kInvalidPropertyValue, "The method holds no temperature programme");

        std::string name = info.Value(ModMain::App().SampleNameKey()).AsText();
        if (context_.KeepResults()) name = data->DataName() + "." + name;
        const std::string measuring = Text("Measure sample:") + " " + name;
        env.ShowStatus(measuring);

        proxy.SetSimConc(type, info);

        // The sample's own column: the shown ordinate's descriptor under a new ID and caption.
        const FieldDesc& ordinate = Require(context_.ShownOrdinateField(), "The ordinate field");
        auto column = New<FieldDesc>(ProgIds::kFieldDesc);
        column->CopyFrom(ordinate);
        column->SetID(ordinate.ID() + (type == kSampleType ? "S" : "R") +
                      num.IntToText(sampleNo, ""));
        column->SetName(ordinate.Name() + "(" + name + ")");
        QVSpread& table = context_.ResultTable();
        const int32_t col = table.AddColumn(column, kColumnWidth);
        context_.ResultGraph().AddCurve(name);

        Check(ApproachStart(method.DimValue(1, 1, 1), tolerance, up));

        int32_t next = RunSteps::TickAfter(env.TickCount(), kNewDataTicks);
        auto point = New<DataVector>(ProgIds::kDataVector);
        point->SetCount(1);
        for (int32_t i = 1; i <= rows; ++i) {
            const double t = method.DimValue(1, 1, i);
            Check(SetTempSetpoint(t));
            Check(WaitForTemp(t, tolerance));
            Check(WaitEquilibration(equil));
            env.ShowStatus(measuring + " @ " + num.NumToText(t, "", true) + " °C");

            std::string answer;
            Check(proxy.ReadProperty(DXConst::kIntensity, answer));
            const double reading =
                RunSteps::InstrumentNumber(answer, GetCommand(DXConst::kIntensity));
            point->SetItem(1, reading);

            // A table shorter than the method's programme grows, so the point is still stored.
            if (i > table.RowCount()) {
                table.SetRowCount(i);
                table.SetCell(1, i, Variant(t));
            }
            table.SetCell(col, i, Variant(reading));
            data->StoreValue(sampleNo, i, type, *point, 0);

            if (RunSteps::TicksBetween(next, env.TickCount()) >= 0) {
                context_.RaiseNewDataAvail();
                next = RunSteps::TickAfter(next, kNewDataTicks);
            }
        }

        if (type == kSampleType || type == kStandardType) data->SetMeasured(type, sampleNo, true);
        context_.RaiseNewDataAvail();
    });
}

int32_t TempScanRun::ExitMeasurement(HostMethod& method) {
    // Each step on its own: the unlock goes out even when the park set point fails.
    (void)TrapErrors([&] {
        const double park = method.GetParam(UVConst::kTempPark, Variant(23.0)).AsDouble();
        (void)context_.Proxy().SendProperty(DXConst::kTempSet, SetpointText(park));
    });
    // A locked instrument refuses every other client: a failed unlock is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int32_t code = 0;
        if (TrapErrors([&] { code = context_.Proxy().SetLock(false); }) == 0 && code == 0) break;
    }
    return 0;
}

// ---- Steps --------------------------------------------------------------------------------------

double TempScanRun::ReadCurrentTemp() {
    std::string answer;
    // A failed read would otherwise decide the approach on a temperature never measured.
    Check(context_.Proxy().ReadProperty(DXConst::kTempCurr, answer));
    const std::string current = ModMain::Text().NextToken(answer, ";");
    return RunSteps::InstrumentNumber(current, GetCommand(DXConst::kTempCurr));
}

int32_t TempScanRun::SetTempSetpoint(double t) {
    return TrapErrors(
        [&] { Check(context_.Proxy().SendProperty(DXConst::kTempSet, SetpointText(t))); });
}

int32_t TempScanRun::ApproachStart(double t, double tolerance, bool up) {
    return TrapErrors([&] {
        const double current = ReadCurrentTemp();
        double target = 0;
        if (up) {
            if (t - tolerance > current) return;  // already below the band
            target = t - 2 * tolerance;
        } else {
            if (t + tolerance < current) return;  // already above the band
            target = t + 2 * tolerance;
        }
        Check(SetTempSetpoint(target));
        Check(WaitForTemp(target, tolerance));
    });
}

int32_t TempScanRun::WaitForTemp(double t, double tolerance) {
    return TrapErrors([&] {
        HostEnv& env = ModMain::Env();
        HostApp& app = ModMain::App();
        NumUtil& num = ModMain::Num();
        CZUNOProxy& proxy = context_.Proxy();
        const std::string waiting = Text("Waiting for temperature") + " " +
                                    num.NumToText(t, "0.0", true) + Text(" current: ");
        double current = 0;
        bool aborted = false;
        bool stopped = false;
        do {
            env.Pause(kPollSeconds);
            std::string answer;
            Check(proxy.ReadProperty(DXConst::kTempCurr, answer));
            std::string other = answer;
            const std::string first = ModMain::Text().NextToken(other, ";");
            current = RunSteps::InstrumentNumber(first, GetCommand(DXConst::kTempCurr));
            // The second field is only shown; its meaning is the instrument's.
            env.ShowStatus(waiting + num.NumToText(current, "0.0", true) + " (" +
                           num.NumToText(num.TextToNum(other), "0.0", true) + ")");
            aborted = app.Aborted();
            stopped = env.StopRequested();
        } while (std::abs(current - t) > tolerance && !aborted && !stopped);
        Check(InterruptCode());
    });
}

int32_t TempScanRun::WaitEquilibration(double seconds) {
    return TrapErrors([&] {
        HostEnv& env = ModMain::Env();
        HostApp& app = ModMain::App();
        NumUtil& num = ModMain::Num();
        int32_t now = env.TickCount();
        const int32_t end = RunSteps::TickAfter(now, seconds * 100);
        while (true) {
            if (app.Aborted() || env.StopRequested()) break;
            const int32_t left = RunSteps::TicksBetween(now, end);
            if (left <= 0) break;
            const int32_t remaining = IntDivide(left, 100);
            env.ShowStatus(Text("Waiting for equilibration:") + " " +
                           num.NumToText(remaining, "00", true));
            env.Pause(kPollSeconds);
            now = env.TickCount();
        }
        Check(InterruptCode());
    });
}

int32_t TempScanRun::InterruptCode() {
    MessageRegistry& messages = ModMain::Messages();
    // The host's stop wins over the user's abort when both hold.
    if (ModMain::Env().StopRequested()) return messages.MessageCode(ModMain::Env().StopReason());
    if (ModMain::App().Aborted()) return messages.MessageCode(ModMain::App().AbortReason());
    return 0;
}

}  // namespace zuno::tempscan
