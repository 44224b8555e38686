// Every server call of a reference run is made to fail once in each way. Each such run must end,
// tell the host of the failure where it has to, keep every point it stored, switch the
// instrument's own correction back on, leave the instrument unlocked, and the same control must
// then complete a clean run.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scan3d/UCScan3D.h"
#include "tempscan/UCTempScan.h"
#include "tests/reliability/FaultSweep.h"

namespace zuno::reliability {
namespace {

using workbench::Fault;

constexpr const char* kErrorAnswer = "E150:Lamp failure";
constexpr const char* kGarbage = "%%garbage";
constexpr int32_t kFailedCall = ErrorNumbers::kServerUnavailable;
constexpr int64_t kBusyUntilStop = 10 * 100;  // ticks from the stuck command to the stop
constexpr int64_t kStopAfter = 3600 * 100;    // the host's bound, after the reference's end
constexpr int64_t kAbortAfter = 2 * kStopAfter;
constexpr int64_t kGiveUpAfter = 4 * kStopAfter;  // a run still going then has hung
constexpr FaultKind kKinds[] = {FaultKind::ErrorAnswer, FaultKind::Garbage, FaultKind::FailedCall,
                                FaultKind::StayBusy};

// Thrown from a server call of a run that went on far beyond any bound; no trap catches it.
struct Hung {
    std::string why;
};

Fault MakeFault(FaultKind kind, int64_t call) {
    Fault f;
    switch (kind) {
        case FaultKind::ErrorAnswer:
            f = Fault::FailWith("", kErrorAnswer);
            break;
        case FaultKind::Garbage:
            f = Fault::Garbage("", kGarbage);
            break;
        case FaultKind::FailedCall:
            f = Fault::Raise("", kFailedCall, "The instrument server is not available");
            break;
        case FaultKind::StayBusy:
            f = Fault::StayBusy("");
            break;
    }
    return f.AnyCall().From(static_cast<int32_t>(call)).Once();
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsCommand(const std::string& operation) {
    return operation == "RunCommand" || operation == "StartCommand" || operation == "PollCommand";
}

// The steps that measure: an instrument failure inside them must end them with a code.
bool MustReport(const std::string& step) {
    return step == "InitMeasurement" || step == "MeasureCorrection" ||
           StartsWith(step, "MeasureSample");
}

// Where a fault may leave the measuring step that met it successful, decided per call:
// - the simulation factor is the simulation's input only; its outcome is never checked;
// - the calibration handed to the instrument is not checked either;
// - the busy text only tells a running command from a finished one, and a wrong one is read
//   again before a command is taken for failed;
// - only a command can stay busy;
// - only an answer that is read can be garbled: the answer to a "Get", a status text, the
//   end-of-data text. The answer of a "Set", "Enable" or "Run" is not read, and the simulation
//   flag has no text;
// - a garbled temperature is skipped and polled again;
// - a garbled reading of the temperature module leaves its point without a value and the sample
//   goes on (the autozero's reading still fails).
bool MayPass(FaultKind kind, const ServerCall& call) {
    if (StartsWith(call.command, "Set SimFactor")) return true;
    if (call.operation == "ApplyCalibration") return true;
    if (call.operation == "BusyText") return true;
    switch (kind) {
        case FaultKind::StayBusy:
            return !IsCommand(call.operation);
        case FaultKind::Garbage:
            if (call.command == "Get TempCurr") return true;
            if (call.command == "Get Intensity" && StartsWith(call.step, "MeasureSample"))
                return true;
            if (IsCommand(call.operation)) return !StartsWith(call.command, "Get ");
            return call.operation == "SimulationActive";
        case FaultKind::ErrorAnswer:
        case FaultKind::FailedCall:
            return false;
    }
    return false;
}

std::optional<double> StoredValue(const workbench::AcqDataImpl& data, const StoredPoint& p) {
    for (const auto& r : data.Results()) {
        if (r.type != p.type || r.sampleNo != p.sample) continue;
        if (p.point < 1 || p.point > r.points || p.scan < 1 || p.scan > r.scans) return {};
        return r.At(p.point, p.scan);
    }
    return {};
}

class Sweep {
  public:
    explicit Sweep(const ModuleCase& module) : module_(module) {}

    // The reference run: every step succeeds and the whole run is stored.
    void Reference() {
        ModuleRun run(module_);
        Bound(run, 0);
        reference_ = run.Drive(true);
        refCalls_ = run.Calls();
        EXPECT_EQ(Calls(), run.Instrument().TotalCalls());
        CheckComplete(reference_, "the reference run");
        // A reloading host reloads in the middle of a sample too, not only at its end.
        const auto samples = static_cast<size_t>(module_.samples);
        if (module_.host.reload == workbench::HostOptions::Reload::OnEveryEvent) {
            EXPECT_GT(reference_.reloads, samples);
        }
        if (module_.host.reload == workbench::HostOptions::Reload::BetweenSamples) {
            EXPECT_EQ(reference_.reloads, samples);
        }
    }

    // One run with the fault at each call of the reference run.
    void Faults(FaultKind kind) {
        for (int64_t k = 1; k <= Calls(); ++k) RunWithFault(kind, k);
    }

    int64_t Calls() const { return static_cast<int64_t>(refCalls_.size()); }
    int64_t runs = 0, faults = 0, reported = 0;
    std::vector<std::pair<std::string, std::string>> findings;  // where, what

  private:
    void Finding(const std::string& where, const std::string& what) {
        findings.emplace_back(module_.name + " " + where, what);
    }

    static std::string Where(FaultKind kind, int64_t k, const ServerCall& call) {
        return std::string(FaultKindName(kind)) + " at call " + std::to_string(k) + " (" +
               call.step + ", " + call.operation + (call.command.empty() ? "" : " ") +
               call.command + ")";
    }

    // The host's stop and abort far after the reference run would have ended, from now. A run
    // still going long after them has hung: from then on every server call throws, so that
    // even a loop that swallows everything ends.
    void Bound(ModuleRun& run, int64_t referenceEnd) {
        auto& services = run.Host().Services();
        const int64_t end = services.clock.Now() + referenceEnd;
        const int64_t callLimit = run.Instrument().TotalCalls() + 50 * Calls() + 1000;
        gaveUp_.clear();
        services.clock.Schedule(end + kStopAfter, [&services] { services.env->RequestStop(); });
        services.clock.Schedule(end + kAbortAfter, [&services] { services.app->RequestAbort(); });
        services.clock.Schedule(end + kGiveUpAfter, [this] {
            gaveUp_ = "virtual time";
            throw Hung{gaveUp_};
        });
        run.onCall = [this, callLimit](const ServerCall&, int64_t number) {
            if (number > callLimit) gaveUp_ = "server calls";
            if (!gaveUp_.empty()) throw Hung{gaveUp_};
        };
    }

    // A run that must have completed: every step 0, every point stored, the correction on, the
    // instrument unlocked and parked.
    void CheckComplete(const ModuleRun::Outcome& out, const std::string& where,
                       const std::string& run = "") {
        auto finding = [&](const std::string& what) { Finding(where, run + what); };
        for (const StepCode& s : out.codes)
            if (s.code != 0)
                finding(s.step + " returned " + std::to_string(s.code) + " (" + s.text + ")");
        for (const std::string& e : out.escaped) finding("error let through by " + e);
        for (const std::string& o : out.ownFailed) finding("the host's " + o);
        if (!out.Ran("ExitMeasurement")) finding("did not get to ExitMeasurement");
        if (out.stores.size() != module_.pointsPerRun)
            finding(std::to_string(out.stores.size()) + " points stored, not " +
                    std::to_string(module_.pointsPerRun));
        CheckInstrumentLeftUsable(out, where, nullptr, run);
    }

    void CheckInstrumentLeftUsable(const ModuleRun::Outcome& out, const std::string& where,
                                   const ServerCall* fault, const std::string& run = "") {
        auto finding = [&](const std::string& what) { Finding(where, run + what); };
        // The 3D module switches its correction on again after any background; the temperature
        // module's failed autozero leaves it off, as there is no baseline to correct with.
        const bool correctionDue = !module_.temperature || out.CodeOf("MeasureCorrection") == 0;
        if (out.correctionMeasured && correctionDue && out.baseCorrAfterCorrection != "On")
            finding("\"BaseCorr\" is " + out.baseCorrAfterCorrection + " after MeasureCorrection");
        if (out.lockOwnerAfterExit != 0) finding("the instrument is locked after Exit");
        // A park set point that itself raised never reached the instrument.
        const bool parkRaised =
            fault && fault->step == "ExitMeasurement" && fault->command == module_.parkCommand;
        if (module_.temperature && !out.parkSent && !parkRaised)
            finding("no park set point sent by ExitMeasurement");
    }

    void RunWithFault(FaultKind kind, int64_t k) {
        ++runs;
        ModuleRun run(module_);
        auto& services = run.Host().Services();
        Bound(run, reference_.endTick);
        run.Instrument().Faults().Add(MakeFault(kind, k));
        std::optional<ServerCall> hit;
        run.onCall = [&, bounded = run.onCall](const ServerCall& call, int64_t number) {
            if (number == k) {
                hit = call;
                if (kind == FaultKind::StayBusy) {
                    services.clock.Schedule(services.clock.Now() + kBusyUntilStop,
                                            [&services] { services.env->RequestStop(); });
                }
            }
            bounded(call, number);
        };
        const ServerCall& expected = refCalls_[static_cast<size_t>(k - 1)];
        std::string where = Where(kind, k, expected);
        ModuleRun::Outcome out;
        try {
            out = run.Drive(true);
        } catch (const Hung& h) {
            Finding(where, "the run did not end (" + h.why + ")");
            return;
        }
        if (!hit) {
            Finding(where, "the run never got to the call");
            return;
        }
        faults += run.Instrument().Faults().Applied(0);
        if (hit->step != expected.step || hit->operation != expected.operation ||
            hit->command != expected.command)
            Finding(where, "the run went otherwise before the fault: " + hit->operation);

        const int32_t code = out.CodeOf(hit->step);
        if (code != 0) ++reported;
        if (MustReport(hit->step) && code == 0 && !MayPass(kind, *hit))
            Finding(where, hit->step + " returned 0");
        if (out.CodeOf("ExitMeasurement") != 0) Finding(where, "ExitMeasurement returned non-zero");
        if (!out.Ran("ExitMeasurement")) Finding(where, "did not get to ExitMeasurement");
        for (const std::string& e : out.escaped) Finding(where, "error let through by " + e);
        // The host's own calls touch no instrument: LoadAcqData and ClearAcqData show what is
        // stored, DisplayPage shows the page; a second SetInstrument makes a new proxy.
        for (const std::string& o : out.ownFailed) Finding(where, "the host's " + o);
        if (out.endTick > reference_.endTick + kStopAfter)
            Finding(where, "ran until the host's stop");

        // What was stored before the fault is what the reference stored; nothing stored is lost.
        if (hit->storesBefore > out.stores.size()) Finding(where, "store log shorter than before");
        for (size_t i = 0; i < hit->storesBefore && i < out.stores.size(); ++i) {
            const StoredPoint& a = out.stores[i];
            const StoredPoint& b = reference_.stores[i];
            if (a.type != b.type || a.sample != b.sample || a.point != b.point ||
                a.scan != b.scan || a.value != b.value) {
                Finding(where, "point " + std::to_string(i + 1) + " stored otherwise than before");
                break;
            }
        }
        for (const StoredPoint& p : out.stores) {
            const auto held = StoredValue(*out.data, p);
            if (!held || *held != p.value) {
                Finding(where, "stored point (" + std::to_string(p.sample) + ", " +
                                   std::to_string(p.point) + ", " + std::to_string(p.scan) +
                                   ") lost or changed");
                break;
            }
        }
        CheckInstrumentLeftUsable(out, where, &*hit);

        // The host clears what the failed run left and runs again on the same control.
        run.Instrument().Faults().Clear();
        services.clock.ClearSchedule();
        services.env->ResetStopRequest();
        services.app->ClearAbort();
        Bound(run, reference_.endTick);
        try {
            CheckComplete(run.Drive(false), where, "the run after: ");
        } catch (const Hung& h) {
            Finding(where, "the run after: did not end (" + h.why + ")");
        }
    }

    const ModuleCase& module_;
    ModuleRun::Outcome reference_;
    std::vector<ServerCall> refCalls_;
    std::string gaveUp_;  // why the current run was given up, if it was
};

// Sweeps every kind at every call and reports what it tried.
void RunSweep(const ModuleCase& module, const char* hostName) {
    const auto started = std::chrono::steady_clock::now();
    Sweep sweep(module);
    sweep.Reference();
    ASSERT_TRUE(sweep.findings.empty())
        << sweep.findings.front().first << ": " << sweep.findings.front().second;
    std::string perKind;
    for (FaultKind kind : kKinds) {
        const int64_t before = sweep.runs;
        const auto kindStarted = std::chrono::steady_clock::now();
        sweep.Faults(kind);
        char took[48];
        std::snprintf(
            took, sizeof took, "%s%s %lld runs, %.1f s", perKind.empty() ? "" : "; ",
            FaultKindName(kind), static_cast<long long>(sweep.runs - before),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - kindStarted).count());
        perKind += took;
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "fault sweep: %s on %s, %lld calls x 4 kinds = %lld runs, %lld faults, %lld reported "
        "by the step that met them, every kind at every call (%s); %.1f s in all\n",
        module.name.c_str(), hostName, static_cast<long long>(sweep.Calls()),
        static_cast<long long>(sweep.runs), static_cast<long long>(sweep.faults),
        static_cast<long long>(sweep.reported), perKind.c_str(), seconds);
    EXPECT_EQ(sweep.faults, sweep.runs);
    // Findings grouped by what went wrong, with the first run that showed it.
    std::map<std::string, std::pair<int, std::string>> kinds;
    for (const auto& [where, what] : sweep.findings) {
        auto& entry = kinds[what];
        if (entry.first++ == 0) entry.second = where;
    }
    std::string listed;
    for (const auto& [what, entry] : kinds)
        listed += "\n  " + std::to_string(entry.first) + "x " + what + "; first: " + entry.second;
    EXPECT_TRUE(sweep.findings.empty()) << sweep.findings.size() << " findings:" << listed;
}

// The hosts the sweep runs on: the plain one and each behaviour a real host may have.
struct HostCase {
    const char* name;
    const char* setting;  // "" for the plain host
    const char* value;
};
const HostCase kHosts[] = {{"PlainHost", "", ""},
                           {"ReloadingOnEveryEvent", "reload", "every"},
                           {"ReloadingBetweenSamples", "reload", "between"},
                           {"BaseCurveNames", "curve-names", "base"},
                           {"UnusualOrders", "orders", "unusual"}};

class FaultSweep : public ::testing::TestWithParam<HostCase> {
  protected:
    void SweepOn(ModuleCase module) {
        if (*GetParam().setting)
            workbench::HostSettings::ApplyHost(module.host, GetParam().setting, GetParam().value);
        RunSweep(module, GetParam().name);
    }
};

TEST_P(FaultSweep, Scan3DSurvivesEveryFaultAtEveryCall) {
    ModuleCase module;
    module.name = "ZUNOScan3D";
    module.make = [] { return AcqModulePtr(scan3d::UCScan3D::Make()); };
    module.edits = {{"QVEShowCorr", Variant(true)}, {"QVETimeUnit", Variant("min")}};
    module.regions = {{0.0, 2.0, 1.0}};  // scans at 0, 1 and 2 min
    module.pointsPerRun = 2 * 3 * 11;    // 400 ... 500 nm at 10 nm
    SweepOn(module);
}

TEST_P(FaultSweep, TempScanSurvivesEveryFaultAtEveryCall) {
    ModuleCase module;
    module.name = "ZUNOTempScan";
    module.temperature = true;
    module.make = [] { return AcqModulePtr(tempscan::UCTempScan::Make()); };
    module.edits = {{"QVEOrdinate", Variant("A")},   {"QVETempStart", Variant(25.0)},
                    {"QVETempEnd", Variant(30.0)},   {"QVETempStep", Variant(1.0)},
                    {"QVEEquilTime", Variant(60.0)}, {"QVEPark", Variant(20.0)}};
    module.pointsPerRun = 2 * 6;
    module.parkCommand = "Set TempSet =20.0";
    // A minute at each point makes a sample longer than the module's 300 s between intermediate
    // NewDataAvail events, so a reloading host reloads in the middle of a sample too.
    // A quick cell holder keeps the run short; every wait still polls a few times.
    module.simulator.tempRate = 60;
    module.simulator.tempLag = 2;
    SweepOn(module);
}

INSTANTIATE_TEST_SUITE_P(Hosts, FaultSweep, ::testing::ValuesIn(kHosts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuno::reliability
