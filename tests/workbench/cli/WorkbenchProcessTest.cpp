// The workbench as a process: killed during a run it loses nothing the host was told of, and Ctrl-C
// during a run in real time ends the run cleanly with the data kept.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/CurveSetImpl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/storage/DataStore.h"

namespace zuno::workbench {
namespace {

namespace fs = std::filesystem;

// A workbench run in real time: three 3D scans of 100 nm at the fastest speed, one after the
// other, every point printed as it is stored.
class WorkbenchProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterHostObjectClasses();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               (std::string("zuno-process-") + info->name() + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the run; its standard output comes through out_.
    void Start(bool printPoints = true) {
        StartWith({"--real-time", printPoints ? "--print-points" : "--keep-results", "--set",
                   "QVEWLHigh=400", "--set", "QVEWLLow=300", "--set", "QVEWLSpeed=2880", "--set",
                   "QVETimeUnit=sec", "--region", "0,4,2"});
    }

    // Starts `run ZUNOScan3D --out <dir>/runs` with these options.
    void StartWith(const std::vector<std::string>& options) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const std::string registry = (dir_ / "registry").string();
        const std::string out = (dir_ / "runs").string();
        std::vector<std::string> args{ZUNO_WORKBENCH, "run", "ZUNOScan3D", "--out", out};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            setenv("ZUNO_REGISTRY", registry.c_str(), 1);
            execv(ZUNO_WORKBENCH, argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        out_ = fdopen(pipeFds[0], "r");
    }

    // Reads the run's lines until `count` points were reported, and then on to the line that
    // contains `until` when one is given; the points by (point, scan).
    std::map<std::pair<int, int>, double> ReadPoints(size_t count, const char* until = nullptr) {
        std::map<std::pair<int, int>, double> points;
        char line[512];
        bool reached = until == nullptr;
        while ((points.size() < count || !reached) && fgets(line, sizeof line, out_)) {
            if (until && points.size() >= count && std::strstr(line, until)) reached = true;
            int type, sample, point, scan;
            double value;
            if (std::sscanf(line, "point %d %d %d %d %lf", &type, &sample, &point, &scan, &value) ==
                5)
                points[{point, scan}] = value;
        }
        return points;
    }

    // Reads the run's lines up to and with the first that holds `text`.
    std::string ReadThrough(const std::string& text) {
        std::string read;
        char line[512];
        while (fgets(line, sizeof line, out_)) {
            read += line;
            if (std::string(line).find(text) != std::string::npos) break;
        }
        return read;
    }

    std::string ReadRest() {
        std::string rest;
        char line[512];
        while (fgets(line, sizeof line, out_)) rest += line;
        return rest;
    }

    // The run's own folder under --out.
    fs::path RunFolder() const {
        std::vector<fs::path> folders;
        for (const auto& e : fs::directory_iterator(dir_ / "runs"))
            if (e.is_directory()) folders.push_back(e.path());
        EXPECT_EQ(folders.size(), 1u);
        return folders.empty() ? dir_ : folders.front();
    }

    int Wait() {
        int status = 0;
        waitpid(child_, &status, 0);
        if (out_) fclose(out_);
        out_ = nullptr;
        return status;
    }

    fs::path dir_;
    pid_t child_ = -1;
    FILE* out_ = nullptr;
};

TEST_F(WorkbenchProcess, AKilledRunKeepsEveryPointTheHostWasToldOf) {
    // Points are committed in groups, and at the latest before the module's NewDataAvail
    // reaches the host: killed right after one, the run has every point stored before it.
    Start();
    const auto reported = ReadPoints(30, "event NewDataAvail");
    ASSERT_GE(reported.size(), 30u);
    kill(child_, SIGKILL);
    Wait();

    auto data = DataStore::Open((RunFolder() / "ZUNOScan3D-data.sqlite").string());
    std::vector<std::vector<double>> scans;
    auto x = std::make_shared<DataVectorImpl>();
    auto curves = std::make_shared<CurveSetImpl>();
    ASSERT_GE(data->ResultCount(1), 1);
    data->ResultData(1, 1, 1, *x, *curves);
    for (const auto& [at, value] : reported) {
        const auto [point, scan] = at;
        ASSERT_LE(scan, curves->Count());
        EXPECT_EQ(curves->Vector(scan)->Item(point), value)
            << "point " << point << " scan " << scan;
    }
}

TEST_F(WorkbenchProcess, CtrlCStopsTheRunCleanlyAndKeepsTheData) {
    Start();
    const auto reported = ReadPoints(10);
    ASSERT_EQ(reported.size(), 10u);
    kill(child_, SIGINT);
    const std::string rest = ReadRest();
    const int status = Wait();
    ASSERT_TRUE(WIFEXITED(status)) << rest;
    EXPECT_NE(rest.find("interrupt: stop requested"), std::string::npos) << rest;
    EXPECT_NE(rest.find("ExitMeasurement code 0"), std::string::npos) << rest;
    EXPECT_TRUE(fs::exists(RunFolder() / "ZUNOScan3D-table.txt"));
    auto data = DataStore::Open((RunFolder() / "ZUNOScan3D-data.sqlite").string());
    EXPECT_GE(data->ResultCount(1), 1);
}

// Without --real-time the run goes at the simulator's pace, and a SIGTERM or Ctrl-C still
// stops it cleanly: the outputs are written and neither the lock nor the data file's journal
// is left behind. The run prints far more than a pipe holds, so it is still measuring (blocked
// on its output) when the signal comes.
TEST_F(WorkbenchProcess, SignalsStopARunInSimulatedTimeCleanly) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove_all(dir_ / "runs");
        StartWith({"--print-points", "--no-analysis", "--set", "QVEWLHigh=400", "--set",
                   "QVEWLLow=300", "--set", "QVEWLStep=1", "--set", "QVETimeUnit=sec", "--region",
                   "0,600,10"});
        ASSERT_EQ(ReadPoints(10).size(), 10u);
        kill(child_, signal);
        const std::string rest = ReadRest();
        const int status = Wait();
        ASSERT_TRUE(WIFEXITED(status)) << rest;
        EXPECT_EQ(WEXITSTATUS(status), 2) << "a stopped run: " << rest;
        EXPECT_NE(rest.find("interrupt: stop requested"), std::string::npos) << rest;
        EXPECT_NE(rest.find("ExitMeasurement code 0"), std::string::npos) << rest;
        EXPECT_EQ(rest.find("MeasureSample Sample B"), std::string::npos) << rest;
        const fs::path folder = RunFolder();
        EXPECT_TRUE(fs::exists(folder / "ZUNOScan3D-table.txt"));
        EXPECT_TRUE(fs::exists(folder / "ZUNOScan3D-graph.svg"));
        EXPECT_FALSE(fs::exists(folder / "run.lock"));
        EXPECT_FALSE(fs::exists(folder / "ZUNOScan3D-data.sqlite-wal"));
        auto data = DataStore::Open((folder / "ZUNOScan3D-data.sqlite").string());
        EXPECT_GE(data->ResultCount(1), 1);
    }
}

