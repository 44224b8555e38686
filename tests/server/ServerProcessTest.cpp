// The instrument server as a process of its own, through the component runtime: started when
// needed, one object per connection, the lock per client, the bounds on waiting, and what
// careless or hostile neighbours cannot do to it (links beside its socket, clients that read
// nothing or send too much, too many connections).

#include <sys/socket.h>
#include <sys/wait.h>

#include <sstream>
#include <tuple>

#include "host/FieldDesc.h"
#include "host/FieldList.h"
#include "host/PropertyList.h"
#include "host/wire/DataBufferWire.h"
#include "host/wire/ServerWire.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/wire/WireSocket.h"
#include "tests/server/ServerProcessFixture.h"
#include "workbench/objects/DataBufferImpl.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/server/MonitorWire.h"

namespace zuno::testing {
namespace {

// The tests drive a real server process, through objects made by the component runtime or over raw
// sockets, and judge it from outside: returned status texts, raised errors, its log, the files
// beside its socket and /proc. A test that needs other settings changes server_ and calls
// UseServer before its first NewServer, because creating that object is what starts the process.
// What the server does on its own time, such as noticing a closed connection or ending, is awaited
// with Eventually instead of being checked once. Several tests keep a second client or make a last
// call, to show that the server still serves after refusing something.
constexpr const char* kLocked = "E104:Instrument is locked by another client";

// Reads the whole file byte for byte, line ends included. A path that cannot be opened gives an
// empty string, so a comparison with the expected content fails instead of throwing.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A field of /proc/PID/status in kB, such as the peak resident size VmHWM.
int64_t StatusKb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The colon and the match at position 0 keep a field from matching inside another line.
    // std::stoll skips the blanks and stops at the unit, so "VmHWM:   5120 kB" gives 5120; -1
    // means that no line had the field or the file could not be opened.
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
    return -1;
}

// The processor time the process has used, in clock ticks.
int64_t CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The second field is the program's name in parentheses and may itself hold blanks or
    // parentheses, so counting starts after the last one. The 2 skips ") " and leaves the stream
    // at field 3, the process state.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    int64_t user = 0, system = 0;
    // The index is the field's number in /proc/PID/stat: 14 is user time, 15 system time. Nothing
    // after 15 is read.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) user = std::stoll(field);
        if (i == 15) system = std::stoll(field);
    }
    return user + system;
}

// Adds to the shared fixture a short way to create the server object and a catcher that turns a
// raised error into values a test can compare.
class ServerProcess : public ServerProcessFixture {
  protected:
    void SetUp() override {
        workbench::RegisterHostObjectClasses();
        ServerProcessFixture::SetUp();
    }
    // A server that cannot be started raises here, while the object is created, and not at its
    // first method call. The tests of failing starts therefore wrap this call in Raised.
    ServerPtr NewServer() { return New<Server>(ProgIds::kServer); }

