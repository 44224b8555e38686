#include "scan3d/Scan3DRun.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "framework/base/InstrumentAnswers.h"
#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVConst.h"
#include "host/DXConst.h"
#include "host/ProgIds.h"
#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno::scan3d {
namespace {

using RunSteps::Check;
using RunSteps::InstrumentNumber;
using RunSteps::Require;
using RunSteps::TickAfter;
using RunSteps::TicksBetween;
using RunSteps::TrapCode;

std::string Lookup(const std::string& text) { return ModMain::Catalog().Lookup(text, ""); }

int32_t AbortCode() { return ModMain::Messages().MessageCode(ModMain::App().AbortReason()); }
int32_t StopCode() { return ModMain::Messages().MessageCode(ModMain::Env().StopReason()); }

}  // namespace

int32_t Scan3DRun::PrepareRun(HostMethod& method, const AcqDataPtr& data) {
    return TrapErrors([&] {
        // The instrument is the run's from here until Exit.
        Check(context_.Proxy().SetLock(true));
        context_.SetCurrentAcqData(data);
        if (data) data->SetInstrumentInfo(1, context_.InstrumentInfo());
        const double high = method.GetParam(UVConst::kWLStart, Variant(500.0)).AsDouble();
        const double low = method.GetParam(UVConst::kWLEnd, Variant(400.0)).AsDouble();
        const double step = method.GetParam(UVConst::kWLStep, Variant(1.0)).AsDouble();
        const double speed = method.GetParam(UVConst::kWLSpeed, Variant(1920.0)).AsDouble();
        ModMain::Env().ShowStatus(Lookup("Setting up instrument..."));
        auto setup = method.InstrumentSetup();
        auto desc = context_.SetupDesc();
        if (!setup || !desc) Raise(ErrorNumbers::kObjectNotSet, "The instrument setup is not set");
        CZUNOProxy& proxy = context_.Proxy();
        Check(proxy.SetupStatus(*setup, *desc));
        Check(proxy.SetupScan(high, low, step, speed));
    });
}

int32_t Scan3DRun::Exit() {
    // A locked instrument refuses every other client: a failed unlock is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int32_t code = 0;
        // TrapErrors catches a raised error and code holds a returned one; both must be 0 to end
        // the attempts. The result is 0 even if both attempts fail.
        if (TrapErrors([&] { code = context_.Proxy().SetLock(false); }) == 0 && code == 0) break;
    }
    return 0;
}

int32_t Scan3DRun::ScanSeriesRun(HostMethod& method, ResType type, int32_t sampleNo,
                                 const SampleInfoPtr& sample) {
    return TrapErrors([&] { SeriesBody(method, type, sampleNo, sample); });
}

