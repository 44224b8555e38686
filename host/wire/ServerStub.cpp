/*
 * Answers requests through one constant table whose rows pair a wire method with a handler that
 * calls the server object. On builds the rows whose arguments and results are plain values,
 * OnBuffer those that work on a DataBuffer. Dispatch binds the object and the buffer maker for one
 * call and leaves the rest to the table. The static lookups read the same table, so they need no
 * stub object.
 */
#include "host/wire/ServerStub.h"

#include <tuple>

#include "host/wire/DataBufferWire.h"
#include "host/wire/ServerWire.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno {
namespace {

using namespace ServerWire;
using Target = ServerStub::Target;

// A method of values, served by handler(server, arguments...).
template <class Method, class Handler>
ServedMethod<Target> On(const Method& method, Handler handler) {
    // The decoded values arrive as lvalues, so a handler may take one by non-const reference and
    // let the server overwrite it, as the RunCommand and PollCommand rows do with the answer.
    return Serve<Target>(
        method, [handler](Target& to, auto&... values) { return handler(to.server, values...); });
}

// A method that takes a buffer: it works on the server's copy of the client's buffer, whose
// journal goes back also when the method raised.
ServedMethod<Target> OnBuffer(const BufferMethod& method, void (Server::*call)(DataBuffer&)) {
    ServedMethod<Target> row = RowOf<Target>(method);
    row.resultsWhenRaised = true;
    row.serve = [call](Target& to, WireReader& in, WireWriter& out) {
        JournalBuffer buffer(in, to.newBuffer());
        try {
            // Checked after the buffer state is read and before the call, so a request that fails
            // here never reaches the server.
            in.ExpectEnd();
            (to.server.*call)(buffer);
        } catch (...) {
            // The journal is written before the same exception goes on, so what the server had
            // already done to the buffer is not lost with the failure.
            buffer.PutJournal(out);
            throw;
        }
        buffer.PutJournal(out);
    };
    return row;
}

const StubTable<Target>& Table() {
    static const StubTable<Target> table(
        {
            OnBuffer(kReadMessageList, &Server::ReadMessageList),
            On(kBusyText, [](Server& s) { return s.BusyText(); }),
            On(kEndOfDataText, [](Server& s) { return s.EndOfDataText(); }),
            On(kSimulationActive, [](Server& s) { return s.SimulationActive(); }),
            OnBuffer(kApplyInstConfig, &Server::ApplyInstConfig),
            On(kResetInstrument, [](Server& s) { s.ResetInstrument(); }),
            OnBuffer(kReadSetupDesc, &Server::ReadSetupDesc),
            OnBuffer(kReadCurrSetup, &Server::ReadCurrSetup),
            OnBuffer(kReadInstInfo, &Server::ReadInstInfo),
            OnBuffer(kApplyCalibration, &Server::ApplyCalibration),
            On(kLockState, [](Server& s) { return s.LockState(); }),
            On(kReadStatus,
               [](Server& s) {
                   int32_t status = 0;
                   double intensity = 0, temperature = 0;
                   s.ReadStatus(status, intensity, temperature);
                   // The order must be that of kReadStatus: status, intensity, temperature.
                   // Swapping the two doubles would still compile and give the client the wrong
                   // values.
                   return std::tuple{status, intensity, temperature};
               }),
            On(kLockInstrument, [](Server& s, bool lock) { return s.LockInstrument(lock); }),
            On(kStopInstrument, [](Server& s) { s.StopInstrument(); }),
            On(kRunCommand,
               [](Server& s, const std::string& command, std::string& answer) {
                   // The client's answer text goes in with the command and travels back, as the
                   // server left it, as the second result after the status.
                   std::string status = s.RunCommand(command, answer);
                   return std::tuple{status, answer};
               }),
            On(kStartCommand,
               [](Server& s, const std::string& command) { return s.StartCommand(command); }),
            On(kPollCommand,
               [](Server& s, std::string& answer) {
                   std::string status = s.PollCommand(answer);
                   return std::tuple{status, answer};
               }),
        },
        {ErrorNumbers::kNoSuchMember, ErrorText(ErrorNumbers::kNoSuchMember) + ": "});
    return table;
}

}  // namespace

ServerStub::ServerStub(ServerPtr server, std::function<DataBufferPtr()> newBuffer)
    : server_(std::move(server)), newBuffer_(std::move(newBuffer)) {
    // Dispatch dereferences server_ without a test, so a null one is refused here. The member is
    // tested because the parameter has been moved from.
    if (!server_) Raise(ErrorNumbers::kObjectNotSet, "ServerStub: no server object");
}

const std::vector<ServedMethod<ServerStub::Target>>& ServerStub::Methods() {
    return Table().Methods();
}

std::string ServerStub::MethodName(uint16_t method) { return Table().MethodName(method); }

WireReply ServerStub::Dispatch(const WireRequest& request) {
    // Target only holds references into this stub, so it is made anew for a call and must not
    // outlive it.
    Target target{*server_, newBuffer_};
    return Table().Dispatch(target, request);
}

}  // namespace zuno