// The user's abort ends the run: the sample being measured ends, no further sample starts, and
// the run still ends with ExitMeasurement and leaves its data and outputs.
TEST_F(WorkbenchProcess, ADoubleCtrlCAbortsTheRunWithoutStartingAnotherSample) {
    Start();
    ASSERT_EQ(ReadPoints(10).size(), 10u);
    kill(child_, SIGINT);
    // Two signals sent before the first is handled would arrive as one.
    std::string rest = ReadThrough("interrupt: stop requested");
    kill(child_, SIGINT);
    rest += ReadRest();
    const int status = Wait();
    ASSERT_TRUE(WIFEXITED(status)) << rest;
    EXPECT_NE(rest.find("interrupt: abort requested"), std::string::npos) << rest;
    EXPECT_EQ(rest.find("MeasureSample Sample B"), std::string::npos) << rest;
    EXPECT_NE(rest.find("ExitMeasurement code 0"), std::string::npos) << rest;
    EXPECT_TRUE(fs::exists(RunFolder() / "ZUNOScan3D-table.txt"));
    EXPECT_TRUE(fs::exists(RunFolder() / "ZUNOScan3D-graph.svg"));
}

// Output to a pipe comes line by line as the run goes, not all at its end.
TEST_F(WorkbenchProcess, APipeGetsEachLineAsItHappens) {
    Start(false);
    char line[512];
    bool seen = false;
    while (!seen && fgets(line, sizeof line, out_))
        seen = std::string(line).find("InitMeasurement code 0") != std::string::npos;
    ASSERT_TRUE(seen);
    int status = 0;
    EXPECT_EQ(waitpid(child_, &status, WNOHANG), 0) << "the run is still going";
    kill(child_, SIGKILL);
    Wait();
}

}  // namespace
}  // namespace zuno::workbench
