// The instrument monitor over the wire: it watches and changes the server's one instrument
// without becoming a client of it, follows the host's clock together with the host's objects
// (a client's broken clock moving nothing), and a malformed request reaches nothing.

#include "host/wire/ServerWire.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "tests/server/ServerProcessFixture.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/server/MonitorProxy.h"
#include "workbench/server/MonitorStub.h"
#include "workbench/server/MonitorWire.h"
#include "workbench/server/ServerClock.h"

namespace zuno::testing {
namespace {

using workbench::CommandRecord;
using workbench::Fault;
using workbench::MonitorProxy;

// Tests move the client's clock by assigning tick_, since the channel asks the lambda for the
// tick. The lambda holds this fixture's pointer, and the base TearDown clears the tick source
// before the fixture goes.
class MonitorOverServer : public ServerProcessFixture {
  protected:
    void SetUp() override {
        workbench::RegisterHostObjectClasses();
        ServerProcessFixture::SetUp();
        RemoteChannel::SetTickSource([this] { return tick_; });
    }
    int64_t tick_ = 1000;
};

TEST_F(MonitorOverServer, WatchesAndChangesTheInstrumentWithoutBeingOneOfItsClients) {
    MonitorProxy monitor(server_);
    uint64_t from = 0;
    // These two reads come before any call that needs a server, and the pid of 0 below shows that
    // they left none running.
    EXPECT_EQ(monitor.CommandEnd(), 0u) << "reading the log starts no server";
    EXPECT_TRUE(monitor.CommandsFrom(from).empty());
    EXPECT_EQ(ServerPid(), 0);

    // Placed before the client exists, yet met by the client's first Get Slit, so the fault
    // belongs to the server's instrument and not to a connection. Once() lets the same command
    // succeed further down.
    monitor.AddFault(Fault::FailWith("Get Slit", "E105:Slit jammed").Once());
    auto server = New<Server>(ProgIds::kServer);
    EXPECT_EQ(server->LockInstrument(true), "");
    EXPECT_EQ(monitor.LockOwner(), 1) << "the monitor took no client number";
    std::string answer;
    EXPECT_EQ(server->RunCommand("Get Slit", answer), "E105:Slit jammed");

    // Both connections see the host's clock move on by 50 s: the server's moves by 50 s once.
    tick_ = 6000;
    // The monitor's call brings tick 6000 first and the client's call brings it again. Were both
    // moves of 5000 added up, the second record would stand at 11000 instead of 6000.
    EXPECT_EQ(monitor.LockOwner(), 1);
    EXPECT_EQ(server->RunCommand("Get Slit", answer), "");

    // The call moves its argument past the records it returns, so from ends at CommandEnd and
    // asking again gives nothing. The command that met the fault is logged too, with its status.
    const std::vector<CommandRecord> records = monitor.CommandsFrom(from);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].tick, 1000);
    EXPECT_EQ(records[0].status, "E105:Slit jammed");
    EXPECT_EQ(records[1].tick, 6000);
    EXPECT_EQ(records[1].client, 1);
    EXPECT_EQ(from, monitor.CommandEnd());
    EXPECT_TRUE(monitor.CommandsFrom(from).empty());

    // Cleared before a command could meet it, so the answer must not be the garbage text.
    monitor.AddFault(Fault::Garbage("Get Slit", "##"));
    monitor.ClearFaults();
    EXPECT_EQ(server->RunCommand("Get Slit", answer), "");
    EXPECT_NE(answer, "##");

    // Settings travel as a whole: read, change, send back. Reading them again shows that the
    // nested sample fields cross the wire too.
    auto settings = monitor.Settings();
    settings.ambient = 30.0;
    settings.sample.melt = workbench::SampleModel::Melt::SelfComplementary;
    settings.sample.isosbestic = 401.5;
    monitor.SetSettings(settings);
    EXPECT_EQ(monitor.Settings().ambient, 30.0);
    EXPECT_EQ(monitor.Settings().sample.melt, workbench::SampleModel::Melt::SelfComplementary);
    EXPECT_EQ(monitor.Settings().sample.isosbestic, 401.5);
    settings.tempRate = 0;
    // ADD_FAILURE records a failure without throwing; without it a call that raises nothing would
    // pass unnoticed.
    try {
        monitor.SetSettings(settings);
        ADD_FAILURE() << "a rate of 0 was taken";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrorNumbers::kInvalidPropertyValue) << e.Text();
    }

    // A server that is gone has no more commands to tell; anything else is a lost server.
    KillServer();
    EXPECT_TRUE(monitor.CommandsFrom(from).empty());
    try {
        monitor.LockOwner();
        ADD_FAILURE() << "a dead server answered";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrorNumbers::kServerUnavailable) << e.Text();
    }
}