void Scan3DRun::SeriesBody(HostMethod& method, ResType type, int32_t sampleNo,
                           const SampleInfoPtr& sample) {
    HostEnv& env = ModMain::Env();
    HostApp& app = ModMain::App();
    NumUtil& num = ModMain::Num();
    CZUNOProxy& proxy = context_.Proxy();
    app.ClearAbort();

    // Highest wavelength first: the order in which the scan delivers its values.
    const int32_t n = method.DimLength(1);
    auto wavelengths = New<DataVector>(ProgIds::kDataVector);
    wavelengths->SetCount(n);
    for (int32_t i = 1; i <= n; ++i) wavelengths->SetItem(i, method.DimValue(1, 1, n - i + 1));
    auto values = New<DataVector>(ProgIds::kDataVector);
    values->Reserve(n);
    auto one = New<DataVector>(ProgIds::kDataVector);
    one->SetCount(1);

    const std::string name =
        Require(sample, "The sample information").Value(app.SampleNameKey()).AsText();
    env.ShowStatus(Lookup("Measure sample:") + " " + name);
    proxy.SetSimConc(type, *sample);

    const FieldDescPtr paramDesc = method.DimDesc(2, 1);
    (void)Require(paramDesc, "The scan parameter");
    const std::string unit = paramDesc->Unit();
    double factor = 1;
    if (!unit.empty()) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(unit[0])));
        if (letter == 'M') factor = 60;
        if (letter == 'H') factor = 3600;
    }
    auto instrument = context_.Instrument();
    if (!instrument) Raise(ErrorNumbers::kObjectNotSet, "No instrument has been assigned");
    const std::string accuracy = instrument->ConfigValue(DXConst::kTempAcc);
    const double tolerance = num.TextToNum(accuracy);
    // |current - target| <= tolerance can never hold for a negative tolerance: the wait would
    // end only by a stop or an abort.
    if (EqualsNoCase(paramDesc->ID(), DXConst::kDescTemp) &&
        !(tolerance >= 0 && std::isfinite(tolerance)))
        Raise(ErrorNumbers::kInvalidPropertyValue,
              "The instrument's temperature tolerance " + std::string(DXConst::kTempAcc) +
                  " is \"" + accuracy + "\": a temperature series needs 0 or more");

    // The run's data, whatever the views show meanwhile.
    const AcqDataPtr data = context_.CurrentAcqData();
    if (!data) Raise(ErrorNumbers::kObjectNotSet, "No acquisition data to store the scan in");

    const int32_t t0 = env.TickCount();
    const int32_t scans = method.DimLength(2);
    for (int32_t k = 1; k <= scans; ++k) {
        const double point = method.DimValue(2, 1, k);
        if (EqualsNoCase(paramDesc->ID(), DXConst::kDescTemp)) {
            Check(WaitForTemperature(point, tolerance));
            const int32_t t1 = env.TickCount();
            Check(WaitForScanTime(TickAfter(t1, 100 * method.DimValue(2, 2, k))));
        } else if (EqualsNoCase(paramDesc->ID(), DXConst::kDescTime)) {
            // Every time of a series counts from the start of the sample.
            Check(WaitForScanTime(TickAfter(t0, 100 * factor * point)));
        }
        env.ShowStatus(Lookup("Start Scan..."));
        // Views that show other data than the run's are left as the host made them.
        int32_t curve = -1;
        int32_t column = -1;
        if (context_.ShownAcqData() == data) {
            curve = context_.ResultGraph().AddCurve(name + "(" + num.NumToText(point, "", true) +
                                                    unit + ")");
            column = k + 1;
        }
        const int32_t scanned = ScanRun(*wavelengths, *values, curve, column);
        // A scan a stop cut short keeps what it measured: it is stored and reported like a
        // complete one before the sample ends with the stop's code.
        if (!stoppedScan_) Check(scanned);

        // ScanRun keeps no more values than there are wavelengths, so every index is in the grid.
        const int32_t count = std::min(values->Count(), n);
        for (int32_t i = 1; i <= count; ++i) {
            one->SetItem(1, values->Item(i));
            data->StorePoint(sampleNo, n - i + 1, k, type, *one, 0);
        }
        if (type == 3) data->SetMeasured(3, sampleNo, true);
        if (type == 1) data->SetMeasured(1, sampleNo, true);
        context_.RaiseNewDataAvail();
        if (stoppedScan_) Check(scanned);
        if (app.Aborted()) Check(AbortCode());
    }
}

int32_t Scan3DRun::WaitForScanTime(int32_t target) {
    return TrapCode([&]() -> int32_t {
        HostEnv& env = ModMain::Env();
        HostApp& app = ModMain::App();
        int32_t last = env.TickCount();
        int32_t remaining = TicksBetween(last, target);
        // Waits in slices of 100 ticks to keep the countdown current and to notice a stop or an
        // abort. With 250 ticks left it shows 2 s, then 1 s, and leaves the last 50 to the wait
        // for the target itself. A target in the past gives a negative remainder and skips the
        // loop.
        while (!env.StopRequested() && remaining > 100 && !app.Aborted()) {
            env.ShowStatus(Lookup("Next measurement in ") +
                           ModMain::Num().IntToText(remaining / 100, "") + " s");
            env.WaitUntil(TickAfter(last, 100));
            last = env.TickCount();
            remaining = TicksBetween(last, target);
        }
        int32_t code = 0;
        if (app.Aborted())
            code = AbortCode();
        else
            env.WaitUntil(target);
        // Checked last, so the stop's code wins when a stop and an abort are both present;
        // WaitForTemperature keeps the same order.
        if (env.StopRequested()) code = StopCode();
        return code;
    });
}

