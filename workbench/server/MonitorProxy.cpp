#include "workbench/server/MonitorProxy.h"

#include "platform/Error.h"
#include "workbench/server/MonitorWire.h"

namespace zuno::workbench {

using namespace MonitorWire;

std::string MonitorProxy::Call(uint16_t method, WireWriter args) {
    if (!channel_) channel_ = RemoteClass::Connect(server_, kClass);
    const WireReply reply = channel_->Call(method, args.Take());
    if (reply.raised) Raise(reply.number, reply.text);
    return reply.results;
}

bool MonitorProxy::LogReachable() {
    if (channel_) return !channel_->Dead();
    return RemoteClass::Answers(server_);
}

uint64_t MonitorProxy::CommandEnd() {
    if (!LogReachable()) return 0;
    const std::string results = Call(kCommandEnd);
    WireReader in(results);
    const int64_t end = in.GetI64();
    in.ExpectEnd();
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

std::vector<CommandRecord> MonitorProxy::CommandsFrom(uint64_t& from) {
    std::vector<CommandRecord> records;
    if (!LogReachable()) return records;
    WireWriter args;
    args.PutI64(static_cast<int64_t>(from));
    std::string results;
    try {
        results = Call(kCommandsFrom, std::move(args));
    } catch (const RuntimeError&) {
        // The server went while we asked (its loss is reported where it is noticed).
        if (channel_ && channel_->Dead()) return records;
        throw;
    }
    WireReader in(results);
    const int64_t end = in.GetI64();
    const uint32_t count = in.GetU32();
    for (uint32_t i = 0; i < count; ++i) records.push_back(GetRecord(in));
    in.ExpectEnd();
    from = end < 0 ? 0 : static_cast<uint64_t>(end);
    return records;
}

int32_t MonitorProxy::LockOwner() {
    const std::string results = Call(kLockOwner);
    WireReader in(results);
    const int32_t owner = in.GetI32();
    in.ExpectEnd();
    return owner;
}

double MonitorProxy::SampleTemperature() {
    const std::string results = Call(kSampleTemperature);
    WireReader in(results);
    const double temperature = in.GetDouble();
    in.ExpectEnd();
    return temperature;
}

void MonitorProxy::AddFault(const Fault& fault) {
    WireWriter args;
    Put(args, fault);
    Call(kAddFault, std::move(args));
}

void MonitorProxy::ClearFaults() { Call(kClearFaults); }

SimulatorSettings MonitorProxy::Settings() {
    const std::string results = Call(kSettings);
    WireReader in(results);
    SimulatorSettings settings = GetSettings(in);
    in.ExpectEnd();
    return settings;
}

void MonitorProxy::SetSettings(const SimulatorSettings& settings) {
    WireWriter args;
    Put(args, settings);
    Call(kSetSettings, std::move(args));
}

}  // namespace zuno::workbench
