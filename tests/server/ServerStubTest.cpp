// The Server class's stub and proxy on one table: a call goes out and back through both, a raised
// error comes back with what the method did to the buffer, and what either side cannot read is
// refused (by the stub without reaching the object).

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ProgIds.h"
#include "host/wire/DataBufferWire.h"
#include "host/wire/ServerProxy.h"
#include "host/wire/ServerStub.h"
#include "host/wire/ServerWire.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "tests/platform/Raised.h"
#include "workbench/objects/DataBufferImpl.h"

namespace zuno::testing {
namespace {

using workbench::DataBufferImpl;

// A server that answers commands with what it was given and fails its calibration halfway.
class EchoServer : public Implements<Server> {
  public:
    // Raised by ResetInstrument and StopInstrument, which leave no other trace of having run.
    int calls = 0;
    void ReadMessageList(DataBuffer&) override {}
    std::string BusyText() override { return "busy"; }
    std::string EndOfDataText() override { return "end"; }
    bool SimulationActive() override { return true; }
    void ApplyInstConfig(DataBuffer&) override {}
    void ResetInstrument() override { ++calls; }
    void ReadSetupDesc(DataBuffer&) override {}
    void ReadCurrSetup(DataBuffer&) override {}
    void ReadInstInfo(DataBuffer&) override {}
    void ApplyCalibration(DataBuffer& buffer) override {
        // Written before the error is raised, so that there is one change the reply has to carry
        // along with the error.
        buffer.WriteText("half");
        Raise(ErrorNumbers::kTypeMismatch, "not a calibration");
    }
    bool LockState() override { return false; }
    void ReadStatus(int32_t& status, double& intensity, double& temperature) override {
        // The three values differ from each other, so results put into the wrong order would show.
        status = 2;
        intensity = 0.5;
        temperature = 25.5;
    }
    std::string LockInstrument(bool lock) override { return lock ? "" : "E1:no"; }
    void StopInstrument() override { ++calls; }
    std::string RunCommand(const std::string& command, std::string& answer) override {
        // Joins the command and the answer that came in, which shows that the parameter travels
        // both ways: "Get Wl" with "old" gives "Get Wl+old".
        answer = command + "+" + answer;
        return "E2:status";
    }
    std::string StartCommand(const std::string& command) override { return command; }
    std::string PollCommand(std::string& answer) override {
        answer += "!";
        return "";
    }
};

// Calls the stub directly with requests as they would come off the wire. No socket or process
// takes part.
struct ServerStubCalls : ::testing::Test {
    std::shared_ptr<EchoServer> server = std::make_shared<EchoServer>();
    // The stub needs a buffer of its own for the methods that take one, and gets a function that
    // makes it.
    ServerStub stub{server, [] { return std::make_shared<DataBufferImpl>(); }};

