// The workbench's own commands for the server process: server start|status|stop, and a run
// with --server process that says which server it used.

#include <sys/wait.h>

#include <cstdio>

#include "tests/server/ServerProcessFixture.h"

namespace zuno::testing {
namespace {

class WorkbenchServerCommands : public ServerProcessFixture {
  protected:
    // The command's output and exit code.
    std::pair<std::string, int> Workbench(const std::string& args) {
        const std::string command =
            "ZUNO_INSTRUMENT_SERVER=" + std::string(ZUNO_INSTRUMENT_SERVER) + " " + ZUNO_WORKBENCH +
            " " + args + " 2>&1";
        FILE* out = ::popen(command.c_str(), "r");
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
        const int status = ::pclose(out);
        return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
};

TEST_F(WorkbenchServerCommands, AServerThatOutlivesRunsIsStartedUsedAndStopped) {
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
    EXPECT_NE(run.find("instrument server: process " + std::to_string(pid)), std::string::npos)
        << run;
    EXPECT_TRUE(Alive(pid)) << "the server outlives the run";

    auto [stopped, stopCode] = Workbench("server stop");
    EXPECT_EQ(stopCode, 0) << stopped;
    EXPECT_TRUE(Eventually([&] { return !Alive(pid); }));
    EXPECT_EQ(Workbench("server status").second, 3);
}

}  // namespace
}  // namespace zuno::testing
