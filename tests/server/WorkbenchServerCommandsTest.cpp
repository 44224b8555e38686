// The workbench's own commands for the server process: server start|status|stop, runs with
// --server process that say which server they used, two workbench processes on one server, and
// a listener on the socket that is not our server, which is neither signalled nor used.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tests/server/ServerProcessFixture.h"
#include "workbench/server/MonitorProxy.h"

namespace zuno::testing {
namespace {

// Something else listening on the server's socket: it takes every connection and, unless
// silent, answers the greeting as `welcome` says. It runs on its own thread until destroyed.
class FakeListener {
  public:
    FakeListener(const std::string& socket, std::optional<WireWelcome> welcome)
        : socket_(socket), welcome_(std::move(welcome)) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, socket.c_str(), socket.size() + 1);
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
                 ::listen(fd_, 16) == 0;
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeListener() {
        stop_ = true;
        thread_.join();
        for (int fd : taken_) ::close(fd);
        ::close(fd_);
        ::unlink(socket_.c_str());
    }
    bool Bound() const { return bound_; }

  private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            taken_.push_back(fd);
            std::string hello;
            if (welcome_ && WireSocket::ReceiveFrame(fd, hello, WireSocket::After(2000)) ==
                                WireSocket::Outcome::Done)
                WireSocket::SendFrame(fd, WireProtocol::Encode(*welcome_), WireSocket::After(2000));
        }
    }
    std::string socket_;
    std::optional<WireWelcome> welcome_;
    int fd_ = -1;
    bool bound_ = false;
    std::vector<int> taken_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs the workbench program through the shell and judges it by its output and exit code. The
