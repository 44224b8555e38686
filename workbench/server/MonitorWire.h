#pragma once

#include <cstdint>

#include "platform/wire/WireProtocol.h"
#include "workbench/simulator/FaultPlan.h"
#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// The instrument monitor on the wire: a connection greeted for kClass watches the instrument
// server's one simulated instrument (its command log, lock, temperature, faults and settings)
// without becoming a client of it. Requests and replies are framed as every call is; these are
// the method numbers and the encodings of their values. Decoding raises 321 for a malformed
// value.
namespace MonitorWire {

inline constexpr const char* kClass = "ZUNO.InstrumentMonitor";
inline constexpr const char* kInterface = "ZUNO.InstrumentMonitor.1";

enum Method : uint16_t {
    kCommandEnd = 1,         // -> i64 position
    kCommandsFrom = 2,       // i64 from -> i64 end, u32 count, records
    kLockOwner = 3,          // -> i32
    kSampleTemperature = 4,  // -> double
    kAddFault = 5,           // fault ->
    kClearFaults = 6,        // ->
    kSettings = 7,           // -> settings
    kSetSettings = 8,        // settings ->
    kLastMethod = kSetSettings
};

void Put(WireWriter& out, const CommandRecord& record);
CommandRecord GetRecord(WireReader& in);
void Put(WireWriter& out, const Fault& fault);
Fault GetFault(WireReader& in);
void Put(WireWriter& out, const SimulatorSettings& settings);
SimulatorSettings GetSettings(WireReader& in);

}  // namespace MonitorWire
}  // namespace zuno::workbench
