#include "host/wire/ServerProxy.h"

#include <tuple>

#include "host/wire/DataBufferWire.h"
#include "host/wire/ServerWire.h"
#include "platform/wire/RemoteClass.h"
#include "platform/wire/RemoteMethod.h"

namespace zuno {
namespace {

using namespace ServerWire;

// A buffer's call: the buffer goes along, and what the server did with it happens to it here
// as well, also when the call raised there. A call refused before the server made its copy of
// the buffer (a state it cannot take) brings no journal, and the buffer stays as it was.
void BufferCall(RemoteChannel& channel, const BufferMethod& method, DataBuffer& buffer) {
    WireWriter args;
    DataBufferWire::PutState(args, buffer);
    const WireReply reply = channel.Call(method.number, args.Take());
    if (reply.raised && reply.results.empty()) Raise(reply.number, reply.text);
    WireReader in(reply.results);
    DataBufferWire::ApplyJournal(in, buffer);
    if (reply.raised) Raise(reply.number, reply.text);
    in.ExpectEnd();
}

const bool registered = [] {
    RemoteClass::RegisterInterface(Server::kIID.name, [](RemoteChannelPtr channel) {
        return UnknownPtr(std::make_shared<ServerProxy>(std::move(channel)));
    });
    return true;
}();

}  // namespace

ServerProxy::ServerProxy(RemoteChannelPtr channel) : channel_(std::move(channel)) {
    (void)registered;
    if (!channel_) Raise(ErrorNumbers::kObjectNotSet, "ServerProxy: no channel");
}

ServerProxy::~ServerProxy() = default;

void ServerProxy::ReadMessageList(DataBuffer& buffer) {
    BufferCall(*channel_, kReadMessageList, buffer);
}
std::string ServerProxy::BusyText() { return Invoke(*channel_, kBusyText); }
std::string ServerProxy::EndOfDataText() { return Invoke(*channel_, kEndOfDataText); }
bool ServerProxy::SimulationActive() { return Invoke(*channel_, kSimulationActive); }
void ServerProxy::ApplyInstConfig(DataBuffer& buffer) {
    BufferCall(*channel_, kApplyInstConfig, buffer);
}
void ServerProxy::ResetInstrument() { Invoke(*channel_, kResetInstrument); }
void ServerProxy::ReadSetupDesc(DataBuffer& buffer) {
    BufferCall(*channel_, kReadSetupDesc, buffer);
}
void ServerProxy::ReadCurrSetup(DataBuffer& buffer) {
    BufferCall(*channel_, kReadCurrSetup, buffer);
}
void ServerProxy::ReadInstInfo(DataBuffer& buffer) { BufferCall(*channel_, kReadInstInfo, buffer); }
void ServerProxy::ApplyCalibration(DataBuffer& buffer) {
    BufferCall(*channel_, kApplyCalibration, buffer);
}
bool ServerProxy::LockState() { return Invoke(*channel_, kLockState); }

void ServerProxy::ReadStatus(int32_t& status, double& intensity, double& temperature) {
    std::tie(status, intensity, temperature) = Invoke(*channel_, kReadStatus);
}

std::string ServerProxy::LockInstrument(bool lock) {
    return Invoke(*channel_, kLockInstrument, lock);
}

void ServerProxy::StopInstrument() { Invoke(*channel_, kStopInstrument); }

// A command's answer comes back even when its status is a failure.
std::string ServerProxy::RunCommand(const std::string& command, std::string& answer) {
    std::string status;
    std::tie(status, answer) = Invoke(*channel_, kRunCommand, command, answer);
    return status;
}

std::string ServerProxy::StartCommand(const std::string& command) {
    return Invoke(*channel_, kStartCommand, command);
}

std::string ServerProxy::PollCommand(std::string& answer) {
    std::string status;
    std::tie(status, answer) = Invoke(*channel_, kPollCommand, answer);
    return status;
}

}  // namespace zuno
