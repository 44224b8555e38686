/*
 * Turns each monitor call into a request over one channel, which Call opens on first use and later
 * calls share. The log readers ask LogReachable first and give an empty result when no server
 * answers; the other members go straight to Call and let its errors through.
 */
#include "workbench/server/MonitorProxy.h"

#include <tuple>

#include "platform/Error.h"
#include "platform/wire/RemoteMethod.h"
#include "workbench/server/MonitorWire.h"

namespace zuno::workbench {

using namespace MonitorWire;

template <class Method, class... Args>
auto MonitorProxy::Call(const Method& method, const Args&... arguments) {
    if (!channel_) channel_ = RemoteClass::Connect(server_, kClass);
    return Invoke(*channel_, method, arguments...);
}

// A channel once set is not replaced, even when dead. Before there is one, this only asks whether
// a server answers and leaves connecting to Call.
bool MonitorProxy::LogReachable() {
    if (channel_) return !channel_->Dead();
    return RemoteClass::Answers(server_);
}

uint64_t MonitorProxy::CommandEnd() {
    if (!LogReachable()) return 0;
    const int64_t end = Call(kCommandEnd);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

std::vector<CommandRecord> MonitorProxy::CommandsFrom(uint64_t& from) {
    if (!LogReachable()) return {};
    int64_t end = 0;
    std::vector<CommandRecord> records;
    try {
        std::tie(end, records) = Call(kCommandsFrom, static_cast<int64_t>(from));
    } catch (const RuntimeError&) {
        // The server went while we asked (its loss is reported where it is noticed).
        if (channel_ && channel_->Dead()) return {};
        throw;
    }
    // Moved only on success, so after a failed read the caller asks again from the same place.
    from = end < 0 ? 0 : static_cast<uint64_t>(end);
    return records;
}

int32_t MonitorProxy::LockOwner() { return Call(kLockOwner); }

double MonitorProxy::SampleTemperature() { return Call(kSampleTemperature); }

void MonitorProxy::AddFault(const Fault& fault) { Call(kAddFault, fault); }

void MonitorProxy::ClearFaults() { Call(kClearFaults); }

SimulatorSettings MonitorProxy::Settings() { return Call(kSettings); }

void MonitorProxy::SetSettings(const SimulatorSettings& settings) { Call(kSetSettings, settings); }

}  // namespace zuno::workbench