int32_t Scan3DRun::WaitForTemperature(double target, double tolerance) {
    return TrapCode([&]() -> int32_t {
        HostEnv& env = ModMain::Env();
        HostApp& app = ModMain::App();
        CZUNOProxy& proxy = context_.Proxy();
        Check(proxy.SendProperty(DXConst::kTempSet, RunSteps::SetpointText(target)));
        // The controller regulates to the set point as sent, with one decimal.
        const double sent = RunSteps::SentSetpoint(target);
        // An answer that is no temperature is skipped; only a run of them ends the sample.
        InstrumentAnswers::UnreadableRun readings(std::string(DXConst::kGetPrefix) +
                                                  DXConst::kTempCurr);
        // No time limit: a controller that never gets there is ended by a stop or an abort.
        bool aborted = false;
        bool stopped = false;
        bool reached = false;
        do {
            env.Pause(0.5);
            std::string answer;
            Check(proxy.ReadProperty(DXConst::kTempCurr, answer));
            const InstrumentAnswers::TemperatureAnswer split =
                InstrumentAnswers::SplitTemperature(answer);
            if (const std::optional<double> current = readings.Read(split.sample)) {
                env.ShowStatus(InstrumentAnswers::WaitingStatus(target, *current, split.shown));
                reached = std::fabs(*current - sent) <= tolerance;
            }
            aborted = app.Aborted();
            stopped = env.StopRequested();
        } while (!aborted && !stopped && !reached);
        int32_t code = 0;
        if (app.Aborted()) code = AbortCode();
        if (env.StopRequested()) code = StopCode();
        return code;
    });
}

int32_t Scan3DRun::ScanRun(const DataVector& wavelengths, DataVector& values, int32_t curve,
                           int32_t column) {
    // Cleared before the scan starts, because an error raised in ScanBody would otherwise leave
    // the flag of an earlier scan standing, and SeriesBody would store the failed scan as a
    // stopped one.
    stoppedScan_ = false;
    return TrapCode([&] { return ScanBody(wavelengths, values, curve, column); });
}

int32_t Scan3DRun::ScanBody(const DataVector& wavelengths, DataVector& values, int32_t curve,
                            int32_t column) {
    HostEnv& env = ModMain::Env();
    CZUNOProxy& proxy = context_.Proxy();
    env.ResetStopRequest();
    values.SetCount(0);
    std::string answer;
    Check(proxy.ExecCommandSynch(DXConst::kRunScan, answer));

    const int32_t w = wavelengths.Count();
    int32_t total = 0;
    bool stopped = false;
    int32_t stopCode = 0;
    int32_t code = 0;
    while (true) {
        env.Pause(1.0);
        answer.clear();
        code = proxy.ReadProperty(DXConst::kScanIntensity, answer);
        int32_t added = 0;
        if (!answer.empty() && code == 0) {
            const std::vector<std::string> texts = ModMain::Text().SplitList(answer, ";");
            std::vector<double> read;
            read.reserve(texts.size());
            for (const std::string& text : texts)
                read.push_back(InstrumentNumber(text, DXConst::kScanIntensity));
            // Values beyond the wavelength grid have no row and no point to go to.
            added = static_cast<int32_t>(
                std::min<size_t>(read.size(), static_cast<size_t>(std::max(w - total, 0))));
            values.SetCount(total + added);
            for (int32_t i = 1; i <= added; ++i) {
                const double v = read[static_cast<size_t>(i - 1)];
                values.SetItem(total + i, v);
                if (column > 0)
                    context_.ResultTable().SetCell(column, w - (total + i) + 1, Variant(v));
            }
            total += added;
            if (curve > 0) context_.ResultGraph().SetCurveData(curve, wavelengths, values);
        }
        if (code != 0) break;
        // Once stopped, a read that brings nothing new means nothing more will come.
        if (stopped && added == 0) {
            stoppedScan_ = true;
            return stopCode;
        }
        if (env.StopRequested()) {
            if (!stopped) stopCode = StopCode();
            stopped = true;
            proxy.EmergencyStop();
        }
    }
    // A stopped scan may end with the end of data or with the instrument's complaint about the
    // stop; either way what arrived is kept and the scan ends with the stop's code, so a
    // truncated scan never passes for a complete one nor for an instrument fault.
    if (stopped || env.StopRequested()) {
        // A stop asked for while the read failed has not reached the instrument yet.
        if (!stopped) RunSteps::Quietly([&] { proxy.EmergencyStop(); });
        stoppedScan_ = true;
        return stopped ? stopCode : StopCode();
    }
    // The end of data is the normal end of a scan.
    if (code == proxy.ErrCodeEOD()) return 0;
    return code;
}

}  // namespace zuno::scan3d