    // The error number and text that `call` raises, or 0.
    template <class Call>
    static std::pair<int32_t, std::string> Raised(Call call) {
        // Only RuntimeError is turned into a value; another exception leaves the function and
        // fails the test. Since 0 stands for "nothing raised", a check against a particular number
        // also fails when the call succeeds.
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
    // Kept to compare with the pid after the second object is made: an equal pid shows that no
    // second process was started.
    const pid_t pid = ServerPid();
    ASSERT_TRUE(Alive(pid));
    auto second = NewServer();
    EXPECT_EQ(ServerPid(), pid) << "the second object connects to the running server";

    // The status text is the result: empty means that the lock was granted. A refusal is returned
    // as text too and raises nothing, hence the plain comparisons with kLocked.
    EXPECT_EQ(first->LockInstrument(true), "");
    EXPECT_TRUE(second->LockState());
    EXPECT_EQ(second->LockInstrument(true), kLocked);
    std::string answer = "seed";
    // The lock covers commands as well: another client's is refused with the same text, while the
    // holder's own goes through on the next line.
    EXPECT_EQ(second->RunCommand("Set Wl =500", answer), kLocked);
    EXPECT_EQ(first->RunCommand("Get Slit", answer), "");
    EXPECT_FALSE(answer.empty());

    first.reset();  // its connection ends: the server forgets the client and its lock
    // The server learns of the closed connection in its own time, so the first tries may still be
    // refused. The try that succeeds also takes the lock for the second client.
    EXPECT_TRUE(Eventually([&] { return second->LockInstrument(true).empty(); }));
}

TEST_F(ServerProcess, BuffersComeBackAsTheServerLeftThem) {
    auto server = NewServer();
    auto list = New<FieldList>(ProgIds::kFieldList);
    auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
    server->ReadSetupDesc(*buffer);
    // The buffer was filled in the other process, and this reads it here. Four fields show that
    // the entries came back in a form the list can load.
    list->LoadFrom(*buffer, 0);
    EXPECT_EQ(list->Count(), 4);

    // The message list is read, then the configuration goes after it in the same buffer and the
    // server reads from where the reading stopped.
    auto shared = std::make_shared<workbench::DataBufferImpl>();
    server->ReadMessageList(*shared);
    shared->Rewind();
    const int32_t n = shared->Count();
    // One message is three texts and a number. The loop has to consume exactly that, so that the
    // reading position ends right behind the list, where the configuration is written next.
    for (int32_t i = 0; i < n; ++i) {
        shared->ReadText();
        shared->ReadText();
        shared->ReadText();
        shared->ReadLong();
    }
    // This is where the server has to start reading. A larger position after the call, and then
    // the end of the buffer, show that its reads were carried back to the client.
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
    // The number must be the method's own error. kServerUnavailable would mean that the connection
    // was lost and the method's error with it.
    auto [number, text] = Raised([&] { server->ApplyCalibration(*garbage); });
    EXPECT_NE(number, 0);
    EXPECT_NE(number, ErrorNumbers::kServerUnavailable) << text;

    // A buffer the server refuses before working on it comes back untouched, refused in the
    // server's words rather than as a reply that lacks its journal.
    auto big = std::make_shared<workbench::DataBufferImpl>();
    // The loop runs up to and including kMaxEntries, which makes one entry more than the limit,
    // the smallest buffer that has to be refused.
    for (uint32_t i = 0; i <= DataBufferWire::kMaxEntries; ++i) big->WriteLong(1);
    std::tie(number, text) = Raised([&] { server->ApplyInstConfig(*big); });
    EXPECT_EQ(number, ErrorNumbers::kBadFileFormat);
    EXPECT_NE(text.find("more than " + std::to_string(DataBufferWire::kMaxEntries)),
              std::string::npos)
        << text;
    EXPECT_EQ(big->Entries().size(), DataBufferWire::kMaxEntries + 1);
    EXPECT_EQ(server->BusyText(), "Busy") << "the connection serves on";
}

TEST_F(ServerProcess, TheProgramRegistersItselfAndIsThenServedThroughTheRegistryFile) {
    // With the class no longer registered in this process, NewServer can find the server only
    // through the entry that --register writes.
    ComponentRuntime::UnregisterClass(ProgIds::kServer);
    const std::string command = std::string(ZUNO_INSTRUMENT_SERVER) + " --register >/dev/null";
    // std::system gives 0 only when the shell ran and the program ended with status 0. Without the
    // entry, none of the checks below would mean anything.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto entries = RegistryFile::Read();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].executable);
    EXPECT_EQ(entries[0].progId, ProgIds::kServer);
    auto byName = NewServer();
    // The class identifier from the entry has to lead to the same server as the ProgId. The lock
    // shows it: taken through one object, it is refused to the other.
    auto byClsid = CreateObject<Server>(entries[0].clsid.ToString());
    EXPECT_EQ(byName->BusyText(), "Busy");
    EXPECT_EQ(byClsid->LockInstrument(true), "");
    EXPECT_EQ(byName->LockInstrument(true), kLocked);

    const std::string undo = std::string(ZUNO_INSTRUMENT_SERVER) + " --unregister >/dev/null";
    ASSERT_EQ(std::system(undo.c_str()), 0);
    EXPECT_TRUE(RegistryFile::Read().empty());
}

TEST_F(ServerProcess, AServerThatCannotStartOrNeverListensIsNamedInError429) {
    // The two ways to fail differ in their message: the first path has nothing to run, while
    // /bin/true runs but never opens a socket, so the wait for readiness uses up its time.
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
        // This replaces the whole description, so the timeout has to be set after it, and
        // UseServer called after both. The 300 is the number that the second case expects in the
        // error text.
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
    // The setting needs a value it can read as a rate, and "fast" is none, so the server gives up
    // before it serves. The client's error only points to the log; the reason itself stands there.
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
    // This makes the server leave PollCommand alone unanswered, so that creating the object and
    // StartCommand still work.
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
    // A loose limit on purpose: the call should give up after 2.5 s, and 20 s leaves room for a
    // slow machine while still showing that the wait ends.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(number, ErrorNumbers::kServerUnavailable);
    EXPECT_NE(text.find("The remote server machine does not exist or is unavailable"),
              std::string::npos);
    EXPECT_NE(text.find("did not answer within 2.5 s"), std::string::npos) << text;
    // The server would answer BusyText, since only PollCommand is silent. The error shows that the
    // object does not come back to life after a missed answer.
    EXPECT_EQ(Raised([&] { server->BusyText(); }).first, ErrorNumbers::kServerUnavailable);
    // Two calls have failed by now, one by running out of time and one on the dead object, but the
    // loss is reported once.
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_EQ(NewServer()->BusyText(), "Busy") << "a new object gets a new connection";
}

TEST_F(ServerProcess, ADeadServerRaises462AndANewObjectStartsANewServer) {
    auto server = NewServer();
    // The lock is taken so that the last check has something to find: had it outlived the process,
    // the new server would report itself locked.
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
    // Started and not waited for, so that the command is still running when the signal arrives and
    // the log line about stopping it can appear.
    ASSERT_EQ(server->StartCommand("Set Wl =900"), "");
    const pid_t pid = ServerPid();
    ::kill(pid, SIGTERM);
    // The socket and the log are looked at only once the process has gone; before that it could
    // still be cleaning up.
    ASSERT_TRUE(Eventually([&] { return !Alive(pid); }));
    EXPECT_FALSE(std::filesystem::exists(Socket()));
    const std::string log = Log();
    EXPECT_NE(log.find("running command stopped, lock released"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos);
}

TEST_F(ServerProcess, AClientOfAnotherProtocolVersionIsRefusedWithTheReason) {
    // The object is gone at the end of this statement, but the process stays, so the raw
    // connection below finds it listening.
    NewServer();  // the server runs
    const int fd = WireSocket::Connect(Socket());
    ASSERT_GE(fd, 0);
    // Only the version is wrong. The class is a known one and the frame is well formed, so the
    // refusal can come from nothing but the 99.
    WireHello hello{99, ProgIds::kServer};
    ASSERT_EQ(WireSocket::SendFrame(fd, WireProtocol::Encode(hello), WireSocket::After(5000)),
              WireSocket::Outcome::Done);
    std::string body;
    ASSERT_EQ(WireSocket::ReceiveFrame(fd, body, WireSocket::After(5000)),
              WireSocket::Outcome::Done);
    // The server answers before it gives the client up: a welcome that is not accepted and carries
    // the reason, so an old client can say more than that the connection closed.
    const WireWelcome welcome = WireProtocol::DecodeWelcome(body);
    EXPECT_FALSE(welcome.accepted);
    EXPECT_NE(welcome.text.find("speaks wire protocol version " +
                                std::to_string(WireProtocol::kVersion) + ", the client version 99"),
              std::string::npos)
        << welcome.text;
    ::close(fd);
}

TEST_F(ServerProcess, AConnectionFromAnotherUserIsRefused) {
    // Only root can switch to another user, so the test is skipped for everybody else.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    NewServer();
    // Open the folder and the socket, so that only the server's own check stands in the way.
    ::chmod(dir_.c_str(), 0711);
    ::chmod(RuntimeFolder::Path().c_str(), 0711);
    ::chmod(Socket().c_str(), 0666);
    // The child cannot report through the test macros, whose results would stay in its copy of the
    // process. It sends one byte through this pipe and leaves with _exit, which skips the clean-up
    // that belongs to the parent.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 65534: nobody. 1 connected and refused, 2 not even connected, 3 greeted (wrong).
        char result = 2;
        // The group has to change first: once the process has given up root, it may no longer
        // change its group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const int fd = WireSocket::Connect(Socket());
            if (fd >= 0) {
                std::string body;
                const bool sent =
                    WireSocket::SendFrame(
                        fd,
                        WireProtocol::Encode(WireHello{WireProtocol::kVersion, ProgIds::kServer}),
                        WireSocket::After(3000)) == WireSocket::Outcome::Done;
                const bool greeted =
                    sent && WireSocket::ReceiveFrame(fd, body, WireSocket::After(3000)) ==
                                WireSocket::Outcome::Done;
                // A hello that could not be sent counts as refused as well, because the server may
                // close the connection before it goes out.
                result = greeted ? 3 : 1;
            }
        }
        (void)!::write(report[1], &result, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char result = 0;
    // The parent has closed its own writing end, so a child that dies without a word gives 0 bytes
    // here instead of a wait without end.
    ASSERT_EQ(::read(report[0], &result, 1), 1);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(result, 1) << "the server must close a connection from another user";
    EXPECT_NE(Log().find("refused a connection from user 65534"), std::string::npos) << Log();

    // With the folder closed again, the other user does not even reach the socket.
    ::chmod(RuntimeFolder::Path().c_str(), 0700);
    const pid_t second = ::fork();
    if (second == 0) {
        // Starts as true so that a failed change of user counts as a failure: the exit status is 0
        // only when the connection was tried as the other user and failed.
        bool reached = true;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            reached = WireSocket::Connect(Socket()) >= 0;
        ::_exit(reached ? 1 : 0);
    }
    int status = 0;
    ::waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ServerProcess, AServerNeverUsesALinkOrAForeignFilePlantedBesideItsSocket) {
    // No server has run yet, so the folder has to be made before anything can be planted in it.
    RuntimeFolder::Ensure();
    const std::filesystem::path victim = dir_ / "victim";
    const std::filesystem::path absent = dir_ / "absent";
    // Three cases point at a file whose content must survive. The lock file points at a path that
    // does not exist, so opening it for creation through the link would show as a new file.
    struct Case {
        const char* name;
        std::string planted;
        bool hardLink;
        std::filesystem::path target;
    } cases[] = {
        {"pid file", Socket() + ".pid", false, victim},
        {"pid file with a second name", Socket() + ".pid", true, victim},
        {"lock file", Socket() + ".lock", false, absent},
        {"log", LogPath(), false, victim},
    };
    server_.startTimeoutMs = 1500;  // a server that refuses may linger as nobody's zombie
    UseServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, so that the check on its content speaks for that round
        // alone.
        std::ofstream(victim) << "precious\n";
        std::filesystem::remove(c.planted);  // what an earlier start left
        // A symbolic link can be told by its type, but a hard link opens as an ordinary file, and
        // only its link count shows the second name.
        if (c.hardLink)
            ASSERT_EQ(::link(c.target.c_str(), c.planted.c_str()), 0);
        else
            ASSERT_EQ(::symlink(c.target.c_str(), c.planted.c_str()), 0);
        auto [number, text] = Raised([&] { NewServer(); });
        EXPECT_EQ(number, ErrorNumbers::kCannotCreateObject) << text;
        EXPECT_EQ(FileText(victim), "precious\n");
        EXPECT_FALSE(std::filesystem::exists(absent)) << "nothing is made through a link";
        // Whatever the attempt left running is stopped before the next link is planted, so that
        // the cases do not mix.
        StopServer();
        std::filesystem::remove(c.planted);
    }
    // From here on the server has to start, so it gets a longer bound than the failing starts
    // above.
    server_.startTimeoutMs = 10000;
    UseServer();
    EXPECT_EQ(NewServer()->BusyText(), "Busy") << "the same folder serves once it is clean";
}

TEST_F(ServerProcess, AClientThatTakesNoRepliesStallsNobodyAndLosesNone) {
    auto other = NewServer();
    const int slow = Greeted(ProgIds::kServer);
    ASSERT_GE(slow, 0);
    // Calls sent one after another while none of their replies is read, until the sockets are
    // full both ways (the last may have gone only in part).
    uint32_t sent = 0;
    // The cap ends the loop even if the server goes on reading for ever; the assertion after it
    // then fails.
    while (sent < 100000) {
        const std::string request = WireProtocol::Encode(
            WireRequest{sent + 1, ServerWire::kBusyText, WireProtocol::kNoTick, ""});
        // A send that makes no headway for a second means that both directions are full: the
        // server has stopped reading because its replies find no room.
        if (WireSocket::SendFrame(slow, request, WireSocket::After(1000)) !=
            WireSocket::Outcome::Done)
            break;
        ++sent;
    }
    ASSERT_LT(sent, 100000u) << "the server should stop reading a client that reads nothing";
    EXPECT_EQ(other->BusyText(), "Busy");
    // The slow client was kept, and gets every reply once it reads.
    uint32_t replies = 0;
    std::string body;
    // The calls were numbered from 1, so after three replies the next has to be number 4. The loop
    // stops at a reply that is missing, late or out of order, and a request sent only in part was
    // never counted in sent.
    while (replies < sent &&
           WireSocket::ReceiveFrame(slow, body, WireSocket::After(10000)) ==
               WireSocket::Outcome::Done &&
           WireProtocol::DecodeReply(body).call == replies + 1)
        ++replies;
    EXPECT_EQ(replies, sent);
    ::close(slow);
}

TEST_F(ServerProcess, ABufferOfMillionsOfEmptyValuesIsRefusedWithoutTheServerGrowing) {
    auto other = NewServer();
    const pid_t pid = ServerPid();
    const int fd = Greeted(ProgIds::kServer);
    ASSERT_GE(fd, 0);
    // As many one-byte values as fit into one frame. Count, values and the two closing numbers
    // take entries + 12 bytes, which leaves 52 of the 64 for the request's own fields.
    const uint32_t entries = WireProtocol::kMaxFrame - 64;
    WireWriter state;
    state.PutU32(entries);
    state.PutRaw(std::string(entries, '\0'));  // each the type code of an empty value
    state.PutI32(static_cast<int32_t>(entries));
    state.PutU32(0);
    const auto reply =
        RawCall(fd, 1, ServerWire::kReadSetupDesc, WireProtocol::kNoTick, state.Take());
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->raised);
    EXPECT_EQ(reply->number, ErrorNumbers::kBadFileFormat) << reply->text;
    // VmHWM is the highest size ever reached, so memory taken for a moment and given back counts
    // too. The limit is 300 MB.
    EXPECT_LT(StatusKb(pid, "VmHWM"), 300 * 1024) << "peak resident size, kB";
    EXPECT_EQ(other->BusyText(), "Busy");
    ::close(fd);
}

