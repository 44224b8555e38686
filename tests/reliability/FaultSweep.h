#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/AcqModule.h"
#include "platform/Variant.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::reliability {

// How a server call is made to fail.
enum class FaultKind {
    ErrorAnswer,  // the instrument answers with an error status
    Garbage,      // the call succeeds with an answer that makes no sense
    FailedCall,   // the server call itself raises
    StayBusy      // the command stays busy until the host's stop request
};
const char* FaultKindName(FaultKind kind);

// One server call of a run, as the instrument saw it come in.
struct ServerCall {
    int64_t tick = 0;
    std::string step;       // the module operation that made it
    std::string operation;  // the server operation
    std::string command;    // the command text; for PollCommand the command being polled
    size_t storesBefore = 0;
};

// One value the module stored in the acquisition data.
struct StoredPoint {
    ResType type = 0;
    int32_t sample = 0, point = 0, scan = 0;
    double value = 0;
};

// What the sweep needs to know of a module: how to make its control, the page edits of the
// reference run, and what a complete run stores.
struct ModuleCase {
    std::string name;
    bool temperature = false;
    std::function<AcqModulePtr()> make;
    std::vector<std::pair<std::string, Variant>> edits;  // entries edited by the user
    std::vector<std::vector<double>> regions;            // region grid rows, 3D only
    int32_t samples = 2;
    size_t pointsPerRun = 0;  // values a complete run stores
    std::string parkCommand;  // temperature only: what ExitMeasurement sends first
    workbench::SimulatorSettings simulator;
    workbench::HostOptions host;  // how the host behaves around the run
};

// Edits the page as the user does: each entry in order, then the region grid's rows (adding rows
// with the "Add Region" button). Raises 5 naming what cannot be edited, 91 a missing control.
void EditPage(const UserControl& control, const std::string& module,
              const std::vector<std::pair<std::string, Variant>>& edits,
              const std::vector<std::vector<double>>& regions);

// The result of one step of a run.
struct StepCode {
    std::string step;
    int32_t code = 0;
    std::string text;  // the code's message
};

// One run of a module on a fresh workbench host, its server calls and stored points recorded.
// The host's sequence: SetupModule, SetInstrument, UpdateConfigDisplay, ClearMethod, the page
// edits, UpdateMethod, InitMeasurement, per sample CorrectionRequired (MeasureCorrection when
// due) and MeasureSample, ExitMeasurement; a failed step ends the samples, ExitMeasurement is
// always called. The run operations go through the host's reactions, so a reloading host
// reloads and a host of unusual orders adds its calls.
class ModuleRun {
  public:
    explicit ModuleRun(const ModuleCase& module);
    ~ModuleRun();
    ModuleRun(const ModuleRun&) = delete;
    ModuleRun& operator=(const ModuleRun&) = delete;

    struct Outcome {
        std::vector<StepCode> codes;
        std::shared_ptr<workbench::AcqDataImpl> data;
        std::vector<StoredPoint> stores;
        std::vector<std::string> escaped;    // steps that let an error through
        std::vector<std::string> ownFailed;  // calls the host made of its own that failed
        size_t reloads = 0;                  // LoadAcqData calls of the host's own
        bool correctionMeasured = false;
        std::string baseCorrAfterCorrection;  // "BaseCorr" right after MeasureCorrection
        int32_t lockOwnerAfterExit = -1;
        bool parkSent = false;  // temperature only
        int64_t endTick = 0;
        int32_t CodeOf(const std::string& step) const;
        bool Ran(const std::string& step) const;
    };

    // The whole sequence (set-up included) or, for the run after a fault, from
    // UpdateConfigDisplay on, on the same control.
    Outcome Drive(bool setUp);

    workbench::WorkbenchHost& Host() { return *host_; }
    workbench::SimulatedInstrument& Instrument() { return host_->Instrument(); }
    const std::vector<ServerCall>& Calls() const { return calls_; }
    // Told of every server call after it was recorded; may raise or throw to end the call.
    std::function<void(const ServerCall&, int64_t number)> onCall;

  private:
    int32_t Step(const std::string& name, const std::function<int32_t()>& body);

    const ModuleCase& module_;
    std::unique_ptr<workbench::WorkbenchHost> host_;
    AcqModulePtr acq_;
    workbench::WorkbenchHost::ModuleInstance instance_;
    std::string step_;
    std::string started_;  // the last asynchronous command started
    std::vector<ServerCall> calls_;
    Outcome* current_ = nullptr;
};

}  // namespace zuno::reliability
