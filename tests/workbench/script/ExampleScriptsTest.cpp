// Each example script run end to end on the simulator, its whole trace compared with the
// reviewed trace beside it, in process and over the instrument server process. Set
// ZUNO_UPDATE_TRACES=1 to write the traces afresh after a deliberate change, then review the
// difference before keeping it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "workbench/script/RunScenario.h"
#include "workbench/server/ServerProcessUse.h"

namespace zuno::workbench {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first difference, unified-diff style, with a little context.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    const auto want = Lines(expected), got = Lines(actual);
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    if (i == want.size() && i == got.size()) return {};
    std::ostringstream out;
    out << "--- expected (" << want.size() << " lines)\n+++ actual (" << got.size()
        << " lines)\n@@ first difference at line " << i + 1 << " @@\n";
    const size_t from = i >= 3 ? i - 3 : 0;
    for (size_t k = from; k < i; ++k) out << " " << want[k] << "\n";
    for (size_t k = i; k < want.size() && k < i + 5; ++k) out << "-" << want[k] << "\n";
    for (size_t k = i; k < got.size() && k < i + 5; ++k) out << "+" << got[k] << "\n";
    return out.str();
}

// Every script runs in a process of its own, as the workbench runs it (the platform's process-wide
// services and loaded libraries start fresh); its trace comes back through a file. Over the
// server process the child gets a runtime folder of its own, which holds nothing of a server
// once the child has ended.
std::pair<int, std::string> RunInChild(const std::string& script, const HostOptions& host = {},
                                       bool overServer = false,
                                       const SimulatorSettings& instrument = {}) {
    static int runs = 0;
    const std::string tracePath =
        ::testing::TempDir() + std::filesystem::path(script).stem().string() + "-" +
        std::to_string(getpid()) + "-" + std::to_string(++runs) + ".actual";
    const std::string workDir = tracePath + ".work";
    std::filesystem::create_directories(workDir);
    const pid_t pid = fork();
    if (pid == 0) {
        // Tests of this program run in parallel: each run keeps its own registry file.
        const std::string registry = tracePath + ".registry";
        std::filesystem::remove(registry);
        setenv("ZUNO_REGISTRY", registry.c_str(), 1);
        if (overServer) {
            const std::string runtime = tracePath + ".runtime";
            std::filesystem::create_directories(runtime);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ServerProcessUse::Choose({.process = true, .ownServer = true});
        }
        std::ofstream out(tracePath, std::ios::binary);
        ScenarioOptions options;
        options.moduleDir = ZUNO_MODULE_DIR;
        options.workDir = workDir;
        options.host = host;
        options.instrument = instrument;
        const int rc = RunScenario(script, out, options);
        out.close();
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {rc, ReadAll(tracePath)};
}

void CheckExample(const std::string& name) {
    const std::string script = std::string(ZUNO_SCRIPTS_DIR) + "/" + name + ".zs";
    const std::string expectedPath = std::string(ZUNO_SCRIPTS_DIR) + "/" + name + ".trace";
    auto [rc, actual] = RunInChild(script);
    const char* update = std::getenv("ZUNO_UPDATE_TRACES");
    if (update && std::string(update) == "1") {
        std::ofstream(expectedPath, std::ios::binary) << actual;
        GTEST_SKIP() << "wrote " << expectedPath;
    }
    EXPECT_EQ(rc, 0) << actual.substr(actual.size() > 2000 ? actual.size() - 2000 : 0);
    const std::string expected = ReadAll(expectedPath);
    ASSERT_FALSE(expected.empty()) << "no reviewed trace " << expectedPath;
    const std::string difference = FirstDifference(expected, actual);
    EXPECT_TRUE(difference.empty()) << name << ".trace differs:\n" << difference;
}

// Whether the process is gone (a zombie nobody reaped yet is gone as well).
bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// A script's trace over the server process without the one line that names the server, after
// checking that the server was the script's own and is gone.
std::string OverServer(const std::string& script, const SimulatorSettings& instrument = {}) {
    const std::regex named(R"(\[ *0\.00\] instrument server: (started )?process (\d+) on .*)");
    auto [rc, actual] = RunInChild(script, {}, true, instrument);
    EXPECT_EQ(rc, 0) << actual.substr(actual.size() > 2000 ? actual.size() - 2000 : 0);
    std::string kept;
    std::vector<pid_t> servers;
    for (const std::string& line : Lines(actual)) {
        std::smatch m;
        if (std::regex_match(line, m, named))
            servers.push_back(std::stoi(m[2]));
        else
            kept += line + "\n";
    }
    EXPECT_EQ(servers.size(), 1u) << actual.substr(0, 2000);
    for (pid_t server : servers) {
        EXPECT_TRUE(Gone(server)) << "server process " << server << " left running";
        if (!Gone(server)) kill(server, SIGTERM);
    }
    return kept;
}

TEST(ExampleScripts, EachGivesTheSameTraceOverTheServerProcess) {
    for (const auto& entry : std::filesystem::directory_iterator(ZUNO_SCRIPTS_DIR)) {
        if (entry.path().extension() != ".zs") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string kept = OverServer(entry.path().string());
        const std::string expected =
            ReadAll(std::filesystem::path(entry.path()).replace_extension(".trace").string());
        EXPECT_EQ(FirstDifference(expected, kept), "");
    }
}

TEST(ExampleScripts, TheInstrumentSettingsAScriptStartsWithReachTheServerProcess) {
    const std::string script = std::string(ZUNO_SCRIPTS_DIR) + "/tempscan-melting.zs";
    SimulatorSettings instrument;
    instrument.seed = 7;  // other noise, so other readings
    instrument.tempRate = 4;
    const std::string inProcess = RunInChild(script, {}, false, instrument).second;
    EXPECT_NE(FirstDifference(ReadAll(std::string(ZUNO_SCRIPTS_DIR) + "/tempscan-melting.trace"),
                              inProcess),
              "");
    EXPECT_EQ(FirstDifference(inProcess, OverServer(script, instrument)), "");
}

TEST(ExampleScripts, Scan3DBasics) { CheckExample("scan3d-basics"); }

TEST(ExampleScripts, TempScanMelting) { CheckExample("tempscan-melting"); }

TEST(ExampleScripts, TheSameScriptGivesTheSameTraceTwice) {
    const std::string script = std::string(ZUNO_SCRIPTS_DIR) + "/tempscan-melting.zs";
    auto first = RunInChild(script);
    auto second = RunInChild(script);
    EXPECT_EQ(FirstDifference(first.second, second.second), "");
}

// What a host behaviour may not change: the operations' results, the expectations met and the
// stored data; without the time, which every line has.
std::string Outcomes(const std::string& trace) {
    std::string kept;
    for (const std::string& line : Lines(trace)) {
        const size_t end = line.find("] ");
        const std::string text = end == std::string::npos ? line : line.substr(end + 2);
        if (text.rfind("= ", 0) == 0 || text.rfind("points ", 0) == 0 ||
            text.rfind("  result ", 0) == 0 || text.rfind("  corrections ", 0) == 0 ||
            text.rfind("expect ", 0) == 0 || text.rfind("script error", 0) == 0)
            kept += text + "\n";
    }
    return kept;
}

TEST(ExampleScripts, EveryHostBehaviourGivesTheSameResultsAndData) {
    struct Behaviour {
        const char* name;
        const char* value;
    };
    const Behaviour behaviours[] = {
        {"reload", "every"}, {"reload", "between"}, {"curve-names", "base"}, {"orders", "unusual"}};
    for (const char* name : {"scan3d-basics", "tempscan-melting"}) {
        const std::string script = std::string(ZUNO_SCRIPTS_DIR) + "/" + name + ".zs";
        const std::string plain = Outcomes(RunInChild(script).second);
        ASSERT_FALSE(plain.empty());
        for (const Behaviour& b : behaviours) {
            SCOPED_TRACE(std::string(name) + " with " + b.name + "=" + b.value);
            HostOptions host;
            HostSettings::ApplyHost(host, b.name, b.value);
            auto [rc, trace] = RunInChild(script, host);
            EXPECT_EQ(rc, 0) << trace.substr(trace.size() > 2000 ? trace.size() - 2000 : 0);
            EXPECT_EQ(FirstDifference(plain, Outcomes(trace)), "");
            if (host.reload != HostOptions::Reload::Never || host.unusualOrders) {
                EXPECT_NE(trace.find(": host LoadAcqData"), std::string::npos);
            }
        }
    }
}

TEST(ExampleScripts, HostStatementsChangeTheHostForTheModulesLoadedAfter) {
    const std::string script = ::testing::TempDir() + "host-statements.zs";
    std::ofstream(script) << "host lack-class QVControls.QVGraph\n"
                             "module ZUNOTempScan\n"
                             "setup\n"
                             "call UpdateConfigDisplay\n"
                             "expect result = 429\n"
                             "host lack-class \"\"\n"
                             "instrument resolution strict\n";
    auto [rc, trace] = RunInChild(script);
    EXPECT_EQ(rc, 0) << trace;
    EXPECT_NE(trace.find("expect result = 429: ok"), std::string::npos) << trace;
    EXPECT_NE(trace.find("= UpdateConfigDisplay 429 (Cannot create object)"), std::string::npos)
        << trace;
}

}  // namespace
}  // namespace zuno::workbench
