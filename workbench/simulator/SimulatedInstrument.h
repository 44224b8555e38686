#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/CorrectionData.h"
#include "host/DataBuffer.h"
#include "host/PropertyList.h"
#include "workbench/services/VirtualClock.h"
#include "workbench/simulator/CommandLanguage.h"
#include "workbench/simulator/FaultPlan.h"
#include "workbench/simulator/PropertyTable.h"
#include "workbench/simulator/SampleModel.h"
#include "workbench/simulator/SimulatedScan.h"
#include "workbench/simulator/TemperatureController.h"

namespace zuno::workbench {

struct SimulatorSettings {
    double tempRate = 10.0;    // °C per minute, the block's ramp (> 0)
    double tempLag = 10.0;     // s, time constant of the sample following the block
    double tempNoise = 0.02;   // °C, amplitude of the sample temperature reading's noise
    double ambient = 22.0;     // °C at power-on; also the power-on set point
    bool simulation = true;    // what SimulationActive answers
    uint64_t seed = 20240611;  // noise is a function of the seed and the time: runs repeat
    double monochromatorSpeed = 5000.0;  // nm/min, how fast a "Wl" move is
    double ordinateNoise = 0.0002;       // A at 1 s integration time

    // Behaviours of real instruments; each is off by default.
    // The controller swings past a new set point by this fraction of the step (at its peak)
    // once the block has reached it, and settles with the time constant tempSettle (s, > 0).
    double tempOvershoot = 0.0;
    double tempSettle = 20.0;
    // Scan values come in bursts: up to this many reads in a row deliver nothing although
    // values are waiting, and the next read delivers them all at once. 0: every read delivers.
    int32_t scanBurstPolls = 0;
    // Sporadic faults: about one server call in faultEvery meets one of the kinds switched on
    // below, chosen by the seed and the call's number, so a run repeats. 0: none.
    int32_t faultEvery = 0;
    bool faultErrorAnswer = true;  // the instrument answers "E150:Lamp failure"
    bool faultGarbage = true;      // the call succeeds with a garbled answer
    bool faultFailedCall = true;   // the server call itself fails (462)
    // StopInstrument takes this long (s) to act; a server that ignores stop never acts on it.
    double stopDelay = 0.0;
    bool ignoreStop = false;
    // Values finer than the instrument's resolution (0.1 nm, 0.1 °C, 0.01 nm for the interval,
    // ...) are refused with "E103:Value out of range" instead of being taken as they are.
    bool strictResolution = false;

    // What the samples are made of: their melting transition, kinetics and isosbestic point.
    SampleModel::Truth sample;
};

// One command as the instrument answered it, for the workbench trace.
struct CommandRecord {
    int64_t tick = 0;  // when the final answer was given
    int32_t client = 0;
    std::string command;
    std::string status;
    std::string answer;
    bool asynchronous = false;
};

// The simulated UV/Vis spectrophotometer with its Peltier cell holder: one per host process,
// shared by every client (SimulatedServer). The model runs on the virtual clock and is brought
// up to the clock's time lazily at the start of every call, handling what fell due in between
// (scan points, completions of started commands) in time order.
//
// Lock: while a client holds it, the commands of every other client fail with E104; an unlocked
// instrument takes commands from any client. Unlocking by a client that does not hold the lock
// is a no-op that answers "" (there is nothing for it to release).
//
// Commands: "Set KEY =VALUE", "Get KEY", "Enable Scan", "Enable TD", "Run Scan" (verbs and keys
// without regard to letter case). A command that takes time ("Set Wl", at the monochromator's
// speed, "Get Intensity", the integration time) completes at once through RunCommand and
// answers busy for that long through StartCommand / PollCommand; it takes effect when it
// completes. "Run Scan" replaces any earlier run, delivered or not.
//
// Faults: a fault aimed at every call (Fault::AnyCall) concerns the call it counts to, whatever
// it is, and goes before the others; a fault whose target is an operation name concerns that
// call (a failed StartCommand answers at once); a fault whose target is a command text concerns
// the command's outcome (a started command that fails answers so when it completes). Operations
// without a status text raise a Fail fault's text (error 5); a StayBusy fault on RunCommand
// answers busy without executing.
//
// The instrument must outlive its clients. Single-threaded, like the host.
class SimulatedInstrument {
  public:
    explicit SimulatedInstrument(VirtualClock& clock, const SimulatorSettings& settings = {});

    VirtualClock& Clock() { return clock_; }
    const SimulatorSettings& Settings() const { return settings_; }
    // Takes effect from now; a rate <= 0 or a negative lag or noise raises 380.
    void SetSettings(const SimulatorSettings& settings);
    FaultPlan& Faults() { return faults_; }

    // Availability: offline reports status 0 and refuses commands; initialising reports status
    // 1 and refuses commands for `seconds` from now.
    void SetOffline(bool offline) { offline_ = offline; }
    void StartInitialising(double seconds);

    int32_t Connect();                // a new client's id (1, 2, ...)
    void Disconnect(int32_t client);  // drops its lock and its started command

