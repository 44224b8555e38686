#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/AcqModule.h"
#include "platform/Variant.h"
#include "workbench/refhost/HostOptions.h"

namespace zuno::soak {

// One module's long programme: the page as the user sets it up, the samples it needs, and the
// host and instrument it runs on.
struct Programme {
    std::string module;  // a known module's name
    std::function<AcqModulePtr()> make;
    std::vector<std::pair<std::string, Variant>> edits;  // entries, in this order
    std::vector<std::vector<double>> regions;            // region grid rows (3D)
    // The host works through its table until this many samples are complete or the
    // programme's simulated hours have passed, whichever comes first.
    int32_t samplesWanted = 1;
    double hours = 0;
    int32_t sampleLimit = 8;  // rows of the host's sample table: no more are started
    int64_t pointsPerSample = 0;
    double hoursLimit = 0;                    // simulated hours after which the run has hung
    workbench::SimulatorSettings instrument;  // from the first measurement on
    workbench::HostOptions host;
    std::string dataPath;
};

// What a soak run showed. `broken` lists every rule that did not hold; empty is a pass.
struct Figures {
    double simulatedHours = 0;
    int64_t serverCalls = 0;
    int64_t faultsMet = 0;
    int64_t pointsStored = 0;
    int64_t pointsLost = 0;
    int32_t samplesComplete = 0;
    int32_t samplesFailed = 0;
    int32_t runs = 0;  // InitMeasurement ... ExitMeasurement
    int64_t reloads = 0;
    long peakKbEarly = 0;               // peak memory once an eighth of the first sample was stored
    long peakKb = 0;                    // at the end
    double seconds = 0;                 // real time
    std::vector<std::string> failures;  // each failed sample with its code
    std::vector<std::string> broken;
};

// Drives the module through the workbench host on the simulator in virtual time, as a host
// works through its sample table: a sample that fails is followed by the next one (it measures
// the whole programme again), a run whose InitMeasurement fails is ended and started again. Checks
// as it goes and at the end: every code against what happened, every point stored before a failure
// unchanged in the data file, no point lost, the instrument unlocked, memory beyond the data itself
// not growing.
Figures RunSoak(const Programme& programme);

}  // namespace zuno::soak
