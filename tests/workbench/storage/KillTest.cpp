// A process killed mid-run keeps every point it stored before the kill.
//
// The writer is any program that takes the data file as its last argument, stores points of
// result type 1, sample 1, scan after scan, and prints the number stored so far on a line of
// its own after each point. ZUNO_STORE_WRITER names another program (the workbench itself,
// with its arguments separated by spaces); the default is the test's own writer.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "TempFolder.h"
#include "host/MissingValues.h"
#include "workbench/storage/DataStore.h"

using namespace zuno;
using namespace zuno::workbench;

namespace {

std::vector<std::string> WriterCommand(const std::string& dataFile) {
    std::vector<std::string> argv;
    const char* custom = std::getenv("ZUNO_STORE_WRITER");
    std::istringstream words(custom && *custom ? custom : ZUNO_STORE_WRITER);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.push_back(dataFile);
    return argv;
}

// Starts the writer with its standard output on a pipe; the pid and the reading end.
std::pair<pid_t, FILE*> Start(const std::vector<std::string>& command) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, nullptr};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, ::fdopen(fds[0], "r")};
}

}  // namespace

using KillTest = TempFolder;

TEST_F(KillTest, AKilledWriterLosesNoPointItReportedStored) {
    constexpr long kKillAfter = 500;
    std::string path = File("killed.zdata");
    auto [pid, out] = Start(WriterCommand(path));
    ASSERT_GT(pid, 0);
    ASSERT_NE(out, nullptr);

    long reported = 0;
    char line[64];
    while (reported < kKillAfter && std::fgets(line, sizeof line, out))
        reported = std::strtol(line, nullptr, 10);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::fclose(out);
    ASSERT_GE(reported, kKillAfter) << "the writer ended before it had stored enough";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before the kill";

    auto data = DataStore::Open(path);
    ASSERT_GE(data->ResultCount(1), 1);
    const AcqDataImpl::Result& r = data->Results()[0];
    long stored = 0;
    for (double v : r.values)
        if (v != Missing::kNumber) ++stored;
    EXPECT_GE(stored, reported);
    // The points come scan after scan; the first `reported` of them are all there.
    for (long n = 0; n < reported; ++n) {
        int32_t scan = static_cast<int32_t>(n / r.points) + 1;
        int32_t point = static_cast<int32_t>(n % r.points) + 1;
        ASSERT_NE(r.At(point, scan), Missing::kNumber) << "point " << point << " scan " << scan;
        if (!std::getenv("ZUNO_STORE_WRITER")) {
            EXPECT_EQ(r.At(point, scan), scan * 10000.0 + point + 0.25);
        }
    }
}
