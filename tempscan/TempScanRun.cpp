#include "tempscan/TempScanRun.h"

#include <cmath>
#include <optional>
#include <string>

#include "framework/base/InstrumentAnswers.h"
#include "framework/base/ModMain.h"
#include "framework/base/Ordinates.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVConst.h"
#include "framework/module/ResultViewSetup.h"
#include "host/DXConst.h"
#include "host/ProgIds.h"
#include "platform/Conversions.h"
#include "platform/ErrorNumbers.h"
#include "tempscan/TempScanResults.h"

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

// What a read asks the instrument, as its answer's failure names it.
std::string GetCommand(const char* key) { return std::string(DXConst::kGetPrefix) + key; }

}  // namespace

// ---- Run ----------------------------------------------------------------------------------------

int32_t TempScanRun::InitMeasurement(HostMethod& method, const AcqDataPtr& data) {
    return TrapErrors([&] {
        CZUNOProxy& proxy = context_.Proxy();
        Check(proxy.SetLock(true));
        context_.SetCurrentAcqData(data);
        if (data) data->SetInstrumentInfo(1, context_.InstrumentInfo());
        // The run's ordinate is known before its first sample, for a host that shows the data
        // before it measures; a page without an ordinate yet leaves it to the first sample.
        FieldDescPtr ordinate;
        (void)TrapErrors([&] { ordinate = RunOrdinate(method); });
        context_.SetRunOrdinate(ordinate);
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

        // The sample's own column, under the ordinate the instrument is set to measure.
        const FieldDescPtr ordinate = RunOrdinate(method);
        context_.SetRunOrdinate(ordinate);
        const FieldDescPtr column = TempScanResults::CurveColumn(
            *ordinate, type == kSampleType ? "S" : "R", sampleNo, name);
        // Views that show other data than the run's are left as the host made them.
        if (context_.ShownAcqData() == data) {
            context_.ResultTable().AddColumn(column, kColumnWidth);
            context_.ResultGraph().AddCurve(name);
        }

        Check(ApproachStart(method.DimValue(1, 1, 1), tolerance, up));

        int32_t next = RunSteps::TickAfter(env.TickCount(), kNewDataTicks);
        InstrumentAnswers::UnreadableRun readings(GetCommand(DXConst::kIntensity));
        auto point = New<DataVector>(ProgIds::kDataVector);
        point->SetCount(1);
        for (int32_t i = 1; i <= rows; ++i) {
            const double t = method.DimValue(1, 1, i);
            Check(SetTempSetpoint(t));
            Check(WaitForTemp(RunSteps::SentSetpoint(t), tolerance));
            Check(WaitEquilibration(equil));
            env.ShowStatus(measuring + " @ " + num.NumToText(t, "", true) + " °C");

            const double reading = ReadIntensity(readings);
            point->SetItem(1, reading);
            ShowPoint(data, column, i, t, reading);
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
        (void)context_.Proxy().SendProperty(DXConst::kTempSet, RunSteps::SetpointText(park));
    });
    // A locked instrument refuses every other client: a failed unlock is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int32_t code = 0;
        if (TrapErrors([&] { code = context_.Proxy().SetLock(false); }) == 0 && code == 0) break;
    }
    return 0;
}

// ---- Steps --------------------------------------------------------------------------------------

FieldDescPtr TempScanRun::RunOrdinate(HostMethod& method) {
    FieldDescPtr shown = context_.ShownOrdinateField();
    // The method's instrument setup names the ordinate in the panel's words; a method without
    // one is measured as the page shows it.
    const int32_t position = Ordinates::Position(
        method.GetParam(UVConst::kOrdinate, Variant("")).AsText(), Ordinates::kPanelList);
    if (position < 1 || (shown && shown->ID() == Ordinates::DescriptorId(position))) {
        Require(shown, "The ordinate field");
        return shown;
    }
    const FieldListPtr fields = ResultViewSetup::TempScanOrdinateFields();
    return fields->Item(fields->IndexOf(Ordinates::DescriptorId(position)));
}

