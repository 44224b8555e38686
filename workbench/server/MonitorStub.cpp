/*
 * Turns one monitor request into one call on monitor_ and its outcome into a reply. Dispatch reads
 * the arguments, makes the call and writes the results in wire order. A RuntimeError on the way
 * becomes a raised reply instead of leaving Dispatch, so a bad request does not end the
 * connection.
 */
#include "workbench/server/MonitorStub.h"

#include <iterator>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/server/MonitorWire.h"

namespace zuno::workbench {
namespace {

using namespace MonitorWire;

// Indexed by method number; the empty entry fills 0, which is no method.
constexpr const char* kNames[] = {
    "",         "CommandEnd",  "CommandsFrom", "LockOwner",  "SampleTemperature",
    "AddFault", "ClearFaults", "Settings",     "SetSettings"};
static_assert(std::size(kNames) == kLastMethod + 1);

}  // namespace

std::string MonitorStub::MethodName(uint16_t method) {
    // Numbers outside the table are spelled out, so 0 gives "method 0"; Dispatch needs this for
    // its error text.
    if (method >= 1 && method <= kLastMethod) return kNames[method];
    return "method " + std::to_string(method);
}

WireReply MonitorStub::Dispatch(const WireRequest& request) {
    WireReply reply;
    reply.call = request.call;
    WireReader args(request.args);
    WireWriter results;
    try {
        switch (request.method) {
            case kCommandEnd:
                // In each case this precedes the call, so a request with surplus arguments raises
                // before it can change anything.
                args.ExpectEnd();
                results.PutI64(static_cast<int64_t>(monitor_.CommandEnd()));
                break;
            case kCommandsFrom: {
                const int64_t asked = args.GetI64();
                args.ExpectEnd();
                // A negative start counts as 0; the cast alone would turn -1 into
                // 18446744073709551615.
                uint64_t from = asked < 0 ? 0 : static_cast<uint64_t>(asked);
                const std::vector<CommandRecord> records = monitor_.CommandsFrom(from);
                results.PutI64(static_cast<int64_t>(from));
                // The count goes ahead of the records so that the reader knows how many follow.
                results.PutU32(static_cast<uint32_t>(records.size()));
                for (const CommandRecord& r : records) Put(results, r);
                break;
            }
            case kLockOwner:
                args.ExpectEnd();
                results.PutI32(monitor_.LockOwner());
                break;
            case kSampleTemperature:
                args.ExpectEnd();
                results.PutDouble(monitor_.SampleTemperature());
                break;
            case kAddFault: {
                const Fault fault = GetFault(args);
                args.ExpectEnd();
                monitor_.AddFault(fault);
                break;
            }
            case kClearFaults:
                args.ExpectEnd();
                monitor_.ClearFaults();
                break;
            case kSettings:
                args.ExpectEnd();
                Put(results, monitor_.Settings());
                break;
            case kSetSettings: {
                const SimulatorSettings settings = GetSettings(args);
                args.ExpectEnd();
                monitor_.SetSettings(settings);
                break;
            }
            default:
                Raise(ErrorNumbers::kBadFileFormat,
                      "the monitor has no " + MethodName(request.method));
        }
        // Reached only without an error, so a raised reply carries no half-written results.
        reply.results = results.Take();
    } catch (const RuntimeError& e) {
        reply.raised = true;
        reply.number = e.Number();
        reply.text = e.Text();
    }
    return reply;
}

}  // namespace zuno::workbench