// programs inherit the fixture's runtime folder from the environment, so the server they start is
// the one that ServerPid and Socket find.
class WorkbenchServerCommands : public ServerProcessFixture {
  protected:
    // The workbench started with `args`, its output readable.
    static FILE* Open(const std::string& args) {
        // The arguments reach the shell unquoted, so they must not hold spaces within a path.
        // Error output is merged in, because tests look for messages from both streams.
        const std::string command =
            "ZUNO_INSTRUMENT_SERVER=" + std::string(ZUNO_INSTRUMENT_SERVER) + " " + ZUNO_WORKBENCH +
            " " + args + " 2>&1";
        // Returns while the program still runs, which lets a test start a second one beside it.
        // Each stream must go to Finish, which closes it.
        return ::popen(command.c_str(), "r");
    }
    // The rest of its output and its exit code.
    static std::pair<std::string, int> Finish(FILE* out) {
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
        // The output is read to its end first, so the program cannot block on a full pipe while
        // pclose waits for it. A program ended by a signal gives -1.
        const int status = ::pclose(out);
        return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
    static std::pair<std::string, int> Workbench(const std::string& args) {
        return Finish(Open(args));
    }
    // A short 3D run over the server process.
    std::string Run3D(const std::string& name, const std::string& more = "") const {
        // The wavelength range is 100 nm, which at 2880 nm/min takes about 2.1 s a scan.
        return "--server process run ZUNOScan3D --out " + (dir_ / name).string() +
               " --set QVEWLHigh=400 --set QVEWLLow=300 --set QVEWLSpeed=2880"
               " --set QVETimeUnit=sec --region 0,1,1 --sample S1 " +
               more;
    }
};

TEST_F(WorkbenchServerCommands, AServerThatOutlivesRunsIsStartedUsedAndStopped) {
    // Code 3 is the answer when no server runs, both here and after the stop at the end.
    EXPECT_EQ(Workbench("server status").second, 3);
    auto [started, code] = Workbench("server start");
    ASSERT_EQ(code, 0) << started;
    EXPECT_NE(started.find("instrument server: started"), std::string::npos) << started;
    const pid_t pid = ServerPid();
    ASSERT_TRUE(Alive(pid));

    const std::string out = (dir_ / "out").string();
    auto [run, runCode] = Workbench("--server process run ZUNOTempScan --out " + out +
                                    " --set QVETempStart=25 --set QVETempEnd=26");
    EXPECT_EQ(runCode, 0) << run;
    // The process id in the output shows that the run used the server already there and did not
    // start another.
    EXPECT_NE(run.find("instrument server: process " + std::to_string(pid)), std::string::npos)
        << run;
    EXPECT_TRUE(Alive(pid)) << "the server outlives the run";

    auto [stopped, stopCode] = Workbench("server stop");
    EXPECT_EQ(stopCode, 0) << stopped;
    EXPECT_TRUE(Eventually([&] { return !Alive(pid); }));
    EXPECT_EQ(Workbench("server status").second, 3);
}

TEST_F(WorkbenchServerCommands, WhileOneWorkbenchRunsTheOtherIsRefusedTheLockThenRuns) {
    ASSERT_EQ(Workbench("server start").second, 0);
    // Real time keeps this run going while the second one tries, and the printed points tell when
    // measuring has begun.
    FILE* first = Open(Run3D("first", "--real-time --print-points"));
    char line[512];
    std::string before;
    // The first point line proves that the run has got as far as measuring, so it holds the lock.
    // Lines before it are kept for the failure message.
    while (std::fgets(line, sizeof line, first) && std::string(line).rfind("point ", 0) != 0)
        before += line;
    ASSERT_FALSE(std::feof(first)) << before;

    auto [refused, refusedCode] = Workbench(Run3D("second"));
    EXPECT_EQ(refusedCode, 2) << refused;
    EXPECT_NE(refused.find("(Instrument is locked by another client)"), std::string::npos)
        << refused;
    EXPECT_EQ(refused.find("MeasureSample"), std::string::npos) << "nothing is measured";

    // Waits for the first run to end and give up the lock. The same command that was refused then
    // succeeds, so the lock was its only obstacle.
    auto [rest, firstCode] = Finish(first);
    EXPECT_EQ(firstCode, 0) << rest;
    auto [after, afterCode] = Workbench(Run3D("second"));
    EXPECT_EQ(afterCode, 0) << after;
    EXPECT_EQ(Workbench("server stop").second, 0);
}

TEST_F(WorkbenchServerCommands, AScriptGetsAServerOfItsOwnAndARunningServerKeepsItsSettings) {
    // A shared server runs as well: the script must not use it, and leaves it alone.
    ASSERT_EQ(Workbench("server start").second, 0);
    const pid_t shared = ServerPid();
    const std::string script = (dir_ / "probe.zs").string();
    std::ofstream(script) << "module ZUNOTempScan\nsetup\nexpect lock = unlocked\n";
    auto [trace, code] =
        Workbench("--server process script --no-times --instrument seed=7 " + script);
    EXPECT_EQ(code, 0) << trace;
    EXPECT_NE(trace.find("instrument server: process"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("process " + std::to_string(shared)), std::string::npos) << trace;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "zuno"))
        EXPECT_EQ(e.path().filename().string().rfind("zuno-instrument-server.", 0), 0u)
            << e.path() << " left behind";

    // Settings for the instrument go to a server the run starts, never to one that runs: the
    // run is refused rather than run on settings it did not ask for.
    auto [run, runCode] =
        Workbench("--server process run ZUNOTempScan --out " + (dir_ / "out").string() +
                  " --set QVETempStart=25 --set QVETempEnd=26"
                  " --instrument temp-rate=20");
    EXPECT_EQ(runCode, 1) << run;
    EXPECT_NE(run.find("runs already and keeps its own settings"), std::string::npos) << run;
    EXPECT_EQ(run.find("InitMeasurement"), std::string::npos) << run;

    auto [refused, refusedCode] =
        Workbench("--server process script --instrument temp-rate=fast " + script);
    EXPECT_NE(refusedCode, 0) << refused;
    EXPECT_EQ(refused.find("instrument server:"), std::string::npos) << refused;
    EXPECT_EQ(Workbench("server stop").second, 0);
}

