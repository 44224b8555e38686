/*
 * Answers a monitor connection's requests by calling the InstrumentMonitor behind the stub. Table
 * pairs each wire method with a small function that calls the matching member, and Dispatch hands
 * the table the monitor and the request. Positions in the command log cross the wire as signed
 * 64-bit numbers and are converted here.
 */
#include "workbench/server/MonitorStub.h"

#include <tuple>

#include "platform/ErrorNumbers.h"
#include "workbench/server/MonitorWire.h"

namespace zuno::workbench {
namespace {

using namespace MonitorWire;
using Monitor = InstrumentMonitor;

const StubTable<Monitor>& Table() {
    // Built once, on first use, and shared by all stubs; it holds no monitor, which Dispatch
    // passes with each request.
    static const StubTable<Monitor> table(
        {
            Serve<Monitor>(kCommandEnd,
                           [](Monitor& m) { return static_cast<int64_t>(m.CommandEnd()); }),
            Serve<Monitor>(kCommandsFrom,
                           [](Monitor& m, int64_t asked) {
                               // CommandsFrom may move this on, so the reply carries its value
                               // after the call. A negative position, such as -5, reads from 0.
                               uint64_t from = asked < 0 ? 0 : static_cast<uint64_t>(asked);
                               std::vector<CommandRecord> records = m.CommandsFrom(from);
                               return std::tuple{static_cast<int64_t>(from), std::move(records)};
                           }),
            Serve<Monitor>(kLockOwner, [](Monitor& m) { return m.LockOwner(); }),
            Serve<Monitor>(kSampleTemperature, [](Monitor& m) { return m.SampleTemperature(); }),
            Serve<Monitor>(kAddFault, [](Monitor& m, const Fault& fault) { m.AddFault(fault); }),
            Serve<Monitor>(kClearFaults, [](Monitor& m) { m.ClearFaults(); }),
            Serve<Monitor>(kSettings, [](Monitor& m) { return m.Settings(); }),
            Serve<Monitor>(
                kSetSettings,
                [](Monitor& m, const SimulatorSettings& settings) { m.SetSettings(settings); }),
        },
        {ErrorNumbers::kBadFileFormat, "the monitor has no "});
    return table;
}

}  // namespace

const std::vector<ServedMethod<InstrumentMonitor>>& MonitorStub::Methods() {
    return Table().Methods();
}

std::string MonitorStub::MethodName(uint16_t method) { return Table().MethodName(method); }

WireReply MonitorStub::Dispatch(const WireRequest& request) {
    return Table().Dispatch(monitor_, request);
}

}  // namespace zuno::workbench