TEST_F(ServerProcess, ConnectionsWithoutAGreetingAndMonitorsThatGoAreLogged) {
    NewServer();
    // Reads the log afresh at each call, so that Eventually can see a line appear.
    auto count = [&](const std::string& what) {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    WireWriter longFrame;
    // Announces 100000 bytes and sends only 8192. The server has to drop the connection on the
    // announced length, without waiting for the rest.
    longFrame.PutU32(100000);
    longFrame.PutRaw(std::string(8192, '\0'));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a request of another protocol", "GET / HTTP/1.1\r\nHost: zuno\r\n\r\n"},
        {"a frame that is no greeting", Frame("not a hello")},
        {"a greeting longer than any", longFrame.Take()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log grows over the cases, so each one compares with the count before it and expects
        // exactly one line more.
        const size_t before = count("a connection without greeting dropped");
        const int fd = WireSocket::Connect(Socket());
        ASSERT_GE(fd, 0);
        // MSG_NOSIGNAL turns a connection that the server has already closed into an error result;
        // otherwise SIGPIPE would end the test process.
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.bytes.size()));
        std::string body;
        EXPECT_EQ(WireSocket::ReceiveFrame(fd, body, WireSocket::After(10000)),
                  WireSocket::Outcome::Closed);
        EXPECT_TRUE(Eventually([&] {
            return count("a connection without greeting dropped") == before + 1;
        })) << Log();
        ::close(fd);
    }
    const int monitor = Greeted(workbench::MonitorWire::kClass);
    ASSERT_GE(monitor, 0);
    // Counted before the close, since the server may write its line at once.
    const size_t gone = count("monitor gone (connection closed)");
    ::close(monitor);
    EXPECT_TRUE(Eventually([&] { return count("monitor gone (connection closed)") == gone + 1; }))
        << Log();
}

