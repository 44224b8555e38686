#include "scan3d/Scan3DRun.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "framework/base/ModMain.h"
#include "host/ProgIds.h"
#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno::scan3d {
namespace {

// A code of the proxy or the host ends the step; a registry that let a failure pass must not
// turn it into success.
void Check(int32_t code) {
    ModMain::Messages().CheckResult(code, "*");
    if (code != 0) Raise(code);
}

// The single trap of a step: a raised error gives its number, otherwise the body's own code.
template <class Body>
int32_t TrapCode(Body&& body) {
    int32_t code = 0;
    const int32_t raised = TrapErrors([&] { code = body(); });
    return raised != 0 ? raised : code;
}

std::string Lookup(const std::string& text) { return ModMain::Catalog().Lookup(text, ""); }

int32_t AbortCode() { return ModMain::Messages().MessageCode(ModMain::App().AbortReason()); }
int32_t StopCode() { return ModMain::Messages().MessageCode(ModMain::Env().StopReason()); }

}  // namespace

int32_t Scan3DRun::TickAfter(int32_t base, double offset) {
    // The sum is rounded as a whole; adding the even part of base afterwards changes neither the
    // nearest tick nor which neighbour is even, so only its lowest bit takes part in the
    // rounding and the rest is added on the wrapping counter.
    const auto ubase = static_cast<uint32_t>(base);
    const uint32_t low = ubase & 1u;
    const int32_t rounded = ToLong(static_cast<double>(low) + offset);
    return static_cast<int32_t>((ubase - low) + static_cast<uint32_t>(rounded));
}

int32_t Scan3DRun::TicksUntil(int32_t target, int32_t now) {
    return static_cast<int32_t>(static_cast<uint32_t>(target) - static_cast<uint32_t>(now));
}

double Scan3DRun::InstrumentNumber(const std::string& text, const std::string& what) {
    // Only the invariant form counts; a value the instrument garbled must not be stored as 0.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    size_t digits = begin;
    if (digits < end && (text[digits] == '+' || text[digits] == '-')) ++digits;
    bool valid = digits < end &&
                 (std::isdigit(static_cast<unsigned char>(text[digits])) || text[digits] == '.');
    if (valid) {
        double value = 0;
        const char* first = text.data() + digits;
        const char* last = text.data() + end;
        auto [ptr, ec] = std::from_chars(first, last, value);
        valid = ec == std::errc() && ptr == last && std::isfinite(value);
    }
    if (!valid) {
        Raise(ErrorNumbers::kTypeMismatch,
              "The instrument answered \"" + text + "\" for " + what + ", which is no number");
    }
    return ModMain::Num().TextToNum(text.substr(begin, end - begin));
}

int32_t Scan3DRun::PrepareRun(HostMethod& method, const AcqDataPtr& data) {
    return TrapErrors([&] {
        CZUNOProxy& proxy = context_.Proxy();
        Check(proxy.SetLock(true));
        if (data) {
            context_.SetCurrentAcqData(data);
            data->SetInstrumentInfo(1, context_.InstrumentInfo());
        }
        const double high = method.GetParam("WLStart", Variant(500.0)).AsDouble();
        const double low = method.GetParam("WLEnd", Variant(400.0)).AsDouble();
        const double step = method.GetParam("WLStep", Variant(1.0)).AsDouble();
        const double speed = method.GetParam("WLSpeed", Variant(1920.0)).AsDouble();
        ModMain::Env().ShowStatus(Lookup("Setting up instrument..."));
        auto setup = method.InstrumentSetup();
        auto desc = context_.SetupDesc();
        if (!setup || !desc) Raise(ErrorNumbers::kObjectNotSet, "The instrument setup is not set");
        Check(proxy.SetupStatus(*setup, *desc));
        Check(proxy.SetupScan(high, low, step, speed));
    });
}

int32_t Scan3DRun::Exit() {
    // A locked instrument refuses every other client: a failed unlock is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int32_t code = 0;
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

    if (!sample) Raise(ErrorNumbers::kObjectNotSet, "The sample information is not set");
    const std::string name = sample->Value(app.SampleNameKey()).AsText();
    env.ShowStatus(Lookup("Measure sample:") + " " + name);
    proxy.SetSimConc(type, *sample);

    FieldDescPtr paramDesc = method.DimDesc(2, 1);
    if (!paramDesc) Raise(ErrorNumbers::kObjectNotSet, "The scan parameter is not set");
    const std::string unit = paramDesc->Unit();
    double factor = 1;
    if (!unit.empty()) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(unit[0])));
        if (letter == 'M') factor = 60;
        if (letter == 'H') factor = 3600;
    }
    auto instrument = context_.Instrument();
    if (!instrument) Raise(ErrorNumbers::kObjectNotSet, "No instrument has been assigned");
    const double tolerance = num.TextToNum(instrument->ConfigValue("TempAcc"));

    const int32_t t0 = env.TickCount();
    const int32_t scans = method.DimLength(2);
    for (int32_t k = 1; k <= scans; ++k) {
        const double point = method.DimValue(2, 1, k);
        if (EqualsNoCase(paramDesc->ID(), "Temp")) {
            Check(WaitForTemperature(point, tolerance));
            const int32_t t1 = env.TickCount();
            Check(WaitForScanTime(TickAfter(t1, 100 * method.DimValue(2, 2, k))));
        } else if (EqualsNoCase(paramDesc->ID(), "Time")) {
            // Every time of a series counts from the start of the sample.
            Check(WaitForScanTime(TickAfter(t0, 100 * factor * point)));
        }
        env.ShowStatus(Lookup("Start Scan..."));
        const int32_t curve = context_.ResultGraph().AddCurve(
            name + "(" + num.NumToText(point, "", true) + unit + ")");
        Check(ScanRun(*wavelengths, *values, curve, k + 1));

        AcqDataPtr data = context_.CurrentAcqData();
        if (!data) Raise(ErrorNumbers::kObjectNotSet, "No acquisition data to store the scan in");
        // ScanRun keeps no more values than there are wavelengths, so every index is in the grid.
        const int32_t count = std::min(values->Count(), n);
        for (int32_t i = 1; i <= count; ++i) {
            one->SetItem(1, values->Item(i));
            data->StorePoint(sampleNo, n - i + 1, k, type, *one, 0);
        }
        if (type == 3) data->SetMeasured(3, sampleNo, true);
        if (type == 1) data->SetMeasured(1, sampleNo, true);
        context_.RaiseNewDataAvail();
        if (app.Aborted()) Check(AbortCode());
    }
}

