#include "host/wire/ServerProxy.h"

#include "host/wire/DataBufferWire.h"
#include "host/wire/ServerWire.h"
#include "platform/wire/RemoteClass.h"

namespace zuno {
namespace {

using namespace ServerWire;

// One call: the reply's results, after the server's error (if it raised) has been raised here.
struct Answer {
    explicit Answer(WireReply r) : reply(std::move(r)), in(reply.results) {}
    Answer(const Answer&) = delete;  // `in` reads `reply` in place
    WireReply reply;
    WireReader in;
    void RaiseIfRaised() const {
        if (reply.raised) Raise(reply.number, reply.text);
    }
};

Answer Call(RemoteChannel& channel, Method method, WireWriter args = {}) {
    return Answer(channel.Call(method, args.Take()));
}

// A buffer's call: the buffer goes along, and what the server did with it happens to it here
// as well, also when the call raised there.
void BufferCall(RemoteChannel& channel, Method method, DataBuffer& buffer) {
    WireWriter args;
    DataBufferWire::PutState(args, buffer);
    Answer a = Call(channel, method, std::move(args));
    DataBufferWire::ApplyJournal(a.in, buffer);
    a.RaiseIfRaised();
}

std::string TextCall(RemoteChannel& channel, Method method, WireWriter args = {}) {
    Answer a = Call(channel, method, std::move(args));
    a.RaiseIfRaised();
    return a.in.GetText();
}

bool BoolCall(RemoteChannel& channel, Method method) {
    Answer a = Call(channel, method);
    a.RaiseIfRaised();
    return a.in.GetBool();
}

void VoidCall(RemoteChannel& channel, Method method) { Call(channel, method).RaiseIfRaised(); }

// A command's status and its answer, which the server hands back even when the status is a
// failure.
std::string CommandCall(RemoteChannel& channel, Method method, const std::string* command,
                        std::string& answer) {
    WireWriter args;
    if (command) args.PutText(*command);
    args.PutText(answer);
    Answer a = Call(channel, method, std::move(args));
    a.RaiseIfRaised();
    std::string status = a.in.GetText();
    answer = a.in.GetText();
    return status;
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
    if (!channel_) Raise(91, "ServerProxy: no channel");
}

ServerProxy::~ServerProxy() = default;

void ServerProxy::ReadMessageList(DataBuffer& buffer) {
    BufferCall(*channel_, kReadMessageList, buffer);
}
std::string ServerProxy::BusyText() { return TextCall(*channel_, kBusyText); }
std::string ServerProxy::EndOfDataText() { return TextCall(*channel_, kEndOfDataText); }
bool ServerProxy::SimulationActive() { return BoolCall(*channel_, kSimulationActive); }
void ServerProxy::ApplyInstConfig(DataBuffer& buffer) {
    BufferCall(*channel_, kApplyInstConfig, buffer);
}
void ServerProxy::ResetInstrument() { VoidCall(*channel_, kResetInstrument); }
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
bool ServerProxy::LockState() { return BoolCall(*channel_, kLockState); }

void ServerProxy::ReadStatus(int32_t& status, double& intensity, double& temperature) {
    Answer a = Call(*channel_, kReadStatus);
    a.RaiseIfRaised();
    status = a.in.GetI32();
    intensity = a.in.GetDouble();
    temperature = a.in.GetDouble();
}

std::string ServerProxy::LockInstrument(bool lock) {
    WireWriter args;
    args.PutBool(lock);
    return TextCall(*channel_, kLockInstrument, std::move(args));
}

void ServerProxy::StopInstrument() { VoidCall(*channel_, kStopInstrument); }

std::string ServerProxy::RunCommand(const std::string& command, std::string& answer) {
    return CommandCall(*channel_, kRunCommand, &command, answer);
}

std::string ServerProxy::StartCommand(const std::string& command) {
    WireWriter args;
    args.PutText(command);
    return TextCall(*channel_, kStartCommand, std::move(args));
}

std::string ServerProxy::PollCommand(std::string& answer) {
    return CommandCall(*channel_, kPollCommand, nullptr, answer);
}

}  // namespace zuno
