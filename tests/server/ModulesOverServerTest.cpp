// Both modules over the instrument server process, through their public operations: the same
// runs as in process, two hosts on one server, a server or a host that dies mid-scan, and a
// server that never answers.

#include <sys/wait.h>

#include "framework/base/ModMain.h"
#include "platform/DateTime.h"
#include "platform/ErrorNumbers.h"
#include "platform/Random.h"
#include "tests/server/ServerProcessFixture.h"
#include "workbench/refhost/RunSession.h"
#include "workbench/server/ServerProcessUse.h"
#include "workbench/storage/DataStore.h"

namespace zuno::testing {
namespace {

using workbench::RunOutcome;
using workbench::RunPlan;
using workbench::WorkbenchHost;

// Keeps one host at a time, with its module, its use of the server process and a trace of what it
// reported. Tests switch between a server and the in-process simulator by opening a new host.
class ModulesOverServer : public ServerProcessFixture {
  protected:
    void SetUp() override {
        ServerProcessFixture::SetUp();
        // The base SetUp registered the server class for direct use. It is taken out so that the
        // host, or ServerProcessUse, decides who serves it.
        ComponentRuntime::UnregisterClass(ProgIds::kServer);
        OpenHost(true);
        // Registered once, through the first host. Later hosts create modules without doing this
        // again, so the registration has to outlast the host object.
        host_->RegisterLibrary(ZUNO_SCAN3D_LIBRARY);
        host_->RegisterLibrary(ZUNO_TEMPSCAN_LIBRARY);
    }
    // The host lets go of its module and server before the base class stops the server and deletes
    // the folder.
    void TearDown() override {
        CloseHost();
        ServerProcessFixture::TearDown();
    }

    // A new host, on the server process or on its in-process simulator.
    void OpenHost(bool overServer) {
        CloseHost();
        ModMain::ReleaseServices();
        Random::Randomize(327680);  // type 3 samples take a random factor: both runs alike
        trace_.clear();
        // The host and the server use write to the same trace_, so their lines stand in the order
        // in which they happened.
        host_ = std::make_unique<WorkbenchHost>(
            [this](const std::string& line) { trace_ += line + "\n"; });
        // Made after the host because it needs the host's services; in process, use_ stays null.
        if (overServer)
            use_ = std::make_unique<workbench::ServerProcessUse>(
                host_->Services(), server_,
                [this](const std::string& line) { trace_ += line + "\n"; });
    }
    // Drops the module before the host that created it. Calling it twice does no harm, and the
    // tests rely on that: OpenHost and TearDown both call it whether or not a host is open.
    void CloseHost() {
        module_ = {};
        host_.reset();
        use_.reset();
        ModMain::ReleaseServices();
    }

    // Needs an open host and a name that FindKnownModule knows, as its result is dereferenced at
    // once. The reference returned is to module_, which the next Create or CloseHost replaces.
    WorkbenchHost::ModuleInstance& Create(const std::string& name) {
        module_ = host_->CreateModule(*workbench::FindKnownModule(name));
        host_->Configure(module_, 11475, 9285);
        return module_;
    }

    // A name other than ZUNOScan3D gets the temperature plan. The output goes under dir_, so
    // TearDown deletes it with the rest.
    RunPlan Plan(const std::string& name) {
        RunPlan plan;
        plan.outputDir = (dir_ / "out").string();
        if (name == "ZUNOScan3D") {
            plan.edits = {{"QVETimeUnit", "sec"}, {"QVEWLHigh", 400.0}, {"QVEWLLow", 300.0}};
            plan.regions = {{0, 20, 10}};
            plan.samples = {{"S1", 25, 1}, {"S2", 50, 3}};
        } else {
            plan.edits = {{"QVETempStart", 25.0}, {"QVETempEnd", 28.0}, {"QVEEquilTime", 5.0}};
        }
        return plan;
    }