void TempScanRun::ShowPoint(const AcqDataPtr& data, const FieldDescPtr& column, int32_t i, double t,
                            double reading) {
    // The host may have rebuilt the views from its NewDataAvail handler: the column is found
    // again by the result it shows for every point, and the views of other data stay as they
    // are.
    if (context_.ShownAcqData() != data) return;
    QVSpread& table = context_.ResultTable();
    int32_t col = TempScanResults::FindColumn(table, *column);
    if (col < 1) col = table.AddColumn(column, kColumnWidth);
    // A table shorter than the method's programme grows, so the point is still shown.
    if (i > table.RowCount()) {
        table.SetRowCount(i);
        table.SetCell(1, i, Variant(t));
    }
    table.SetCell(col, i, Variant(reading));
}

double TempScanRun::ReadIntensity(InstrumentAnswers::UnreadableRun& readings) {
    std::string answer;
    const int32_t code = context_.Proxy().ReadProperty(DXConst::kIntensity, answer);
    // A stop or the user's abort during the reading stops the instrument, which then answers
    // that its command was stopped: the sample ends with the host's own code for it.
    if (code != 0) {
        const int32_t interrupt = InterruptCode();
        Check(interrupt != 0 ? interrupt : code);
    }
    if (const std::optional<double> reading = readings.Read(answer)) return *reading;
    // The point keeps no value rather than an invented one, and the run goes on.
    ModMain::Env().ShowStatus(Text("The instrument's reading is no number:") + " \"" + answer +
                              "\"");
    return ModMain::Num().MissingValue(ValueType::Number).AsDouble();
}

double TempScanRun::ReadCurrentTemp() {
    HostEnv& env = ModMain::Env();
    InstrumentAnswers::UnreadableRun readings(GetCommand(DXConst::kTempCurr));
    // The approach is decided on a temperature that was measured: an answer that is no number
    // is asked again after a poll interval.
    while (true) {
        std::string answer;
        // A failed read would otherwise decide the approach on a temperature never measured.
        Check(context_.Proxy().ReadProperty(DXConst::kTempCurr, answer));
        if (const std::optional<double> current =
                readings.Read(InstrumentAnswers::SplitTemperature(answer).sample))
            return *current;
        env.Pause(kPollSeconds);
        Check(InterruptCode());
    }
}

int32_t TempScanRun::SetTempSetpoint(double t) {
    return TrapErrors([&] {
        Check(context_.Proxy().SendProperty(DXConst::kTempSet, RunSteps::SetpointText(t)));
    });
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
        // The controller regulates to the set point as sent, with one decimal: the unrounded
        // target may lie outside a small tolerance of it for ever.
        Check(WaitForTemp(RunSteps::SentSetpoint(target), tolerance));
    });
}

int32_t TempScanRun::WaitForTemp(double t, double tolerance) {
    return TrapErrors([&] {
        HostEnv& env = ModMain::Env();
        HostApp& app = ModMain::App();
        CZUNOProxy& proxy = context_.Proxy();
        // A sample may wait for hours: an answer that is no temperature is skipped, only a run
        // of them ends the wait.
        InstrumentAnswers::UnreadableRun readings(GetCommand(DXConst::kTempCurr));
        bool reached = false;
        bool aborted = false;
        bool stopped = false;
        do {
            env.Pause(kPollSeconds);
            std::string answer;
            Check(proxy.ReadProperty(DXConst::kTempCurr, answer));
            const InstrumentAnswers::TemperatureAnswer split =
                InstrumentAnswers::SplitTemperature(answer);
            if (const std::optional<double> current = readings.Read(split.sample)) {
                env.ShowStatus(InstrumentAnswers::WaitingStatus(t, *current, split.shown));
                reached = !(std::abs(*current - t) > tolerance);
            }
            aborted = app.Aborted();
            stopped = env.StopRequested();
        } while (!reached && !aborted && !stopped);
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