int32_t Scan3DRun::WaitForScanTime(int32_t target) {
    return TrapCode([&]() -> int32_t {
        HostEnv& env = ModMain::Env();
        HostApp& app = ModMain::App();
        int32_t last = env.TickCount();
        int32_t remaining = TicksUntil(target, last);
        while (!env.StopRequested() && remaining > 100 && !app.Aborted()) {
            env.ShowStatus(Lookup("Next measurement in ") +
                           ModMain::Num().IntToText(remaining / 100, "") + " s");
            env.WaitUntil(TickAfter(last, 100));
            last = env.TickCount();
            remaining = TicksUntil(target, last);
        }
        int32_t code = 0;
        if (app.Aborted())
            code = AbortCode();
        else
            env.WaitUntil(target);
        if (env.StopRequested()) code = StopCode();
        return code;
    });
}

int32_t Scan3DRun::WaitForTemperature(double target, double tolerance) {
    return TrapCode([&]() -> int32_t {
        HostEnv& env = ModMain::Env();
        HostApp& app = ModMain::App();
        NumUtil& num = ModMain::Num();
        CZUNOProxy& proxy = context_.Proxy();
        Check(proxy.SendProperty("TempSet", num.NumToText(target, "0.0", false)));
        // No time limit: a controller that never gets there is ended by a stop or an abort.
        bool aborted = false;
        bool stopped = false;
        double current = 0;
        do {
            env.Pause(0.5);
            std::string answer;
            Check(proxy.ReadProperty("TempCurr", answer));
            // "sample;block"
            const std::string first = ModMain::Text().NextToken(answer, ";");
            current = InstrumentNumber(first, "TempCurr");
            const double other = answer.empty() ? 0.0 : InstrumentNumber(answer, "TempCurr");
            env.ShowStatus(Lookup("Waiting for temperature") + " " +
                           num.NumToText(target, "0.0", true) + Lookup(" current: ") +
                           num.NumToText(current, "0.0", true) + " (" +
                           num.NumToText(other, "0.0", true) + ")");
            aborted = app.Aborted();
            stopped = env.StopRequested();
        } while (!aborted && !stopped && !(std::fabs(current - target) <= tolerance));
        int32_t code = 0;
        if (app.Aborted()) code = AbortCode();
        if (env.StopRequested()) code = StopCode();
        return code;
    });
}

int32_t Scan3DRun::ScanRun(const DataVector& wavelengths, DataVector& values, int32_t curve,
                           int32_t column) {
    return TrapCode([&] { return ScanBody(wavelengths, values, curve, column); });
}

int32_t Scan3DRun::ScanBody(const DataVector& wavelengths, DataVector& values, int32_t curve,
                            int32_t column) {
    HostEnv& env = ModMain::Env();
    CZUNOProxy& proxy = context_.Proxy();
    env.ResetStopRequest();
    values.SetCount(0);
    std::string answer;
    Check(proxy.ExecCommandSynch("Run Scan", answer));

    const int32_t w = wavelengths.Count();
    int32_t total = 0;
    bool stopped = false;
    int32_t stopCode = 0;
    int32_t code = 0;
    while (true) {
        env.Pause(1.0);
        answer.clear();
        code = proxy.ReadProperty("Scan.Intensity", answer);
        int32_t added = 0;
        if (!answer.empty() && code == 0) {
            const std::vector<std::string> texts = ModMain::Text().SplitList(answer, ";");
            std::vector<double> read;
            read.reserve(texts.size());
            for (const std::string& text : texts)
                read.push_back(InstrumentNumber(text, "Scan.Intensity"));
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
        if (stopped && added == 0) return stopCode;
        if (env.StopRequested()) {
            if (!stopped) stopCode = StopCode();
            stopped = true;
            proxy.EmergencyStop();
        }
    }
    // The end of data is the normal end of a scan, unless a stop cut it short: a truncated scan
    // must not pass for a complete one.
    if (code == proxy.ErrCodeEOD()) return stopped ? stopCode : 0;
    return code;
}

}  // namespace zuno::scan3d