    // Runs on whichever host is open, so OpenHost chooses between server and simulator beforehand.
    RunOutcome Run(const std::string& name) {
        Create(name);
        return workbench::RunMeasurement(*host_, module_, Plan(name));
    }

    std::unique_ptr<WorkbenchHost> host_;
    std::unique_ptr<workbench::ServerProcessUse> use_;
    WorkbenchHost::ModuleInstance module_;
    std::string trace_;
};

TEST_F(ModulesOverServer, ReferenceRunsGiveTheSameDataAndResultsAsInProcess) {
    for (const std::string name : {"ZUNOScan3D", "ZUNOTempScan"}) {
        SCOPED_TRACE(name);
        OpenHost(false);
        const RunOutcome local = Run(name);
        // Copied because the next OpenHost clears trace_.
        const std::string localTrace = trace_;
        OpenHost(true);
        const RunOutcome remote = Run(name);
        // The one difference: the host says which server process it uses.
        const size_t shown = trace_.find("instrument server: started process ");
        ASSERT_NE(shown, std::string::npos) << trace_;
        // Cuts from the found text through its line end: with shown at 100 and the newline at 140,
        // 41 characters go. What remains must match the local trace exactly.
        trace_.erase(shown, trace_.find('\n', shown) + 1 - shown);
        EXPECT_EQ(trace_, localTrace) << "every operation, status text and code alike";
        ASSERT_EQ(remote.code, 0) << remote.failedStep;
        ASSERT_EQ(local.code, 0) << local.failedStep;
        const auto& a = local.data->Results();
        const auto& b = remote.data->Results();
        ASSERT_EQ(a.size(), b.size());
        // Values are compared for equality with no tolerance, so a number that changed at all on
        // its way over the wire would fail here.
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].measured, b[i].measured);
            EXPECT_EQ(a[i].values, b[i].values) << "result " << i;
        }
        CloseHost();
        StopServer();  // the next module meets a fresh instrument, as in process
    }
}

TEST_F(ModulesOverServer, AServerKilledMidScanEndsTheSampleKeepsItsPointsAndComesBackClean) {
    Create("ZUNOScan3D");
    RunPlan plan = Plan("ZUNOScan3D");
    std::vector<std::tuple<int32_t, int32_t, double>> stored;
    plan.onPoint = [&](ResType, int32_t sample, int32_t point, int32_t scan, double value) {
        if (sample == 1) stored.emplace_back(point, scan, value);
        // Kills the server from inside the point callback, while the scan is still under way.
        // Points already on their way may still arrive, hence the check for at least 15 below.
        if (stored.size() == 15) KillServer();
    };
    const RunOutcome broken = workbench::RunMeasurement(*host_, module_, plan);
    EXPECT_EQ(broken.code, ErrorNumbers::kServerUnavailable) << broken.failedStep;
    EXPECT_EQ(broken.failedStep, "MeasureSample S1");
    // Even with its server gone, the measurement is closed by an ExitMeasurement that succeeds.
    EXPECT_NE(trace_.find("ExitMeasurement code 0"), std::string::npos) << trace_;
    EXPECT_NE(trace_.find("server died: The remote server machine does not exist"),
              std::string::npos)
        << trace_;
    // Opened again from the file, so the points are shown to be on disk and not just in the
    // outcome's memory.
    auto kept = workbench::DataStore::Open(broken.dataPath);
    const auto& result = kept->Results().at(0);
    ASSERT_GE(stored.size(), 15u);
    for (const auto& [point, scan, value] : stored)
        EXPECT_EQ(result.At(point, scan), value) << "point " << point << " scan " << scan;

    // A new SetInstrument starts a new server and gives a working proxy.
    ASSERT_EQ(module_.acq->SetInstrument(1, host_->InstrumentInfo()), 0);
    // The callback is removed so that the second run neither adds to stored nor meets the kill
    // condition.
    plan.onPoint = nullptr;
    const RunOutcome clean = workbench::RunMeasurement(*host_, module_, plan);
    EXPECT_EQ(clean.code, 0) << clean.failedStep;
    EXPECT_TRUE(clean.data->Measured(1, 1));
}

