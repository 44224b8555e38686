// The Server class's stub and proxy on one table: a call goes out and back through both, a raised
// error comes back with what the method did to the buffer, and what the stub does not know is
// refused without reaching the object.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/wire/DataBufferWire.h"
#include "host/wire/ServerStub.h"
#include "host/wire/ServerWire.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/DataBufferImpl.h"

namespace zuno::testing {
namespace {

using workbench::DataBufferImpl;

// A server that answers commands with what it was given and fails its calibration halfway.
class EchoServer : public Implements<Server> {
  public:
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
        buffer.WriteText("half");
        Raise(ErrorNumbers::kTypeMismatch, "not a calibration");
    }
    bool LockState() override { return false; }
    void ReadStatus(int32_t& status, double& intensity, double& temperature) override {
        status = 2;
        intensity = 0.5;
        temperature = 25.5;
    }
    std::string LockInstrument(bool lock) override { return lock ? "" : "E1:no"; }
    void StopInstrument() override { ++calls; }
    std::string RunCommand(const std::string& command, std::string& answer) override {
        answer = command + "+" + answer;
        return "E2:status";
    }
    std::string StartCommand(const std::string& command) override { return command; }
    std::string PollCommand(std::string& answer) override {
        answer += "!";
        return "";
    }
};

struct ServerStubCalls : ::testing::Test {
    std::shared_ptr<EchoServer> server = std::make_shared<EchoServer>();
    ServerStub stub{server, [] { return std::make_shared<DataBufferImpl>(); }};

    WireReply Call(uint16_t method, std::string args = {}) {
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
    WireReader in(reply.results);
    EXPECT_EQ(in.GetText(), "E2:status");
    EXPECT_EQ(in.GetText(), "Get Wl+old") << "the answer comes back beside a failed status";
    EXPECT_TRUE(in.AtEnd());

    reply = Call(ServerWire::kReadStatus);
    WireReader status(reply.results);
    EXPECT_EQ(status.GetI32(), 2);
    EXPECT_EQ(status.GetDouble(), 0.5);
    EXPECT_EQ(status.GetDouble(), 25.5);
    EXPECT_TRUE(status.AtEnd());
}

TEST_F(ServerStubCalls, ARaisedBufferCallSendsWhatItDidToTheBuffer) {
    DataBufferImpl client;
    WireWriter state;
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
        EXPECT_TRUE(reply.results.empty());
    }
    EXPECT_EQ(server->calls, 0);
    EXPECT_EQ(ServerStub::MethodName(99), "method 99");
    EXPECT_EQ(ServerStub::MethodName(ServerWire::kPollCommand), "PollCommand");
}

}  // namespace
}  // namespace zuno::testing
