#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/wire/RemoteMethod.h"
#include "workbench/simulator/FaultPlan.h"
#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// The members of the monitor's values in their order on the wire (WireCodec::Fields).
template <class Self, class Field>
requires std::is_same_v<std::remove_const_t<Self>, CommandRecord>
void WireFields(Self& r, Field&& field) {
    WireCodec::Each(field, r.tick, r.client, r.command, r.status, r.answer, r.asynchronous);
}

template <class Self, class Field>
requires std::is_same_v<std::remove_const_t<Self>, Fault>
void WireFields(Self& f, Field&& field) {
    WireCodec::Each(field, f.target, f.prefix, f.anyCall);
    field(f.kind, Fault::Kind::StayBusy, "fault kind");
    WireCodec::Each(field, f.text, f.number, f.until, f.first, f.times);
}

// The settings in the order of SimulatorSettingList.
void WireFields(const SimulatorSettings& s, WireCodec::FieldWriter&& field);
void WireFields(SimulatorSettings& s, WireCodec::FieldReader&& field);

// The instrument monitor on the wire: a connection greeted for kClass watches the instrument
// server's one simulated instrument (its command log, lock, temperature, faults and settings)
// without becoming a client of it. Requests and replies are framed as every call is; these are
// its methods and the encodings of their values. Decoding raises 321 for a malformed value.
namespace MonitorWire {

using namespace WireCodec;

inline constexpr const char* kClass = "ZUNO.InstrumentMonitor";
inline constexpr const char* kInterface = "ZUNO.InstrumentMonitor.1";

struct Command : Fields<CommandRecord> {
    static constexpr std::string_view kKind = "the commands";
};
struct FaultValue : Fields<Fault> {
    static constexpr std::string_view kKind = "fault";
};
struct Settings : Fields<SimulatorSettings> {
    static constexpr std::string_view kKind = "settings";
};

inline constexpr RemoteMethod<None, Of<I64>> kCommandEnd{
    1, "CommandEnd", {}, {{"position after the last command logged"}}};
inline constexpr RemoteMethod<Of<I64>, Of<I64, List<Command>>> kCommandsFrom{
    2, "CommandsFrom", {{"position"}}, {{"position after the last", ""}}};
inline constexpr RemoteMethod<None, Of<I32>> kLockOwner{
    3, "LockOwner", {}, {{"client holding the lock, 0 when unlocked"}}};
inline constexpr RemoteMethod<None, Of<Double>> kSampleTemperature{
    4, "SampleTemperature", {}, {{"°C, without noise, at the server's time"}}};
inline constexpr RemoteMethod<Of<FaultValue>, None> kAddFault{5, "AddFault", {}, {}};
inline constexpr RemoteMethod<None, None> kClearFaults{6, "ClearFaults", {}, {}};
inline constexpr RemoteMethod<None, Of<Settings>> kSettings{7, "Settings", {}, {}};
inline constexpr RemoteMethod<Of<Settings>, None> kSetSettings{8, "SetSettings", {}, {}};

// The settings on the wire, one row per value in order: its kind and the setting it carries
// ("double", "temp-rate"; "Boolean", "fault-kinds error").
std::vector<std::pair<std::string, std::string>> SettingsLayout();

}  // namespace MonitorWire
}  // namespace zuno::workbench
