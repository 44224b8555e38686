// The instrument server as a process of its own, through the component runtime: started when
// needed, one object per connection, the lock per client, the bounds on waiting.

#include <sys/socket.h>
#include <sys/wait.h>

#include "host/FieldDesc.h"
#include "host/FieldList.h"
#include "host/PropertyList.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/WireSocket.h"
#include "tests/server/ServerProcessFixture.h"
#include "workbench/objects/DataBufferImpl.h"
#include "workbench/objects/HostObjects.h"

namespace zuno::testing {
namespace {

constexpr const char* kLocked = "E104:Instrument is locked by another client";

class ServerProcess : public ServerProcessFixture {
  protected:
    void SetUp() override {
        workbench::RegisterHostObjectClasses();
        ServerProcessFixture::SetUp();
    }
    ServerPtr NewServer() { return New<Server>(ProgIds::kServer); }

    // The error number and text that `call` raises, or 0.
    template <class Call>
    static std::pair<int32_t, std::string> Raised(Call call) {
        try {
            call();
        } catch (const RuntimeError& e) {
            return {e.Number(), e.Text()};
        }
        return {0, ""};
    }
};

TEST_F(ServerProcess, StartsOnFirstUseAndGivesEachObjectItsOwnClientAndLock) {
    auto first = NewServer();
    const pid_t pid = ServerPid();
    ASSERT_TRUE(Alive(pid));
    auto second = NewServer();
    EXPECT_EQ(ServerPid(), pid) << "the second object connects to the running server";

    EXPECT_EQ(first->LockInstrument(true), "");
    EXPECT_TRUE(second->LockState());
    EXPECT_EQ(second->LockInstrument(true), kLocked);
    std::string answer = "seed";
    EXPECT_EQ(second->RunCommand("Set Wl =500", answer), kLocked);
    EXPECT_EQ(first->RunCommand("Get Slit", answer), "");
    EXPECT_FALSE(answer.empty());

    first.reset();  // its connection ends: the server forgets the client and its lock
    EXPECT_TRUE(Eventually([&] { return second->LockInstrument(true).empty(); }));
}

TEST_F(ServerProcess, BuffersComeBackAsTheServerLeftThem) {
    auto server = NewServer();
    auto list = New<FieldList>(ProgIds::kFieldList);
    auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
    server->ReadSetupDesc(*buffer);
    list->LoadFrom(*buffer, 0);
    EXPECT_EQ(list->Count(), 4);

    // The message list is read, then the configuration goes after it in the same buffer and the
    // server reads from where the reading stopped.
    auto shared = std::make_shared<workbench::DataBufferImpl>();
    server->ReadMessageList(*shared);
    shared->Rewind();
    const int32_t n = shared->Count();
    for (int32_t i = 0; i < n; ++i) {
        shared->ReadText();
        shared->ReadText();
        shared->ReadText();
        shared->ReadLong();
    }
    const size_t before = shared->Position();
    auto config = New<PropertyList>(ProgIds::kPropertyList);
    auto desc = New<FieldDesc>(ProgIds::kFieldDesc);
    desc->SetID("TempAcc");
    config->AddField(desc, Variant("0.5"));
    config->SaveTo(*shared, 0);
    server->ApplyInstConfig(*shared);
    EXPECT_GT(shared->Position(), before) << "the server's reads move the client's buffer";
    EXPECT_TRUE(shared->AtEnd());

    // A failing call still leaves what it did to the buffer, and raises as in process.
    auto garbage = New<DataBuffer>(ProgIds::kDataBuffer);
    garbage->WriteText("not a calibration record");
    auto [number, text] = Raised([&] { server->ApplyCalibration(*garbage); });
    EXPECT_NE(number, 0);
    EXPECT_NE(number, ErrorNumbers::kServerUnavailable) << text;
}

TEST_F(ServerProcess, TheProgramRegistersItselfAndIsThenServedThroughTheRegistryFile) {
    ComponentRuntime::UnregisterClass(ProgIds::kServer);
    const std::string command = std::string(ZUNO_INSTRUMENT_SERVER) + " --register >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto entries = RegistryFile::Read();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].executable);
    EXPECT_EQ(entries[0].progId, ProgIds::kServer);
    auto byName = NewServer();
    auto byClsid = CreateObject<Server>(entries[0].clsid.ToString());
    EXPECT_EQ(byName->BusyText(), "Busy");
    EXPECT_EQ(byClsid->LockInstrument(true), "");
    EXPECT_EQ(byName->LockInstrument(true), kLocked);

    const std::string undo = std::string(ZUNO_INSTRUMENT_SERVER) + " --unregister >/dev/null";
    ASSERT_EQ(std::system(undo.c_str()), 0);
    EXPECT_TRUE(RegistryFile::Read().empty());
}

TEST_F(ServerProcess, AServerThatCannotStartOrNeverListensIsNamedInError429) {
    struct Case {
        const char* name;
        std::string executable;
        const char* says;
    } cases[] = {
        {"missing", (dir_ / "no-such-server").string(), "cannot be started"},
        {"never listens", "/bin/true", "did not become ready within 300 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_ = RemoteClass::ForExecutable(c.executable);
        server_.startTimeoutMs = 300;
        UseServer();
        auto [number, text] = Raised([&] { NewServer(); });
        EXPECT_EQ(number, ErrorNumbers::kCannotCreateObject);
        EXPECT_NE(text.find(c.executable), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

TEST_F(ServerProcess, AServerThatRefusesItsSettingsSaysWhyInItsLog) {
    server_.arguments = {"--setting", "temp-rate=fast"};
    server_.startTimeoutMs =
        15000;  // a server that ends is seen at once; the bound is for a loaded machine
    UseServer();
    auto [number, text] = Raised([&] { NewServer(); });
    EXPECT_EQ(number, ErrorNumbers::kCannotCreateObject);
    EXPECT_NE(text.find("its log may say why"), std::string::npos) << text;
    EXPECT_NE(Log().find("cannot serve: Invalid server setting 'temp-rate=fast'"),
              std::string::npos)
        << Log();
}

TEST_F(ServerProcess, ACallWithoutAnswerRaises462WithinTheBoundAndTheObjectStaysDead) {
    server_.arguments = {"--setting", "silent=PollCommand"};
    // Long enough that the calls before the silent one are answered on a loaded machine.
    server_.callTimeoutMs = 2500;
    UseServer();
    std::vector<std::string> lost;
    RemoteChannel::SetLostObserver([&](const std::string& text) { lost.push_back(text); });
    auto server = NewServer();
    ASSERT_EQ(server->StartCommand("Get Intensity"), "");
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    auto [number, text] = Raised([&] { server->PollCommand(answer); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(number, ErrorNumbers::kServerUnavailable);
    EXPECT_NE(text.find("The remote server machine does not exist or is unavailable"),
              std::string::npos);
    EXPECT_NE(text.find("did not answer within 2.5 s"), std::string::npos) << text;
    EXPECT_EQ(Raised([&] { server->BusyText(); }).first, ErrorNumbers::kServerUnavailable);
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_EQ(NewServer()->BusyText(), "Busy") << "a new object gets a new connection";
}

TEST_F(ServerProcess, ADeadServerRaises462AndANewObjectStartsANewServer) {
    auto server = NewServer();
    ASSERT_EQ(server->LockInstrument(true), "");
    const pid_t first = ServerPid();
    KillServer();
    EXPECT_EQ(Raised([&] { server->LockState(); }).first, ErrorNumbers::kServerUnavailable);
    auto again = NewServer();
    EXPECT_NE(ServerPid(), first);
    EXPECT_FALSE(again->LockState()) << "the new server starts unlocked";
}

TEST_F(ServerProcess, SigtermStopsTheRunningCommandReleasesTheLockAndRemovesTheSocket) {
    auto server = NewServer();
    ASSERT_EQ(server->LockInstrument(true), "");
    ASSERT_EQ(server->StartCommand("Set Wl =900"), "");
    const pid_t pid = ServerPid();
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(Eventually([&] { return !Alive(pid); }));
    EXPECT_FALSE(std::filesystem::exists(Socket()));
    const std::string log = Log();
    EXPECT_NE(log.find("running command stopped, lock released"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos);
}

TEST_F(ServerProcess, AClientOfAnotherProtocolVersionIsRefusedWithTheReason) {
    NewServer();  // the server runs
    const int fd = WireSocket::Connect(Socket());
    ASSERT_GE(fd, 0);
    WireHello hello{99, ProgIds::kServer};
    ASSERT_EQ(WireSocket::SendFrame(fd, WireProtocol::Encode(hello), WireSocket::After(5000)),
              WireSocket::Outcome::Done);
    std::string body;
    ASSERT_EQ(WireSocket::ReceiveFrame(fd, body, WireSocket::After(5000)),
              WireSocket::Outcome::Done);
    const WireWelcome welcome = WireProtocol::DecodeWelcome(body);
    EXPECT_FALSE(welcome.accepted);
    EXPECT_NE(welcome.text.find("speaks wire protocol version 1, the client version 99"),
              std::string::npos)
        << welcome.text;
    ::close(fd);
}

TEST_F(ServerProcess, AConnectionFromAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    NewServer();
    // Open the folder and the socket, so that only the server's own check stands in the way.
    ::chmod(dir_.c_str(), 0711);
    ::chmod(RuntimeFolder::Path().c_str(), 0711);
    ::chmod(Socket().c_str(), 0666);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 65534: nobody. 1 connected and refused, 2 not even connected, 3 greeted (wrong).
        char result = 2;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const int fd = WireSocket::Connect(Socket());
            if (fd >= 0) {
                std::string body;
                const bool sent =
                    WireSocket::SendFrame(fd, WireProtocol::Encode(WireHello{1, ProgIds::kServer}),
                                          WireSocket::After(3000)) == WireSocket::Outcome::Done;
                const bool greeted =
                    sent && WireSocket::ReceiveFrame(fd, body, WireSocket::After(3000)) ==
                                WireSocket::Outcome::Done;
                result = greeted ? 3 : 1;
            }
        }
        (void)!::write(report[1], &result, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char result = 0;
    ASSERT_EQ(::read(report[0], &result, 1), 1);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(result, 1) << "the server must close a connection from another user";
    EXPECT_NE(Log().find("refused a connection from user 65534"), std::string::npos) << Log();

    // With the folder closed again, the other user does not even reach the socket.
    ::chmod(RuntimeFolder::Path().c_str(), 0700);
    const pid_t second = ::fork();
    if (second == 0) {
        bool reached = true;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            reached = WireSocket::Connect(Socket()) >= 0;
        ::_exit(reached ? 1 : 0);
    }
    int status = 0;
    ::waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace zuno::testing
