#include "tempscan/TempScanRun.h"

#include <cmath>
#include <string>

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
constexpr int32_t kBadPollLimit = 10;     // temperature answers in a row that are no number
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

        // The sample's own column, under the ordinate the instrument is set to measure.
        const FieldDescPtr column = TempScanResults::CurveColumn(
            *RunOrdinate(method), type == kSampleType ? "S" : "R", sampleNo, name);
        // Views that show other data than the run's are left as the host made them.
        if (context_.ShownAcqData() == data) {
            context_.ResultTable().AddColumn(column, kColumnWidth);
            context_.ResultGraph().AddCurve(name);
        }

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

            const double reading = ReadIntensity();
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

double TempScanRun::ReadIntensity() {
    std::string answer;
    const int32_t code = context_.Proxy().ReadProperty(DXConst::kIntensity, answer);
    // A stop or the user's abort during the reading stops the instrument, which then answers
    // that its command was stopped: the sample ends with the host's own code for it.
    if (code != 0) {
        const int32_t interrupt = InterruptCode();
        Check(interrupt != 0 ? interrupt : code);
    }
    return RunSteps::InstrumentNumber(answer, GetCommand(DXConst::kIntensity));
}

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
        bool reached = false;
        bool aborted = false;
        bool stopped = false;
        int32_t badInRow = 0;
        do {
            env.Pause(kPollSeconds);
            std::string answer;
            Check(proxy.ReadProperty(DXConst::kTempCurr, answer));
            std::string other = answer;
            const std::string first = ModMain::Text().NextToken(other, ";");
            // A sample may wait for hours: one garbled answer is skipped, only a run of them
            // ends the wait.
            const int32_t bad = TrapErrors([&] {
                current = RunSteps::InstrumentNumber(first, GetCommand(DXConst::kTempCurr));
            });
            if (bad == 0) {
                badInRow = 0;
                // The second field is only shown; its meaning is the instrument's.
                env.ShowStatus(waiting + num.NumToText(current, "0.0", true) + " (" +
                               num.NumToText(num.TextToNum(other), "0.0", true) + ")");
                reached = !(std::abs(current - t) > tolerance);
            } else if (++badInRow >= kBadPollLimit) {
                Raise(ErrorNumbers::kTypeMismatch, "The instrument answered \"" + answer +
                                                       "\" to \"" + GetCommand(DXConst::kTempCurr) +
                                                       "\", the " + std::to_string(kBadPollLimit) +
                                                       "th answer in a row that is no number");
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
