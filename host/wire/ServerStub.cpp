#include "host/wire/ServerStub.h"

#include <memory>

#include "host/wire/DataBufferWire.h"
#include "host/wire/ServerWire.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno {
namespace {

using namespace ServerWire;

constexpr const char* kNames[] = {"",
                                  "ReadMessageList",
                                  "BusyText",
                                  "EndOfDataText",
                                  "SimulationActive",
                                  "ApplyInstConfig",
                                  "ResetInstrument",
                                  "ReadSetupDesc",
                                  "ReadCurrSetup",
                                  "ReadInstInfo",
                                  "ApplyCalibration",
                                  "LockState",
                                  "ReadStatus",
                                  "LockInstrument",
                                  "StopInstrument",
                                  "RunCommand",
                                  "StartCommand",
                                  "PollCommand"};
static_assert(std::size(kNames) == kLastMethod + 1);

}  // namespace

ServerStub::ServerStub(ServerPtr server, std::function<DataBufferPtr()> newBuffer)
    : server_(std::move(server)), newBuffer_(std::move(newBuffer)) {
    if (!server_) Raise(ErrorNumbers::kObjectNotSet, "ServerStub: no server object");
}

std::string ServerStub::MethodName(uint16_t method) {
    if (method >= 1 && method <= kLastMethod) return kNames[method];
    return "method " + std::to_string(method);
}

WireReply ServerStub::Dispatch(const WireRequest& request) {
    WireReply reply;
    reply.call = request.call;
    WireReader args(request.args);
    WireWriter results;
    std::unique_ptr<JournalBuffer> buffer;
    auto fail = [&](int32_t number, const std::string& text) {
        reply.raised = true;
        reply.number = number;
        reply.text = text;
        // What the method did to the buffer before it failed still reaches the client's buffer.
        WireWriter journal;
        if (buffer) buffer->PutJournal(journal);
        reply.results = journal.Take();
    };
    try {
        if (TakesBuffer(request.method)) {
            buffer = std::make_unique<JournalBuffer>(args, newBuffer_());
            args.ExpectEnd();
            Server& s = *server_;
            switch (request.method) {
                case kReadMessageList:
                    s.ReadMessageList(*buffer);
                    break;
                case kApplyInstConfig:
                    s.ApplyInstConfig(*buffer);
                    break;
                case kReadSetupDesc:
                    s.ReadSetupDesc(*buffer);
                    break;
                case kReadCurrSetup:
                    s.ReadCurrSetup(*buffer);
                    break;
                case kReadInstInfo:
                    s.ReadInstInfo(*buffer);
                    break;
                default:
                    s.ApplyCalibration(*buffer);
                    break;
            }
            buffer->PutJournal(results);
        } else {
            Call(request.method, args, results);
        }
        reply.results = results.Take();
    } catch (const RuntimeError& e) {
        fail(e.Number(), e.Text());
    } catch (const std::exception& e) {
        fail(ErrorNumbers::kInvalidProcedureCall, e.what());
    }
    return reply;
}

void ServerStub::Call(uint16_t method, WireReader& args, WireWriter& results) {
    Server& s = *server_;
    switch (method) {
        case kBusyText:
            args.ExpectEnd();
            results.PutText(s.BusyText());
            return;
        case kEndOfDataText:
            args.ExpectEnd();
            results.PutText(s.EndOfDataText());
            return;
        case kSimulationActive:
            args.ExpectEnd();
            results.PutBool(s.SimulationActive());
            return;
        case kResetInstrument:
            args.ExpectEnd();
            s.ResetInstrument();
            return;
        case kLockState:
            args.ExpectEnd();
            results.PutBool(s.LockState());
            return;
        case kReadStatus: {
            args.ExpectEnd();
            int32_t status = 0;
            double intensity = 0, temperature = 0;
            s.ReadStatus(status, intensity, temperature);
            results.PutI32(status);
            results.PutDouble(intensity);
            results.PutDouble(temperature);
            return;
        }
        case kLockInstrument: {
            const bool lock = args.GetBool();
            args.ExpectEnd();
            results.PutText(s.LockInstrument(lock));
            return;
        }
        case kStopInstrument:
            args.ExpectEnd();
            s.StopInstrument();
            return;
        case kRunCommand: {
            const std::string command = args.GetText();
            std::string answer = args.GetText();
            args.ExpectEnd();
            results.PutText(s.RunCommand(command, answer));
            results.PutText(answer);
            return;
        }
        case kStartCommand: {
            const std::string command = args.GetText();
            args.ExpectEnd();
            results.PutText(s.StartCommand(command));
            return;
        }
        case kPollCommand: {
            std::string answer = args.GetText();
            args.ExpectEnd();
            results.PutText(s.PollCommand(answer));
            results.PutText(answer);
            return;
        }
        default:
            Raise(ErrorNumbers::kNoSuchMember,
                  "Object doesn't support this property or method: " + MethodName(method));
    }
}

}  // namespace zuno