TEST_F(ModulesOverServer, ACallThatIsNeverAnsweredEndsTheOperationWith462) {
    // OpenHost hands server_ to a new ServerProcessUse, so the argument and the timeout have to be
    // set before it is called.
    server_.arguments = {"--setting", "silent=RunCommand"};
    // Long enough that the calls before the silent one are answered on a loaded machine.
    server_.callTimeoutMs = 2500;
    OpenHost(true);
    const auto start = std::chrono::steady_clock::now();
    const RunOutcome outcome = Run("ZUNOTempScan");
    // A wide bound: it tells an operation that ends through timeouts from one that hangs, and does
    // not measure the timeout itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(outcome.code, ErrorNumbers::kServerUnavailable);
    EXPECT_EQ(outcome.failedStep, "InitMeasurement");
    // The 2.5 s follows from callTimeoutMs above, so the two change together.
    EXPECT_NE(trace_.find("did not answer within 2.5 s"), std::string::npos) << trace_;
    EXPECT_NE(trace_.find("ExitMeasurement code 0"), std::string::npos);
}

// Another host in a process of its own: it runs `body` on its module and reports through a
// pipe; the parent tells it when to go on.
class OtherHost {
  public:
    // The child runs body inside this constructor and ends with _exit, so it never returns into
    // the test and runs no fixture teardown. It works on its own copy of the fixture's memory,
    // while the folder and the server's socket are shared. The parent returns at once.
    template <class Body>
    OtherHost(ModulesOverServer& fixture, Body body) {
        (void)fixture;
        if (::pipe(toParent_) != 0 || ::pipe(toChild_) != 0) return;
        pid_ = ::fork();
        // Each process closes the pipe ends it does not use. If the parent kept the child's
        // writing end open, Next would block for ever after the child died instead of seeing the
        // end of the pipe.
        if (pid_ == 0) {
            ::close(toParent_[0]);
            ::close(toChild_[1]);
            body([this](char c) { (void)!::write(toParent_[1], &c, 1); },
                 [this] {
                     char c;
                     (void)!::read(toChild_[0], &c, 1);
                 });
            ::_exit(0);
        }
        ::close(toParent_[1]);
        ::close(toChild_[0]);
    }
    ~OtherHost() {
        // The test matters: kill with a pid of -1 signals every process the user may signal. A
        // child still running after a failed assertion is ended here.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(toParent_[0]);
        ::close(toChild_[1]);
    }
    // Blocks until the child tells something, and gives 0 when the child has ended without a word,
    // so the comparison in the test fails.
    char Next() {
        char c = 0;
        return ::read(toParent_[0], &c, 1) == 1 ? c : 0;
    }
    void Go() { (void)!::write(toChild_[1], "g", 1); }
    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Marks the child as reaped, so the destructor does not signal a pid that may by now
        // belong to another process.
        pid_ = -1;
    }
    // Sends no signal, so the child's body must be able to finish by itself, after Go if it waits.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    int toParent_[2]{-1, -1};
    int toChild_[2]{-1, -1};
};

