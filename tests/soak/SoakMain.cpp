// zuno_soak: each module through a long programme in virtual time on the workbench host, with
// sporadic instrument faults at a fixed seed and rate, a host that reloads its views on every
// NewDataAvail and a noisy cell holder that overshoots. Prints its figures and exits non-zero
// when a rule broke. --short (the test command's) runs a small part of each programme; --full
// runs a 3D series of 24 hours and a melting programme 5 to 95 °C in 0.1 °C steps.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "scan3d/UCScan3D.h"
#include "tempscan/UCTempScan.h"
#include "tests/soak/SoakRun.h"

using namespace zuno;

namespace {

workbench::SimulatorSettings RealInstrument(int32_t faultEvery) {
    workbench::SimulatorSettings s;
    s.seed = 20261218;
    s.tempNoise = 0.08;      // the reading wanders by up to a step of the sensor's 0.1 °C
    s.tempOvershoot = 0.15;  // and the controller swings past each set point
    s.tempSettle = 8;
    s.scanBurstPolls = 2;
    s.faultEvery = faultEvery;
    return s;
}

soak::Programme Series(bool full, const std::string& dir) {
    soak::Programme p;
    p.module = "ZUNOScan3D";
    p.make = [] { return AcqModulePtr(scan3d::UCScan3D::Make()); };
    // A scan every minute over 190 ... 1100 nm at 1 nm: 911 values in 28.5 s at 1920 nm/min.
    const double lastMinute = full ? 1439 : 29;
    p.edits = {{"QVEWLHigh", Variant(1100.0)}, {"QVEWLLow", Variant(190.0)},
               {"QVEWLStep", Variant(1.0)},    {"QVEWLSpeed", Variant(1920.0)},
               {"QVEOrdinate", Variant("A")},  {"QVETimeUnit", Variant("min")}};
    p.regions = {{0.0, lastMinute, 1.0}};
    p.pointsPerSample = static_cast<int64_t>(lastMinute + 1) * 911;
    p.samplesWanted = 1;
    p.hours = (lastMinute + 1) / 60.0;
    p.sampleLimit = 100;
    p.hoursLimit = 2 * p.hours + 1;  // a sample started last may take the whole series
    p.instrument = RealInstrument(full ? 8000 : 400);
    // Reloading after every scan redraws the whole series each minute; a day of it is the
    // host's cost, not the soak's, so the 3D host reloads between samples.
    p.host.reload = workbench::HostOptions::Reload::BetweenSamples;
    p.dataPath = dir + "/scan3d-soak.sqlite";
    return p;
}

soak::Programme Melting(bool full, const std::string& dir) {
    soak::Programme p;
    p.module = "ZUNOTempScan";
    p.make = [] { return AcqModulePtr(tempscan::UCTempScan::Make()); };
    const double end = full ? 95.0 : 9.0;
    p.edits = {{"QVEOrdinate", Variant("A")},   {"QVETempStart", Variant(5.0)},
               {"QVETempEnd", Variant(end)},    {"QVETempStep", Variant(0.1)},
               {"QVEEquilTime", Variant(10.0)}, {"QVEPark", Variant(25.0)}};
    p.pointsPerSample = static_cast<int64_t>(std::lround((end - 5.0) / 0.1)) + 1;
    p.samplesWanted = 3;
    p.hours = full ? 12 : 1;
    p.sampleLimit = 100;
    p.hoursLimit = 2 * p.hours + 1;
    p.instrument = RealInstrument(full ? 8000 : 1000);
    p.host.reload = workbench::HostOptions::Reload::OnEveryEvent;
    p.dataPath = dir + "/tempscan-soak.sqlite";
    return p;
}

int Usage() {
    std::fprintf(stderr, "usage: zuno_soak --short|--full [--out FOLDER]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool full = false, chosen = false;
    std::string dir = "soak-output";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0 || std::strcmp(argv[i], "--short") == 0) {
            full = std::strcmp(argv[i], "--full") == 0;
            chosen = true;
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            dir = argv[++i];
        } else {
            return Usage();
        }
    }
    if (!chosen) return Usage();
    std::filesystem::create_directories(dir);
    int broken = 0;
    for (const soak::Programme& p : {Series(full, dir), Melting(full, dir)}) {
        // Each programme in a process of its own, so that its peak memory is its own.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) return 3;
        if (child > 0) {
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                if (!WIFEXITED(status))
                    std::printf("soak %s: the program died\n", p.module.c_str());
                ++broken;
            }
            continue;
        }
        const soak::Figures f = soak::RunSoak(p);
        std::printf(
            "soak %s %s: %.2f simulated hours, %lld server calls, %lld faults met, "
            "%d samples complete, %d failed, %d run(s), %lld reloads, %lld points stored, "
            "%lld points lost, peak memory %ld kB (%ld kB after an eighth of the first "
            "sample), %.1f s\n",
            full ? "full" : "short", p.module.c_str(), f.simulatedHours,
            static_cast<long long>(f.serverCalls), static_cast<long long>(f.faultsMet),
            f.samplesComplete, f.samplesFailed, f.runs, static_cast<long long>(f.reloads),
            static_cast<long long>(f.pointsStored), static_cast<long long>(f.pointsLost), f.peakKb,
            f.peakKbEarly, f.seconds);
        for (const std::string& failure : f.failures) std::printf("  %s\n", failure.c_str());
        for (const std::string& rule : f.broken) std::printf("  broken: %s\n", rule.c_str());
        std::fflush(stdout);
        _exit(f.broken.empty() ? 0 : 1);
    }
    std::fflush(stdout);
    return broken == 0 ? 0 : 1;
}