    // The server operations on behalf of a client.
    void ReadMessageList(int32_t client, DataBuffer& buffer);
    std::string BusyText(int32_t client);
    std::string EndOfDataText(int32_t client);
    bool SimulationActive(int32_t client);
    void ApplyInstConfig(int32_t client, DataBuffer& buffer);
    void ResetInstrument(int32_t client);
    void ReadSetupDesc(int32_t client, DataBuffer& buffer);
    void ReadCurrSetup(int32_t client, DataBuffer& buffer);
    void ReadInstInfo(int32_t client, DataBuffer& buffer);
    void ApplyCalibration(int32_t client, DataBuffer& buffer);
    bool LockState(int32_t client);
    void ReadStatus(int32_t client, int32_t& status, double& intensity, double& temperature);
    std::string LockInstrument(int32_t client, bool lock);
    void StopInstrument(int32_t client);
    std::string RunCommand(int32_t client, const std::string& command, std::string& answer);
    std::string StartCommand(int32_t client, const std::string& command);
    std::string PollCommand(int32_t client, std::string& answer);

    // Inspection, for tests and the workbench trace.
    int32_t CallCount(const std::string& operation) const;      // calls of a server operation
    int64_t TotalCalls() const { return totalCalls_; }          // calls of every server operation
    int64_t SporadicFaults() const { return sporadicFaults_; }  // met so far (faultEvery)
    // Told of every server call as it comes in, before it takes effect: its number (counting
    // from 1, as TotalCalls), the operation and, for commands, the command text. The observer
    // may raise to fail the call.
    using CallObserver =
        std::function<void(int64_t call, const std::string& operation, const std::string& command)>;
    void SetCallObserver(CallObserver observer) { callObserver_ = std::move(observer); }
    const std::vector<CommandRecord>& CommandLog() const { return log_; }
    void ClearCommandLog() { log_.clear(); }
    // Past `limit` records the log keeps only the latest (at least half the limit), so a long
    // run whose log nobody reads stays within a bound; 0, the default, keeps every record.
    void SetCommandLogLimit(size_t limit) { logLimit_ = limit; }
    int32_t LockOwner() const { return lockOwner_; }  // 0 when unlocked
    double SampleTemperature();                       // without noise, at the clock's time
    double BlockTemperature();
    std::string PropertyText(const std::string& key) const { return properties_.Text(key); }
    PropertyListPtr InstConfig() const { return config_; }  // the last configuration taken
    const std::vector<CorrectionDataPtr>& Calibrations() const { return calibrations_; }

  private:
    using Command = InstrumentCommand;

    struct Started {
        std::string text;
        Command command;
        double startTick = 0.0;
        double doneTick = 0.0;
        bool held = false;             // kept busy by a fault, also after it completed inside
        int64_t heldUntil = -1;        // -1: until StopInstrument
        std::optional<Fault> outcome;  // a Fail or Garbage fault of the command text
        bool finished = false;
        bool stopped = false;
        std::string status;
        std::string answer;
    };

    // Counts the call, brings the model up to the clock and raises a planned Raise fault; the
    // planned fault of this call, if any.
    std::optional<Fault> Enter(const char* operation);
    // Counts a call of any operation and tells the observer; the AnyCall fault of the call.
    std::optional<Fault> CountCall(const char* operation, const std::string& command);
    // Enter for commands: the operation's fault first, else the command text's.
    std::optional<Fault> EnterCommand(const char* operation, const std::string& command);
    [[noreturn]] static void FailCall(const Fault& fault);

    // A sporadic fault for the call just counted, if the settings plan one for it.
    std::optional<Fault> Sporadic();
    void StopNow(int32_t client);  // what StopInstrument does once it acts

    void CatchUp();
    void AdvanceModel(double tick);
    double CompletionTick(const Started& s) const;
    void Finish(Started& s);  // executes a started command at its completion time

    std::string Admit(int32_t client) const;  // "" when the client may command now
    std::string Execute(const Command& command, std::string& answer);
    double Duration(const Command& command) const;  // ticks a started command takes

    void Record(int32_t client, const std::string& command, const std::string& status,
                const std::string& answer, bool asynchronous);

    double Absorbance(double wavelength) const;  // as measured at the model's time
    std::string OrdinateText(double wavelength) const;
    double OrdinateValue(double wavelength) const;
    double SampleReading() const;
    double BlockReading() const;
    double Noise(uint64_t channel) const;  // in [-1, 1), a function of seed, channel and time

    void PowerOnSettings();

    VirtualClock& clock_;
    SimulatorSettings settings_;
    FaultPlan faults_;
    PropertyTable properties_;
    TemperatureController temperature_;
    SimulatedScan scan_;
    enum class RunMode { None, Scan, TimeDrive } mode_ = RunMode::None;
    struct ScanSetup {
        double start = 0, end = 0, interval = 0, speed = 0;
    } scanSetup_, driveSetup_;

    double modelTick_ = 0.0;
    double sampleStart_ = 0.0;  // tick of the last "SimFactor": a new sample went in
    bool offline_ = false;
    int64_t initialisedAt_ = 0;
    int32_t nextClient_ = 1;
    int32_t lockOwner_ = 0;
    std::map<int32_t, Started> started_;
    std::map<int32_t, double> pendingStops_;  // client -> tick a delayed stop acts at
    int32_t heldReads_ = 0;                   // scan reads in a row that delivered nothing
    int64_t scanReads_ = 0;
    int64_t sporadicFaults_ = 0;
    std::map<std::string, int32_t> calls_;
    int64_t totalCalls_ = 0;
    CallObserver callObserver_;
    std::vector<CommandRecord> log_;
    size_t logLimit_ = 0;
    PropertyListPtr config_;
    std::vector<CorrectionDataPtr> calibrations_;
};

}  // namespace zuno::workbench
