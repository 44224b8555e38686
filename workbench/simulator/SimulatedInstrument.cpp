/*
 * Plays a spectrophotometer with a temperature-controlled cell holder that several clients drive
 * by text commands. Each server operation first counts its call and runs CatchUp, which carries
 * out scan points, started commands and delayed stops that have come due, in time order, up to the
 * clock's present. RunCommand executes a command at once, whereas StartCommand files it under the
 * client and PollCommand later collects the answer. Settings, scan, lock and model time are shared
 * by the clients. Times are in ticks of 0.01 s, and noise and sporadic faults derive from the
 * seed, so equal runs repeat.
 */
#include "workbench/simulator/SimulatedInstrument.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/DXConst.h"
#include "host/FieldDesc.h"
#include "host/FieldList.h"
#include "host/ProgIds.h"
#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "platform/TextCase.h"
#include "workbench/simulator/CommandLanguage.h"
#include "workbench/simulator/SampleModel.h"
#include "workbench/simulator/SimulatorMessages.h"

namespace zuno::workbench {
namespace {

namespace M = SimulatorMessages;

constexpr const char* kBusy = "Busy";
// Infinity compares later than every real tick, so absent events can take part in the minimum
// without a special case.
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kSettleTicks = 20;      // the monochromator settles 0.2 s after a move
constexpr size_t kMaxCalibrations = 64;  // older records are dropped
constexpr double kMaxAbsorbance = 5.0;   // the photometric range

// splitmix64 of a seed and a counter: draws that repeat from run to run.
uint64_t Mix(uint64_t seed, uint64_t counter) {
    // The unsigned arithmetic here wraps around at 64 bits, which the mixing relies on.
    uint64_t z = seed ^ (counter * 0xC2B2AE3D27D4EB4Full);
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

FieldDescPtr MakeDesc(const std::string& id, const std::string& name, const std::string& unit,
                      const std::string& format, const std::string& range, ValueType type) {
    auto desc = New<FieldDesc>(ProgIds::kFieldDesc);
    desc->SetID(id);
    desc->SetName(name);
    desc->SetUnit(unit);
    desc->SetFormat(format);
    desc->SetRangeText(range);
    desc->SetType(type);
    return desc;
}

// The setup description's items, in the order ReadCurrSetup writes their values.
struct SetupItem {
    const char* id;
    const char* name;
    const char* unit;
    const char* format;
    const char* range;
    ValueType type;
};
// Both the description and the values walk this table, so reordering it changes the two together.
// The type must fit the property's kind, because it decides whether ReadCurrSetup asks for a word
// or a number. The range texts repeat the limits of PropertyTable and have to be changed along
// with them.
constexpr SetupItem kSetup[] = {
    {DXConst::kSlit, "Slit", "nm", "0.0", "{0.5;1;2;4}", ValueType::Number},
    {DXConst::kWl, "Wavelength", "nm", "0.0", "[190;1100]", ValueType::Number},
    {DXConst::kIntTime, "Integration time", "s", "0.0", "[0.1;10]", ValueType::Number},
    {DXConst::kOrdinate, "Ordinate", "", "", "{T;A}", ValueType::Text},
};

struct InfoItem {
    const char* key;
    const char* name;
    const char* value;
};
constexpr InfoItem kInfo[] = {
    {DXConst::kInstType, "Type", "UV/Vis spectrophotometer"},
    {DXConst::kInstID, "ID", "UVSIM-01"},
    {DXConst::kInstSerial, "Serial number", "SN-0000417"},
    {DXConst::kInstFirmRev, "FirmRev", "1.00.00 (simulated)"},
    {DXConst::kInstName, "Name", "Simulated UV/Vis with Peltier cell holder"},
};

}  // namespace

SimulatedInstrument::SimulatedInstrument(VirtualClock& clock, const SimulatorSettings& settings)
    : clock_(clock),
      settings_(settings),
      temperature_(settings.ambient, settings.tempRate, settings.tempLag) {
    // Checks the settings and passes on the ones the members were not built with, such as the
    // overshoot and the resolution mode.
    SetSettings(settings);
    modelTick_ = static_cast<double>(clock_.Now());
    temperature_.AdvanceTo(modelTick_);
    // The sample's age counts from here, so the conversion starts with pure reactant.
    sampleStart_ = modelTick_;
    PowerOnSettings();
}

void SimulatedInstrument::SetSettings(const SimulatorSettings& settings) {
    // The negated comparisons refuse NaN as well, since comparing NaN gives false. Infinity would
    // pass a plain "> 0", hence the separate isfinite tests.
    if (!(settings.tempRate > 0) || !(settings.tempLag >= 0) || !(settings.tempNoise >= 0) ||
        !(settings.monochromatorSpeed > 0) || !(settings.ordinateNoise >= 0) ||
        !std::isfinite(settings.ambient) || !std::isfinite(settings.tempRate) ||
        !std::isfinite(settings.tempLag) || !(settings.tempOvershoot >= 0) ||
        !(settings.tempOvershoot <= 10) || !(settings.tempSettle > 0) ||
        !std::isfinite(settings.tempSettle) || settings.scanBurstPolls < 0 ||
        settings.faultEvery < 0 || !(settings.stopDelay >= 0) || !(settings.stopDelay <= 1e6)) {
        zuno::Raise(ErrorNumbers::kInvalidPropertyValue,
                    "Invalid simulator settings: the temperature rate, the settling time and the "
                    "monochromator speed must be positive; lag, noise, overshoot, burst polls, "
                    "fault rate and stop delay not negative");
    }
    const SampleModel::Truth& t = settings.sample;
    // SampleModel divides by the width, the enthalpy and the rate, so none of them may be zero.
    if (!(t.meltingPoint >= -20 && t.meltingPoint <= 150) || !(t.width > 0 && t.width <= 100) ||
        !(t.enthalpy >= 20 && t.enthalpy <= 5000) ||
        !(t.concentration > 0 && t.concentration <= 1) ||
        !(t.hyperchromicity >= 0 && t.hyperchromicity <= 10) || !std::isfinite(t.lowerSlope) ||
        !std::isfinite(t.upperSlope) || !(t.rate > 0 && t.rate <= 1e4) ||
        !(t.productBand >= 190 && t.productBand <= 1100) ||
        !(t.isosbestic >= 190 && t.isosbestic <= 1100)) {
        zuno::Raise(ErrorNumbers::kInvalidPropertyValue,
                    "Invalid simulator settings: the sample's melting point must lie in -20..150 "
                    "C, its width, enthalpy, concentration and rate be positive, its bands "
                    "within 190..1100 nm");
    }
    // The time already elapsed is simulated under the old settings before the new ones take over.
    // Both checks stand above this line so that refused settings change nothing.
    CatchUp();
    settings_ = settings;
    temperature_.SetRate(settings_.tempRate);
    temperature_.SetLag(settings_.tempLag);
    temperature_.SetOvershoot(settings_.tempOvershoot, settings_.tempSettle);
    properties_.SetStrictResolution(settings_.strictResolution);
}

void SimulatedInstrument::StartInitialising(double seconds) {
    // Negative, zero and non-finite times mean ready at once, and 2.5 s becomes 250 ticks. The cap
    // below keeps the conversion to an integer in range.
    double ticks = std::isfinite(seconds) && seconds > 0 ? std::round(seconds * 100.0) : 0.0;
    initialisedAt_ = clock_.Now() + static_cast<int64_t>(std::min(ticks, 1e15));
}

// The lock uses 0 for "nobody", so the counter must never hand out 0 as a client number.
int32_t SimulatedInstrument::Connect() { return nextClient_++; }

// Frees the client's lock and forgets its command without completing it. The scan belongs to no
// client and goes on running.
void SimulatedInstrument::Disconnect(int32_t client) {
    if (lockOwner_ == client) lockOwner_ = 0;
    started_.erase(client);
    pendingStops_.erase(client);
}

void SimulatedInstrument::PowerOnSettings() {
    properties_.Reset();
    const auto* tempSet = properties_.Find(DXConst::kTempSet);
    // Set would refuse an ambient temperature outside the set point's range; clamping turns 150
    // into 110, for example.
    double ambient = std::clamp(settings_.ambient, tempSet->min, tempSet->max);
    properties_.Set(DXConst::kTempSet, NumberText::Shortest(ambient));
    // The target is read back from the table, so the set point a client can query and the one
    // being regulated to agree.
    temperature_.SetTarget(properties_.Number(DXConst::kTempSet));
}

// ---- model time ----------------------------------------------------------------------------

void SimulatedInstrument::AdvanceModel(double tick) {
    // Model time never runs backwards; temperature and modelTick_ move together, so readings
    // always belong to modelTick_.
    if (tick <= modelTick_) return;
    temperature_.AdvanceTo(tick);
    modelTick_ = tick;
}

// The tick at which CatchUp must finish this command. A finished command gives no further event,
// and a negative heldUntil holds it with no end. Otherwise the later time counts: done at 500 but
// held until 800 gives 800.
double SimulatedInstrument::CompletionTick(const Started& s) const {
    if (s.finished) return kNever;
    if (s.held) return s.heldUntil < 0 ? kNever : std::max(s.doneTick, double(s.heldUntil));
    return s.doneTick;
}

// Replays the events between the last model time and now one by one, looking for the earliest
// again after each, because one event can create, move or cancel others. A command that starts a
// scan, for instance, makes scan points due within the same call.
void SimulatedInstrument::CatchUp() {
    double now = static_cast<double>(clock_.Now());
    while (true) {
        double scanTick = scan_.NextTime();
        double commandTick = kNever;
        Started* due = nullptr;
        for (auto& [client, s] : started_) {
            double t = CompletionTick(s);
            if (t < commandTick) {
                commandTick = t;
                due = &s;
            }
        }
        double stopTick = kNever;
        int32_t stopping = 0;
        for (const auto& [client, tick] : pendingStops_) {
            if (tick < stopTick) {
                stopTick = tick;
                stopping = client;
            }
        }
        double next = std::min({scanTick, commandTick, stopTick});
        // Also ends the loop when nothing is pending, as infinity is never at or before now.
        if (!(next <= now)) break;
        // Time moves to the event before it is carried out, so a scan point is measured at its own
        // temperature and sample age and not at those of the call that triggered it.
        AdvanceModel(next);
        // On equal ticks a stop goes first, then a scan point, then a command. A stop due at the
        // very tick a command completes therefore still stops it.
        if (stopTick <= scanTick && stopTick <= commandTick) {
            // The entry has to go, or it would stay the earliest event and the loop would not end.
            pendingStops_.erase(stopping);
            StopNow(stopping);
        } else if (scanTick <= commandTick) {
            scan_.Record(OrdinateText(scan_.NextWavelength()));
        } else {
            // This branch needs commandTick to be earlier than scanTick, so it is finite and due
            // has been set. Finish marks the command finished, which takes it out of the next
            // search.
            Finish(*due);
        }
    }
    // Covers the stretch after the last event, so callers find the model at the present.
    AdvanceModel(now);
}

// Completes a started command at model time and leaves status and answer for PollCommand. A Fail
// outcome returns before Execute, so the command has no effect on the instrument.
void SimulatedInstrument::Finish(Started& s) {
    s.finished = true;
    s.answer.clear();
    if (s.outcome && s.outcome->kind == Fault::Kind::Fail) {
        s.status = s.outcome->text;
        return;
    }
    // A setting takes hold only now, at the end of its duration. With a Garbage outcome it still
    // takes hold; just the reply is replaced.
    s.status = Execute(s.command, s.answer);
    if (s.outcome && s.outcome->kind == Fault::Kind::Garbage) {
        s.status.clear();
        s.answer = s.outcome->text;
    }
}

// ---- entry of every operation ----------------------------------------------------------------

std::optional<Fault> SimulatedInstrument::CountCall(const char* operation,
                                                    const std::string& command) {
    ++calls_[operation];
    ++totalCalls_;
    // The observer runs before CatchUp, so if it moves the clock forward, this call already sees
    // the later time.
    if (callObserver_) callObserver_(totalCalls_, operation, command);
    CatchUp();
    auto planned = faults_.CheckCall();
    // A planned fault wins, and then no sporadic one is drawn or counted for this call.
    return planned ? planned : Sporadic();
}

std::optional<Fault> SimulatedInstrument::Sporadic() {
    if (settings_.faultEvery <= 0) return std::nullopt;
    std::vector<Fault> kinds;
    if (settings_.faultErrorAnswer)
        kinds.push_back(Fault::FailWith("", M::Status(M::kLampFailure)));
    if (settings_.faultGarbage) kinds.push_back(Fault::Garbage("", "#?garbled?#"));
    if (settings_.faultFailedCall)
        kinds.push_back(Fault::Raise("", ErrorNumbers::kServerUnavailable,
                                     "The instrument server is not available"));
    if (kinds.empty()) return std::nullopt;
    // Drawn from the seed and the running call number, so the same sequence of calls meets the
    // same faults.
    const uint64_t draw = Mix(settings_.seed ^ 0x5EED5EEDull, static_cast<uint64_t>(totalCalls_));
    // Hits one call in faultEvery on average, at irregular distances; a value of 1 hits each call
    // that gets this far.
    if (draw % static_cast<uint64_t>(settings_.faultEvery) != 0) return std::nullopt;
    ++sporadicFaults_;
    // The kind comes from the upper half of the draw because the test above has already fixed the
    // lower bits. With faultEvery at 4 the draw is a multiple of 4, and taking it modulo 2 would
    // always pick the first kind.
    return kinds[(draw >> 32) % kinds.size()];
}

// Entry for operations without a command text. A Raise fault leaves as an error from here, so
// callers never see that kind; the others are returned for the operation to act out in its own
// way.
std::optional<Fault> SimulatedInstrument::Enter(const char* operation) {
    auto any = CountCall(operation, {});
    auto byOperation = faults_.Check(operation);
    auto fault = any ? any : byOperation;
    if (fault && fault->kind == Fault::Kind::Raise) zuno::Raise(fault->number, fault->text);
    return fault;
}

std::optional<Fault> SimulatedInstrument::EnterCommand(const char* operation,
                                                       const std::string& command) {
    auto any = CountCall(operation, command);
    // Both are checked so that every matching fault counts this call.
    auto byOperation = faults_.Check(operation);
    auto byCommand = faults_.Check(command);
    // The widest fault wins: one on calls in general, then one on the operation, then one on the
    // command's text.
    auto fault = any ? any : byOperation ? byOperation : byCommand;
    if (fault && fault->kind == Fault::Kind::Raise) zuno::Raise(fault->number, fault->text);
    return fault;
}

// For operations that have no status text to return, a Fail fault has to become a raised error.
void SimulatedInstrument::FailCall(const Fault& fault) {
    zuno::Raise(ErrorNumbers::kInvalidProcedureCall, fault.text);
}

int32_t SimulatedInstrument::CallCount(const std::string& operation) const {
    auto found = calls_.find(operation);
    return found == calls_.end() ? 0 : found->second;
}

// A limit of 0 keeps everything. With a limit of 1000, the record that finds 1000 entries drops
// the oldest 500 and leaves 501 after it is added.
void SimulatedInstrument::Record(int32_t client, const std::string& command,
                                 const std::string& status, const std::string& answer,
                                 bool asynchronous) {
    // Half the log goes at once, so that keeping within the bound costs little per record.
    if (logLimit_ > 0 && log_.size() >= logLimit_)
        log_.erase(log_.begin(),
                   log_.begin() + static_cast<std::ptrdiff_t>(log_.size() - logLimit_ / 2));
    log_.push_back({clock_.Now(), client, command, status, answer, asynchronous});
}

// ---- the command language --------------------------------------------------------------------

std::string SimulatedInstrument::Admit(int32_t client) const {
    // The first obstacle found is the one reported: offline hides initialising, and initialising
    // hides a lock. The lock's holder passes the last test.
    if (offline_) return M::Status(M::kOffline);
    if (clock_.Now() < initialisedAt_) return M::Status(M::kInitialising);
    if (lockOwner_ != 0 && lockOwner_ != client) return M::Status(M::kLocked);
    return {};
}

// Carries out a parsed command at modelTick_ and returns an empty status on success. RunCommand
// calls it in the present, Finish at the command's completion tick, so a started measurement is
// taken when it ends and not when it is polled.
std::string SimulatedInstrument::Execute(const Command& command, std::string& answer) {
    answer.clear();
    switch (command.verb) {
        case Command::Verb::Set: {
            std::string status = properties_.Set(command.key, command.value);
            if (!status.empty()) return status;
            // The target comes from the stored number rather than from the command's text, so it
            // follows what Set accepted.
            if (command.key == DXConst::kTempSet)
                temperature_.SetTarget(properties_.Number(DXConst::kTempSet));
            if (command.key == DXConst::kSimFactor)
                sampleStart_ = modelTick_;  // a new sample went in
            return {};
        }
        case Command::Verb::Get:
            if (command.key == DXConst::kIntensity) {
                answer = OrdinateText(properties_.Number(DXConst::kWl));
            } else if (command.key == DXConst::kTempCurr) {
                // Sample first, then block, with one decimal each, as in "37.0;37.2".
                answer = NumberText::Fixed(SampleReading(), 1) + ";" +
                         NumberText::Fixed(BlockReading(), 1);
            } else if (command.key == DXConst::kScanIntensity) {
                // Bursts: the instrument sometimes holds back what it measured for a few reads.
                const uint64_t draw =
                    Mix(settings_.seed ^ 0xB0B5ull, static_cast<uint64_t>(++scanReads_));
                // An empty answer with an empty status tells the reader that nothing has arrived
                // yet. With scanBurstPolls at 3, at most three reads in a row are held back and
                // the fourth goes through.
                if (settings_.scanBurstPolls > 0 && scan_.HasMore() &&
                    heldReads_ < settings_.scanBurstPolls && draw % 2 == 0) {
                    ++heldReads_;
                    return {};
                }
                // A read that goes through gives the next burst its full allowance again.
                heldReads_ = 0;
                if (scan_.Read(answer) == SimulatedScan::ReadResult::EndOfData) {
                    return M::Status(M::kEndOfData);
                }
            } else {
                answer = properties_.Text(command.key);
            }
            return {};
        // Checks the scan properties and takes a copy of them. Setting Scan.* afterwards has no
        // effect until the scan is enabled again.
        case Command::Verb::EnableScan: {
            ScanSetup s{properties_.Number(DXConst::kScanStart),
                        properties_.Number(DXConst::kScanEnd),
                        properties_.Number(DXConst::kScanInterval),
                        properties_.Number(DXConst::kScanSpeed)};
            // The scan runs from the high start down to the low end.
            if (!(s.start > s.end))
                return M::Status(M::kBadScan, "(Scan.Start must exceed Scan.End)");
            // The margin lets an interval equal to the whole range pass despite rounding, such as
            // 100 for a scan from 500 to 400.
            if (s.interval > s.start - s.end + 1e-9) {
                return M::Status(M::kBadScan, "(Scan.Interval exceeds the range)");
            }
            if (SimulatedScan::ScanPointCount(s.start, s.end, s.interval) >
                SimulatedScan::kMaxPoints) {
                return M::Status(M::kBadScan, "(too many points)");
            }
            // Stored only after all checks, so a refused setup leaves the previously enabled run
            // in place.
            scanSetup_ = s;
            mode_ = RunMode::Scan;
            return {};
        }
        case Command::Verb::EnableTD: {
            ScanSetup s{properties_.Number(DXConst::kTDStart), properties_.Number(DXConst::kTDEnd),
                        properties_.Number(DXConst::kTDInterval), 0.0};
            // Time runs upwards, so here the end must exceed the start, the reverse of a
            // wavelength scan.
            if (!(s.end > s.start))
                return M::Status(M::kBadTimeDrive, "(TD.End must exceed TD.Start)");
            if (s.interval > s.end - s.start + 1e-9) {
                return M::Status(M::kBadTimeDrive, "(TD.Interval exceeds the range)");
            }
            if (SimulatedScan::TimeDrivePointCount(s.start, s.end, s.interval) >
                SimulatedScan::kMaxPoints) {
                return M::Status(M::kBadTimeDrive, "(too many points)");
            }
            driveSetup_ = s;
            mode_ = RunMode::TimeDrive;
            return {};
        }
        case Command::Verb::RunScan:
            // The mode stays as it is after a start, so the same setup can run again without
            // another enable. A time drive takes its limits from the copy but its wavelength from
            // the current setting.
            if (mode_ == RunMode::Scan) {
                scan_.StartScan(modelTick_, scanSetup_.start, scanSetup_.end, scanSetup_.interval,
                                scanSetup_.speed);
            } else if (mode_ == RunMode::TimeDrive) {
                scan_.StartTimeDrive(modelTick_, driveSetup_.start, driveSetup_.end,
                                     driveSetup_.interval, properties_.Number(DXConst::kWl));
            } else {
                return M::Status(M::kNoScan);
            }
            return {};
    }
    return M::Status(M::kUnknownCommand);
}

// Ticks a started command takes before it completes. A result of 0 completes it at the next
// CatchUp; RunCommand does not ask for a duration at all.
double SimulatedInstrument::Duration(const Command& command) const {
    if (command.verb == Command::Verb::Set && command.key == DXConst::kWl) {
        double from = properties_.Number(DXConst::kWl);
        double to = NumberText::Whole(command.value).value_or(from);
        // The speed is in nm per minute and a minute has 6000 ticks. From 500 to 400 nm at 6000
        // nm/min takes 100 ticks plus 20 for settling. A text that is no number counts as no
        // movement.
        return std::fabs(to - from) / settings_.monochromatorSpeed * 6000.0 + kSettleTicks;
    }
    if (command.verb == Command::Verb::Get && command.key == DXConst::kIntensity) {
        return properties_.Number(DXConst::kIntTime) * 100.0;
    }
    return 0.0;
}

// ---- what the instrument measures ----------------------------------------------------------

double SimulatedInstrument::Noise(uint64_t channel) const {
    // Of seed, time and channel: the same run gives the same readings.
    auto tick = static_cast<uint64_t>(static_cast<int64_t>(std::floor(modelTick_)));
    uint64_t z = Mix(settings_.seed ^ (tick * 0x9E3779B97F4A7C15ull), channel);
    // The upper 53 bits scaled by 2^-52 lie in [0; 2), so the result lies in [-1; 1). Two readings
    // of one channel within the same tick get the same noise.
    return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0;
}

double SimulatedInstrument::SampleReading() const {
    // Channels 1 and 2 belong to the temperatures. Absorbance numbers its channels from 1000
    // upwards, so the noises do not coincide.
    return temperature_.Sample() + settings_.tempNoise * Noise(1);
}

double SimulatedInstrument::BlockReading() const {
    return temperature_.Block() + 0.5 * settings_.tempNoise * Noise(2);
}

double SimulatedInstrument::Absorbance(double wavelength) const {
    // 6000 ticks make a minute, the unit SampleModel expects for the sample's age.
    double minutes = (modelTick_ - sampleStart_) / 6000.0;
    const double factor = properties_.Number(DXConst::kSimFactor);
    // The factor enters twice: inside, it shifts the melting point of a duplex; outside, it scales
    // the result. At factor 0 the sample contributes nothing and only baseline and noise remain.
    double a = factor * SampleModel::Absorbance(settings_.sample, factor, wavelength, minutes,
                                                temperature_.Sample());
    // Without the correction the instrument's own baseline shows; with it the stored baseline
    // (the instrument's own, from its last calibration) is taken off again.
    if (properties_.Choice(DXConst::kBaseCorr) == DXConst::kOff)
        a += SampleModel::Baseline(wavelength);
    // Noise falls with the square root of the integration time, so measuring four times as long
    // halves it. The lower bound keeps the divisor away from zero.
    double intTime = std::max(properties_.Number(DXConst::kIntTime), 0.1);
    // One noise channel for each 0.01 nm, so neighbouring scan points vary independently; 500 nm
    // uses channel 51000.
    auto channel = static_cast<uint64_t>(1000 + std::llround(wavelength * 100.0));
    a += settings_.ordinateNoise / std::sqrt(intTime) * Noise(channel);
    // Clamping cannot bring NaN into the range, so it has to be caught first.
    if (!std::isfinite(a)) return 0.0;
    return std::clamp(a, 0.0, kMaxAbsorbance);
}

double SimulatedInstrument::OrdinateValue(double wavelength) const {
    double a = Absorbance(wavelength);
    // Absorbance 0 reads as 100 %, 1 as 10 %, and the upper limit of 5 as 0.001 %.
    return properties_.Choice(DXConst::kOrdinate) == DXConst::kOrdinateT
               ? 100.0 * std::pow(10.0, -a)
               : a;
}

std::string SimulatedInstrument::OrdinateText(double wavelength) const {
    bool transmission = properties_.Choice(DXConst::kOrdinate) == DXConst::kOrdinateT;
    // Four decimals still show the smallest transmission, 0.001 %, as "0.0010".
    return NumberText::Fixed(OrdinateValue(wavelength), transmission ? 4 : 5);
}

// Gives the model's exact temperature without the noise of SampleReading. It brings the model up
// to date but does not count as a call, so it neither triggers nor uses up a fault.
double SimulatedInstrument::SampleTemperature() {
    CatchUp();
    return temperature_.Sample();
}

double SimulatedInstrument::BlockTemperature() {
    CatchUp();
    return temperature_.Block();
}

// ---- server operations -----------------------------------------------------------------------

void SimulatedInstrument::ReadMessageList(int32_t, DataBuffer& buffer) {
    auto fault = Enter("ReadMessageList");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    if (fault && fault->kind == Fault::Kind::Garbage) {
        buffer.WriteText(fault->text);
        return;
    }
    const auto& all = M::All();
    // The count goes first, then four values for each message in a fixed order; a reader has to
    // take them in the same order.
    buffer.WriteCount(static_cast<int32_t>(all.size()));
    for (const auto& m : all) {
        buffer.WriteText(M::kSection);
        buffer.WriteText(m.id);
        buffer.WriteText(m.text);
        buffer.WriteLong(0);
    }
}

std::string SimulatedInstrument::BusyText(int32_t) {
    auto fault = Enter("BusyText");
    if (fault && fault->kind != Fault::Kind::StayBusy) return fault->text;
    // The same constant that PollCommand answers with, so a client can recognise a waiting command
    // by comparing texts.
    return kBusy;
}

std::string SimulatedInstrument::EndOfDataText(int32_t) {
    auto fault = Enter("EndOfDataText");
    if (fault && fault->kind != Fault::Kind::StayBusy) return fault->text;
    // Built like the status that reading past the last scan point returns, so the two texts match.
    return M::Status(M::kEndOfData);
}

bool SimulatedInstrument::SimulationActive(int32_t) {
    auto fault = Enter("SimulationActive");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    return settings_.simulation;
}

void SimulatedInstrument::ApplyInstConfig(int32_t, DataBuffer& buffer) {
    auto fault = Enter("ApplyInstConfig");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    // Neither the buffer nor the stored configuration is touched in this case.
    if (fault && fault->kind == Fault::Kind::Garbage) return;
    // Read from where the caller left the buffer: the host appends the configuration after the
    // message list it has just read.
    auto list = New<PropertyList>(ProgIds::kPropertyList);
    list->LoadFrom(buffer, 0);
    // Assigned after loading, so an error raised while reading the buffer keeps the previous
    // configuration.
    config_ = list;
}

void SimulatedInstrument::ResetInstrument(int32_t client) {
    auto fault = Enter("ResetInstrument");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    // A reset changes state that all clients share, so it is refused while another client holds
    // the lock.
    if (lockOwner_ != 0 && lockOwner_ != client) {
        zuno::Raise(ErrorNumbers::kInvalidProcedureCall, M::kLocked.text);
    }
    PowerOnSettings();
    // Drops a running scan together with points that nobody has read yet.
    scan_ = SimulatedScan();
    mode_ = RunMode::None;
    for (auto& [c, s] : started_) {
        // Commands still running or held end as stopped, which their clients learn at the next
        // poll. An answer that was ready and not held stays available.
        if (!s.finished || s.held) {
            s.finished = true;
            s.held = false;
            s.stopped = true;
            s.status = M::Status(M::kStopped);
            s.answer.clear();
        }
    }
    sampleStart_ = modelTick_;
}

void SimulatedInstrument::ReadSetupDesc(int32_t, DataBuffer& buffer) {
    auto fault = Enter("ReadSetupDesc");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    if (fault && fault->kind == Fault::Kind::Garbage) {
        buffer.WriteText(fault->text);
        return;
    }
    auto list = New<FieldList>(ProgIds::kFieldList);
    for (const auto& item : kSetup) {
        list->Add(MakeDesc(item.id, item.name, item.unit, item.format, item.range, item.type));
    }
    list->SaveTo(buffer, 0);
}

void SimulatedInstrument::ReadCurrSetup(int32_t, DataBuffer& buffer) {
    auto fault = Enter("ReadCurrSetup");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    if (fault && fault->kind == Fault::Kind::Garbage) {
        buffer.WriteText(fault->text);
        return;
    }
    for (const auto& item : kSetup) {
        // Choice gives an empty text for a number property, and Number gives 0 for a word
        // property, so the type must select the matching reader.
        if (item.type == ValueType::Text) {
            buffer.WriteValue(Variant(properties_.Choice(item.id)));
        } else {
            buffer.WriteValue(Variant(properties_.Number(item.id)));
        }
    }
}

void SimulatedInstrument::ReadInstInfo(int32_t, DataBuffer& buffer) {
    auto fault = Enter("ReadInstInfo");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    if (fault && fault->kind == Fault::Kind::Garbage) {
        buffer.WriteText(fault->text);
        return;
    }
    auto list = New<PropertyList>(ProgIds::kPropertyList);
    for (const auto& item : kInfo) {
        list->AddField(MakeDesc(item.key, item.name, "", "", "", ValueType::Text),
                       Variant(item.value));
    }
    list->SaveTo(buffer, 0);
}

void SimulatedInstrument::ApplyCalibration(int32_t, DataBuffer& buffer) {
    auto fault = Enter("ApplyCalibration");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    if (fault && fault->kind == Fault::Kind::Garbage) return;
    auto record = New<CorrectionData>(ProgIds::kCorrectionData);
    record->LoadFrom(buffer, 0);
    // The oldest record sits at the front and makes room, which keeps the list at 64 entries.
    if (calibrations_.size() >= kMaxCalibrations) calibrations_.erase(calibrations_.begin());
    calibrations_.push_back(record);
}

bool SimulatedInstrument::LockState(int32_t) {
    auto fault = Enter("LockState");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    // True for a lock held by anybody, the caller included.
    return lockOwner_ != 0;
}

void SimulatedInstrument::ReadStatus(int32_t, int32_t& status, double& intensity,
                                     double& temperature) {
    auto fault = Enter("ReadStatus");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    // 0 stands for offline, 1 for initialising and 2 for ready. The two readings below are filled
    // in whichever state is reported.
    if (offline_) {
        status = 0;
    } else if (clock_.Now() < initialisedAt_) {
        status = 1;
    } else {
        status = 2;
    }
    intensity = OrdinateValue(properties_.Number(DXConst::kWl));
    temperature = SampleReading();
}

std::string SimulatedInstrument::LockInstrument(int32_t client, bool lock) {
    auto fault = Enter("LockInstrument");
    if (fault && fault->kind != Fault::Kind::StayBusy) return fault->text;
    if (!lock) {
        // Unlocking without holding the lock changes nothing and still reports success.
        if (lockOwner_ == client) lockOwner_ = 0;
        return {};
    }
    if (offline_) return M::Status(M::kOffline);
    if (lockOwner_ != 0 && lockOwner_ != client) return M::Status(M::kLocked);
    // Locking again as the holder succeeds but does not nest: a single unlock frees the
    // instrument.
    lockOwner_ = client;
    return {};
}

void SimulatedInstrument::StopInstrument(int32_t client) {
    auto fault = Enter("StopInstrument");
    if (fault && fault->kind == Fault::Kind::Fail) FailCall(*fault);
    if (settings_.ignoreStop) return;
    // A delayed stop waits in pendingStops_ until CatchUp reaches its tick; 0.5 s makes 50 ticks.
    // It acts on whatever the client is running by then, even a command started after the request.
    if (settings_.stopDelay > 0) {
        // The first request counts: asking again does not put the stop off.
        pendingStops_.emplace(client, modelTick_ + std::round(settings_.stopDelay * 100.0));
        return;
    }
    StopNow(client);
}

// Ends the scan and the client's command at modelTick_, called either directly or from CatchUp
// when a delay has passed. A command that finished inside but whose answer is held back is still
// turned into a stopped one.
void SimulatedInstrument::StopNow(int32_t client) {
    // Another client's stop does not end the lock holder's scan.
    if (lockOwner_ == 0 || lockOwner_ == client) scan_.Stop();
    auto found = started_.find(client);
    if (found == started_.end()) return;
    Started& s = found->second;
    if (s.finished && !s.held) return;  // its answer is ready; the stop comes too late
    // The monochromator stops where it is; a hung one (a fault) has not moved.
    if (!s.finished && !s.held && s.command.verb == Command::Verb::Set &&
        s.command.key == DXConst::kWl && s.doneTick > s.startTick) {
        double from = properties_.Number(DXConst::kWl);
        double to = NumberText::Whole(s.command.value).value_or(from);
        // The position is interpolated over the whole duration, settling included: halfway through
        // a move from 500 to 400 nm gives 450.00. The condition above rules out a duration of
        // zero, which would divide by zero here.
        double part = std::clamp((modelTick_ - s.startTick) / (s.doneTick - s.startTick), 0.0, 1.0);
        properties_.Set(DXConst::kWl, NumberText::Fixed(from + (to - from) * part, 2));
    }
    s.finished = true;
    s.held = false;
    // Keeps a later StayBusy fault in PollCommand from holding the stopped answer back again.
    s.stopped = true;
    s.status = M::Status(M::kStopped);
    s.answer.clear();
}

std::string SimulatedInstrument::RunCommand(int32_t client, const std::string& command,
                                            std::string& answer) {
    // Cleared before anything can fail, so the caller never takes an old answer for this
    // command's.
    answer.clear();
    auto fault = EnterCommand("RunCommand", command);
    std::string status;
    if (fault && fault->kind == Fault::Kind::Fail) {
        status = fault->text;
    } else if (fault && fault->kind == Fault::Kind::StayBusy) {
        status = kBusy;  // a busy instrument refuses the command
    } else {
        Command parsed;
        status = Admit(client);
        // Each stage runs only while the status is empty, so the first refusal is reported and a
        // refused command has no effect.
        if (status.empty()) status = CommandLanguage::Parse(command, properties_, parsed);
        if (status.empty()) status = Execute(parsed, answer);
        // The command has already been carried out if it was admitted; the broken text then hides
        // its result, and even a refusal looks like success.
        if (fault && fault->kind == Fault::Kind::Garbage) {
            status.clear();
            answer = fault->text;
        }
    }
    // Refused and faulty commands are logged too. A Raise fault has left through EnterCommand
    // before this point and leaves no record.
    Record(client, command, status, answer, false);
    return status;
}

// Checks and files a command, then returns without waiting; an empty status means it was accepted.
// It does not use EnterCommand because a fault on the command's text belongs to the completion,
// not to the start, except for Raise.
std::string SimulatedInstrument::StartCommand(int32_t client, const std::string& command) {
    auto any = CountCall("StartCommand", command);
    // A fault aimed at this call acts as one aimed at the operation.
    auto byOperation = faults_.Check("StartCommand");
    auto byCommand = faults_.Check(command);
    if (any) byOperation = any;
    if (byOperation && byOperation->kind == Fault::Kind::Raise) {
        zuno::Raise(byOperation->number, byOperation->text);
    }
    if (!byOperation && byCommand && byCommand->kind == Fault::Kind::Raise) {
        zuno::Raise(byCommand->number, byCommand->text);
    }
    auto reject = [&](const std::string& status) {
        Record(client, command, status, {}, true);
        return status;
    };
    // There is no answer to spoil at this point, so a Garbage text is returned in place of the
    // status.
    if (byOperation &&
        (byOperation->kind == Fault::Kind::Fail || byOperation->kind == Fault::Kind::Garbage)) {
        return reject(byOperation->text);
    }

    Command parsed;
    std::string status = Admit(client);
    if (status.empty()) status = CommandLanguage::Parse(command, properties_, parsed);
    if (!status.empty()) return reject(status);
    auto running = started_.find(client);
    // Only an unfinished command blocks a new one. A finished command whose answer was never
    // polled is replaced below.
    if (running != started_.end() && !running->second.finished) {
        return reject(M::Status(M::kInProgress, "'" + running->second.text + "'"));
    }

    Started s;
    s.text = command;
    s.command = parsed;
    s.startTick = modelTick_;
    // CountCall has brought modelTick_ up to the clock, so the duration counts from the present.
    s.doneTick = modelTick_ + Duration(parsed);
    const auto& busy = byOperation ? byOperation : byCommand;
    if (busy && busy->kind == Fault::Kind::StayBusy) {
        // Holding postpones completion itself, so until then a held setting does not take effect.
        s.held = true;
        s.heldUntil = busy->until;
    } else if (byCommand) {
        // Kept with the command for Finish, which acts the fault out when the duration is over.
        s.outcome = byCommand;
    }
    started_[client] = s;
    return {};
}

// Answers "Busy" until the client's command has finished and no hold is left, then delivers status
// and answer once and forgets the command.
std::string SimulatedInstrument::PollCommand(int32_t client, std::string& answer) {
    auto fault = Enter("PollCommand");
    auto found = started_.find(client);
    if (fault && fault->kind != Fault::Kind::StayBusy) {
        // The command ends with the broken answer; it has no further effect.
        std::string text = found != started_.end() ? found->second.text : std::string();
        if (found != started_.end()) started_.erase(found);
        std::string status;
        if (fault->kind == Fault::Kind::Garbage) {
            answer = fault->text;
        } else {
            status = fault->text;
        }
        Record(client, text, status, answer, true);
        return status;
    }
    // Of the faults that reach this point, StayBusy is the only kind left.
    if (fault) {
        if (found == started_.end()) {
            // With no command to hold, the fault itself keeps the client waiting: a negative time
            // has no end, otherwise the wait lasts until that tick.
            if (fault->until < 0 || clock_.Now() < fault->until) return kBusy;
        } else if (!found->second.stopped) {
            // Holds the answer even of a command that has completed inside.
            found->second.held = true;
            found->second.heldUntil = fault->until;
        }
    }
    if (found == started_.end()) return {};  // nothing started: nothing to wait for
    Started& s = found->second;
    // Checked apart from finished, because a hold set by a poll can fall on a command that has
    // already completed inside.
    bool holding = s.held && (s.heldUntil < 0 || clock_.Now() < s.heldUntil);
    if (!s.finished || holding) return kBusy;
    answer = s.answer;
    // Since s refers into started_, answer and status are copied and the record written before the
    // entry is erased.
    std::string status = s.status;
    Record(client, s.text, status, answer, true);
    started_.erase(found);
    return status;
}

}  // namespace zuno::workbench