TEST_F(ModulesOverServer, WhileOneHostHoldsTheLockTheOtherHostsRunFailsAndTouchesNothing) {
    CloseHost();  // the hosts come after the fork
    OtherHost first(*this, [this](auto tell, auto wait) {
        OpenHost(true);
        Create("ZUNOTempScan");
        auto method = std::make_shared<workbench::HostMethodImpl>();
        auto data = std::make_shared<workbench::AcqDataImpl>();
        module_.acq->ClearMethod();
        const int32_t updated = module_.acq->UpdateMethod(method);
        data->InitFromMethod(*method);
        const int32_t init = module_.acq->InitMeasurement(method, data);
        if (updated != 0 || init != 0) std::fprintf(stderr, "%s", trace_.c_str());
        // The parent does not see the child's results, so one letter stands for success or failure
        // and the trace goes to stderr.
        tell(updated == 0 && init == 0 ? 'l' : 'x');
        wait();
        module_.acq->ExitMeasurement(method);
        CloseHost();
        // Told after ExitMeasurement and CloseHost, so the parent's second run starts once the
        // lock has been given back.
        tell('e');
    });
    ASSERT_EQ(first.Next(), 'l');
    OpenHost(true);
    const RunOutcome refused = Run("ZUNOTempScan");
    EXPECT_EQ(refused.failedStep, "InitMeasurement");
    EXPECT_NE(trace_.find("InitMeasurement code " + std::to_string(refused.code) +
                          " (Instrument is locked by another client)"),
              std::string::npos)
        << trace_;
    EXPECT_FALSE(refused.data->Measured(1, 1));
    first.Go();
    ASSERT_EQ(first.Next(), 'e');
    first.Wait();
    // Uses the host and module that were just refused: a refusal must leave them fit for another
    // run.
    const RunOutcome after = workbench::RunMeasurement(*host_, module_, Plan("ZUNOTempScan"));
    EXPECT_EQ(after.code, 0) << after.failedStep;
}

TEST_F(ModulesOverServer, AHostKilledMidScanHasItsScanStoppedAndItsLockFreed) {
    CloseHost();
    OtherHost doomed(*this, [this](auto tell, auto) {
        OpenHost(true);
        host_->Services().clock.SetRealTime(true);  // so that it is still scanning when killed
        Create("ZUNOScan3D");
        RunPlan plan = Plan("ZUNOScan3D");
        plan.edits = {{"QVETimeUnit", "sec"},
                      {"QVEWLHigh", 400.0},
                      {"QVEWLLow", 300.0},
                      {"QVEWLSpeed", 2880.0}};
        bool told = false;
        plan.onPoint = [&](ResType, int32_t, int32_t, int32_t, double) {
            // The first point proves that the scan is running; told keeps later points from
            // writing to the pipe.
            if (!told) tell('p');
            told = true;
        };
        workbench::RunMeasurement(*host_, module_, plan);
        std::fprintf(stderr, "%s", trace_.c_str());  // it should not get here
        tell('e');
    });
    ASSERT_EQ(doomed.Next(), 'p');
    doomed.Kill();
    // The server learns of the host's death in its own time, so its log is polled.
    EXPECT_TRUE(Eventually([&] {
        return Log().find("running command stopped, lock released") != std::string::npos;
    })) << Log();
    OpenHost(true);
    const RunOutcome next = Run("ZUNOScan3D");
    EXPECT_EQ(next.code, 0) << next.failedStep;
}

TEST_F(ModulesOverServer, AHostsOwnServerEndsWhenTheHostIsKilled) {
    CloseHost();
    OtherHost doomed(*this, [this](auto tell, auto wait) {
        // Built by hand because OpenHost does not ask for a server of the host's own.
        host_ = std::make_unique<WorkbenchHost>([](const std::string&) {});
        use_ = std::make_unique<workbench::ServerProcessUse>(host_->Services(), server_, nullptr,
                                                             /*ownServer=*/true);
        auto server = New<Server>(ProgIds::kServer);
        // An answered call proves that the server is up before the parent looks for its pid.
        tell(server->BusyText() == "Busy" ? 'c' : 'x');
        wait();
    });
    ASSERT_EQ(doomed.Next(), 'c');
    // Read before the kill, since the pid file is expected to vanish with the server.
    const pid_t pid = ServerPid();
    ASSERT_TRUE(Alive(pid));
    doomed.Kill();
    EXPECT_TRUE(Eventually([&] { return !Alive(pid); })) << "the host's own server outlived it";
    // The process has gone by now, so its files must already be removed; no waiting is needed.
    for (const std::string& left : {Socket(), Socket() + ".pid", Socket() + ".lock", LogPath()})
        EXPECT_FALSE(std::filesystem::exists(left)) << left;
}

}  // namespace
}  // namespace zuno::testing