TEST_F(ServerProcess, AServerOfOneProcessEndsWithItAndLeavesNoFiles) {
    // The child does nothing but exist, as the process that the server belongs to, until it is
    // killed below.
    const pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        ::pause();
        ::_exit(0);
    }
    server_.arguments = {"--owner", std::to_string(owner)};
    UseServer();
    EXPECT_EQ(NewServer()->BusyText(), "Busy");
    const pid_t pid = ServerPid();
    ASSERT_TRUE(Alive(pid));
    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
    // The owner was reaped right after it was killed, because a zombie keeps its pid and could
    // still pass for a living process.
    EXPECT_TRUE(Eventually([&] { return !Alive(pid); }));
    for (const std::string& left : {Socket(), Socket() + ".pid", Socket() + ".lock", LogPath()})
        EXPECT_FALSE(std::filesystem::exists(left)) << left;
}

TEST_F(ServerProcess, AServerOutOfDescriptorsRestsMakesRoomAndRecovers) {
    // The server with few descriptors: a shell sets the limit, then becomes the server.
    const std::filesystem::path limited = dir_ / "limited-server";
    // exec puts the server in the shell's place under the same pid, so the pid checks meet the
    // server and not a shell, and "$@" hands on the arguments unchanged.
    std::ofstream(limited) << "#!/bin/sh\nulimit -n 40\nexec " << ZUNO_INSTRUMENT_SERVER
                           << " \"$@\"\n";
    std::filesystem::permissions(limited, std::filesystem::perms::owner_all);
    server_.executable = limited.string();
    UseServer();
    auto first = NewServer();
    const pid_t pid = ServerPid();
    ASSERT_TRUE(Alive(pid));

    // Monitors take every descriptor the server has left; the next greeting waits unanswered.
    std::vector<int> monitors;
    int waiting = -1;
    // With a limit of 40 descriptors, 80 connections are more than enough. If the limit had no
    // effect, the loop would still end and the assertion below would fail.
    while (waiting < 0 && monitors.size() < 80) {
        // Connecting succeeds even when the server cannot accept, because the kernel queues the
        // connection. Only the missing welcome shows that the descriptors have run out.
        const int fd = WireSocket::Connect(Socket());
        ASSERT_GE(fd, 0);
        std::string body;
        ASSERT_EQ(
            WireSocket::SendFrame(fd,
                                  WireProtocol::Encode(WireHello{WireProtocol::kVersion,
                                                                 workbench::MonitorWire::kClass}),
                                  WireSocket::After(5000)),
            WireSocket::Outcome::Done);
        if (WireSocket::ReceiveFrame(fd, body, WireSocket::After(1000)) ==
            WireSocket::Outcome::Done)
            monitors.push_back(fd);
        else
            waiting = fd;
    }
    ASSERT_GE(waiting, 0) << "the server should have run out of descriptors";
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    const int64_t before = CpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // With 100 ticks to the second, this allows fewer than 50 in the second just slept. A server
    // that retried accept without a pause would use nearly all of them.
    EXPECT_LT(CpuTicks(pid) - before, perSecond / 2) << "a server that cannot accept must rest";
    EXPECT_NE(Log().find("cannot accept a connection (Too many open files)"), std::string::npos)
        << Log();

    // Room again: the waiting greeting is answered.
    for (int fd : monitors) ::close(fd);
    std::string welcome;
    // The hello was sent long ago and has waited in the socket since, so only the answer is still
    // to be read.
    EXPECT_EQ(WireSocket::ReceiveFrame(waiting, welcome, WireSocket::After(10000)),
              WireSocket::Outcome::Done);
    ::close(waiting);

    // Silent connections fill it and its backlog again: they make room for a client that greets.
    std::vector<int> silent;
    for (int i = 0; i < 60; ++i) {
        // Once the backlog is full, connecting would block, so each try is bounded and the first
        // failure ends the loop.
        const int fd = WireSocket::Connect(Socket(), WireSocket::After(500));
        if (fd < 0) break;
        silent.push_back(fd);
    }
    EXPECT_EQ(NewServer()->BusyText(), "Busy");
    EXPECT_NE(Log().find("dropped for room"), std::string::npos) << Log();
    for (int fd : silent) ::close(fd);
}

}  // namespace
}  // namespace zuno::testing