TEST_F(MonitorOverServer, AClientClockThatJumpsTooFarIsRefusedAndStopsNobodysTime) {
    MonitorProxy monitor(server_);
    auto server = New<Server>(ProgIds::kServer);
    std::string answer;
    ASSERT_EQ(server->RunCommand("Get Slit", answer), "");  // at tick 1000

    // Another client with a broken clock: each of its ticks is refused and moves nothing.
    const int broken = Greeted(ProgIds::kServer);
    // Greeted gives -1 when the connection or the greeting fails.
    ASSERT_GE(broken, 0);
    uint32_t call = 0;
    // The first tick lies 15 below the largest int64_t, where careless arithmetic would overflow.
    // The second is one step beyond kMaxStep counted from tick 1000.
    for (const int64_t tick :
         {int64_t{9223372036854775792}, 1000 + workbench::ServerClock::kMaxStep + 1}) {
        SCOPED_TRACE(tick);
        // Called by hand because a proxy would send the tick source's value; here the test picks
        // the tick itself.
        const auto reply = RawCall(broken, ++call, ServerWire::kBusyText, tick);
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->raised);
        EXPECT_EQ(reply->number, ErrorNumbers::kInvalidProcedureCall) << reply->text;
    }
    // The same connection still works after two refusals, and this acceptable tick moves the time
    // on to 2000.
    const auto honest = RawCall(broken, ++call, ServerWire::kBusyText, 2000);
    ASSERT_TRUE(honest);
    EXPECT_FALSE(honest->raised) << honest->text;

    tick_ = 6000;
    EXPECT_EQ(server->RunCommand("Get Slit", answer), "");
    uint64_t from = 0;
    const std::vector<CommandRecord> records = monitor.CommandsFrom(from);
    // The busy text calls leave no record, so just the two Get Slit commands count. The first
    // client's step of 5000 is not added to the 2000 reached meanwhile, which would give 7000.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].tick, 6000) << "the first client's clock runs on as its own";
    ::close(broken);
}

// Requests go straight to the stub, without a process or socket, so that the instrument behind it
// can be inspected afterwards.
TEST(MonitorStub, AMalformedRequestIsRefusedWith321AndReachesNothing) {
    workbench::VirtualClock clock;
    workbench::SimulatedInstrument instrument(clock);
    workbench::SimulatorMonitor target(instrument);
    workbench::MonitorStub stub(target);
    using namespace workbench::MonitorWire;

    WireWriter fault;
    FaultValue::Put(fault, Fault::FailWith("*", "E1:x"));
    std::string badKind = fault.Bytes();
    // The sum is index 9. One byte changes and the length stays, so the kind alone can cause the
    // refusal. A change to the fault's layout must move this offset.
    badKind[4 + 1 + 2 + 1 + 1] = 9;  // "*" as text, then prefix and anyCall, then the kind
    const struct {
        const char* name;
        uint16_t method;
        std::string args;
    } cases[] = {
        {"unknown method", 99, ""},
        {"fault of an unknown kind", kAddFault, badKind},
        {"fault cut short", kAddFault, fault.Bytes().substr(0, 10)},
        {"fault with bytes left over", kAddFault, fault.Bytes() + "x"},
        {"settings cut short", kSetSettings, std::string(12, '\0')},
        {"arguments where none are taken", kClearFaults, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are call, method, tick and arguments. A refusal comes back as a reply
        // carrying the request's own call number 7, not as an exception.
        const WireReply reply = stub.Dispatch({7, c.method, 0, c.args});
        EXPECT_EQ(reply.call, 7u);
        EXPECT_TRUE(reply.raised);
        EXPECT_EQ(reply.number, ErrorNumbers::kBadFileFormat) << reply.text;
    }
    EXPECT_TRUE(instrument.Faults().Empty());
    EXPECT_EQ(instrument.Settings().tempRate, workbench::SimulatorSettings{}.tempRate);

    // The undamaged bytes are accepted, which shows that the refusals above came from the damage
    // and not from the encoding.
    const WireReply good = stub.Dispatch({8, kAddFault, 0, fault.Bytes()});
    EXPECT_FALSE(good.raised) << good.text;
    EXPECT_FALSE(instrument.Faults().Empty());
}

}  // namespace
}  // namespace zuno::testing