// `server start --instrument` gives the server it starts its settings (and refuses them for one
// that runs); `server stop` refuses to stop a server while a run holds its instrument.
TEST_F(WorkbenchServerCommands, ServerStartTakesSettingsAndStopSparesAServerInUse) {
    auto [started, code] = Workbench("server start --instrument temp-rate=20");
    ASSERT_EQ(code, 0) << started;
    EXPECT_EQ(workbench::MonitorProxy(server_).Settings().tempRate, 20) << started;
    auto [again, againCode] = Workbench("server start --instrument temp-rate=5");
    EXPECT_EQ(againCode, 1) << again;
    EXPECT_NE(again.find("runs already and keeps its own settings"), std::string::npos) << again;
    EXPECT_EQ(workbench::MonitorProxy(server_).Settings().tempRate, 20);

    const pid_t pid = ServerPid();
    FILE* running = Open(Run3D("busy", "--real-time --print-points"));
    char line[512];
    std::string before;
    while (std::fgets(line, sizeof line, running) && std::string(line).rfind("point ", 0) != 0)
        before += line;
    ASSERT_FALSE(std::feof(running)) << before;
    auto [refused, refusedCode] = Workbench("server stop");
    EXPECT_EQ(refusedCode, 1) << refused;
    EXPECT_NE(refused.find("is in use"), std::string::npos) << refused;
    EXPECT_TRUE(Alive(pid));
    auto [rest, runCode] = Finish(running);
    EXPECT_EQ(runCode, 0) << rest;
    EXPECT_EQ(Workbench("server stop").second, 0);
}

TEST_F(WorkbenchServerCommands, AListenerThatIsNotOurServerIsNeitherSignalledNorUsed) {
    setenv("ZUNO_SERVER_START_TIMEOUT_MS", "1000", 1);
    RuntimeFolder::Ensure();
    // A process of ours that the pid file beside the socket names.
    const pid_t victim = ::fork();
    ASSERT_GE(victim, 0);
    if (victim == 0) {
        ::pause();
        ::_exit(0);
    }
    std::ofstream(Socket() + ".pid") << victim << "\n";
    auto greeting = [&](uint16_t version) {
        WireWelcome welcome;
        welcome.version = version;
        welcome.accepted = true;
        welcome.pid = victim;
        welcome.interfaceId = "ZUNO.Server.1";
        return welcome;
    };
    struct Case {
        const char* name;
        std::optional<WireWelcome> welcome;
        std::string says;
    } cases[] = {
        {"silent", std::nullopt, "does not answer the greeting"},
        {"naming another process", greeting(WireProtocol::kVersion),
         "but names process " + std::to_string(victim)},
        {"of another version", greeting(99), "speaks wire protocol version 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeListener listener(Socket(), c.welcome);
        ASSERT_TRUE(listener.Bound());
        auto [stopped, stopCode] = Workbench("server stop");
        EXPECT_EQ(stopCode, 1) << stopped;
        EXPECT_NE(stopped.find("nothing stopped: "), std::string::npos) << stopped;
        EXPECT_NE(stopped.find(c.says), std::string::npos) << stopped;
        EXPECT_TRUE(Alive(victim));
        auto [status, statusCode] = Workbench("server status");
        EXPECT_EQ(statusCode, 1) << status;
        EXPECT_NE(status.find(c.says), std::string::npos) << status;
        // A run that cannot use the server says why, not just the error's number.
        auto [run, runCode] =
            Workbench("--server process run ZUNOTempScan --out " + (dir_ / "out").string() +
                      " --set QVETempStart=25 --set QVETempEnd=26");
        EXPECT_NE(runCode, 0) << run;
        EXPECT_NE(run.find(c.says), std::string::npos) << run;
    }
    std::filesystem::remove(Socket() + ".pid");
    ::kill(victim, SIGKILL);
    ::waitpid(victim, nullptr, 0);
    unsetenv("ZUNO_SERVER_START_TIMEOUT_MS");
}

}  // namespace
}  // namespace zuno::testing