    WireReply Call(uint16_t method, std::string args = {}) {
        // The call number is always 3, an arbitrary value that the reply has to repeat.
        return stub.Dispatch({3, method, WireProtocol::kNoTick, std::move(args)});
    }
};

TEST_F(ServerStubCalls, ValuesGoInAndComeBackInTheTablesOrder) {
    WireWriter args;
    args.PutText("Get Wl");
    args.PutText("old");
    WireReply reply = Call(ServerWire::kRunCommand, args.Take());
    ASSERT_FALSE(reply.raised) << reply.text;
    EXPECT_EQ(reply.call, 3u);
    // The return value comes first, then what the method left in its reference parameters. AtEnd
    // makes sure that nothing follows them.
    WireReader in(reply.results);
    EXPECT_EQ(in.GetText(), "E2:status");
    EXPECT_EQ(in.GetText(), "Get Wl+old") << "the answer comes back beside a failed status";
    EXPECT_TRUE(in.AtEnd());

    reply = Call(ServerWire::kReadStatus);
    WireReader status(reply.results);
    EXPECT_EQ(status.GetI32(), 2);
    // An exact comparison is right here: 0.5 and 25.5 have exact binary forms, so they must arrive
    // without any rounding.
    EXPECT_EQ(status.GetDouble(), 0.5);
    EXPECT_EQ(status.GetDouble(), 25.5);
    EXPECT_TRUE(status.AtEnd());
}

TEST_F(ServerStubCalls, ARaisedBufferCallSendsWhatItDidToTheBuffer) {
    DataBufferImpl client;
    WireWriter state;
    // The call takes the client's buffer as its argument, here an empty one. The reply brings back
    // only the changes, which are then applied to that same buffer.
    DataBufferWire::PutState(state, client);
    const WireReply reply = Call(ServerWire::kApplyCalibration, state.Take());
    ASSERT_TRUE(reply.raised);
    EXPECT_EQ(reply.number, ErrorNumbers::kTypeMismatch);
    WireReader journal(reply.results);
    DataBufferWire::ApplyJournal(journal, client);
    ASSERT_EQ(client.Entries().size(), 1u);
    EXPECT_EQ(client.Entries()[0].AsText(), "half");
}

TEST_F(ServerStubCalls, WhatTheStubCannotReadNeverReachesTheObject) {
    // The text cut short announces 5 bytes and has 2. Its size of 6 is given because the literal
    // holds zero bytes and would otherwise end at the first. The buffer state is a single byte,
    // too short even for its count of entries.
    const struct {
        const char* name;
        uint16_t method;
        std::string args;
        int32_t number;
    } cases[] = {
        {"unknown method", 99, "", ErrorNumbers::kNoSuchMember},
        {"method 0", 0, "", ErrorNumbers::kNoSuchMember},
        {"arguments where none are taken", ServerWire::kResetInstrument, "x",
         ErrorNumbers::kBadFileFormat},
        {"a Boolean of 2", ServerWire::kLockInstrument, "\x02", ErrorNumbers::kBadFileFormat},
        {"a text cut short", ServerWire::kStartCommand, std::string("\x05\0\0\0ab", 6),
         ErrorNumbers::kBadFileFormat},
        {"a buffer state cut short", ServerWire::kReadSetupDesc, "\x01",
         ErrorNumbers::kBadFileFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WireReply reply = Call(c.method, c.args);
        EXPECT_TRUE(reply.raised);
        EXPECT_EQ(reply.number, c.number) << reply.text;
        // Even the buffer method sends no journal here: it never ran, so there are no changes to
        // report.
        EXPECT_TRUE(reply.results.empty());
    }
    EXPECT_EQ(server->calls, 0);
    EXPECT_EQ(ServerStub::MethodName(99), "method 99");
    EXPECT_EQ(ServerStub::MethodName(ServerWire::kPollCommand), "PollCommand");
}

// A proxy whose server's welcome and replies (to calls 1, 2, ...) wait on the other end of a
// socket pair before anything is asked.
struct ProxyOfAnsweredServer {
    int ends[2] = {-1, -1};
    std::shared_ptr<ServerProxy> proxy;

    explicit ProxyOfAnsweredServer(const std::vector<std::string>& results) {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        WireWelcome welcome;
        welcome.accepted = true;
        welcome.pid = static_cast<int32_t>(::getpid());
        welcome.interfaceId = Server::kIID.name;
        // The welcome and all replies go into the socket before the proxy exists, so one thread is
        // enough for both sides of the conversation.
        std::string bytes = Frame(WireProtocol::Encode(welcome));
        // Replies are numbered from 1 as the proxy numbers its calls, so results[0] answers the
        // first call made, results[1] the second.
        for (uint32_t call = 1; call <= results.size(); ++call)
            bytes += Frame(WireProtocol::Encode(WireReply{call, false, 0, "", results[call - 1]}));
        EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // Made last, because nobody is at the other end to answer: the welcome has to be waiting
        // when the channel opens.
        proxy = std::make_shared<ServerProxy>(
            RemoteChannel::Open(ends[0], "answered", ProgIds::kServer, 10000, 10000));
    }
    ~ProxyOfAnsweredServer() { ::close(ends[1]); }
};

TEST(ServerProxyReplies, ResultsWithBytesLeftOverAreRefusedForBufferCallsToo) {
    WireWriter emptyJournal;
    emptyJournal.PutU32(0);
    WireWriter text;
    text.PutText("Busy");
    // Each result is valid but for one byte too many: a journal of no changes for the first call,
    // a text for the second. The second call must also give the format error, so refusing the
    // first reply must not end the connection.
    ProxyOfAnsweredServer server({emptyJournal.Take() + "x", text.Take() + "x"});
    DataBufferImpl buffer;
    EXPECT_EQ(ErrorOf([&] { server.proxy->ReadSetupDesc(buffer); }), ErrorNumbers::kBadFileFormat);
    EXPECT_EQ(ErrorOf([&] { server.proxy->BusyText(); }), ErrorNumbers::kBadFileFormat);
}

}  // namespace
}  // namespace zuno::testing
