// What a process killed mid-run keeps of what it stored: everything committed (by a commit of
// the host's, or by the store's own once a group is due), and of the rest at most the last
// group; never a damaged file, never a point out of order.
//
// The writer is any program that takes the data file as its last argument, stores points of
// result type 1, sample 1, scan after scan, prints "stored N" after each point, and takes
// --commit-every N (then prints "committed N" after each commit) or --pause-after N (then
// prints "paused N" and stores no more). ZUNO_STORE_WRITER names another program (with its
// arguments separated by spaces); the default is the test's own writer.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "host/MissingValues.h"
#include "workbench/storage/DataStore.h"

using namespace zuno;
using namespace zuno::workbench;

namespace {

std::vector<std::string> WriterCommand(const std::vector<std::string>& options,
                                       const std::string& dataFile) {
    std::vector<std::string> argv;
    const char* custom = std::getenv("ZUNO_STORE_WRITER");
    std::istringstream words(custom && *custom ? custom : ZUNO_STORE_WRITER);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dataFile);
    return argv;
}

// The writer, its standard output on a pipe; killed and waited for at the latest when it goes.
class Writer {
  public:
    explicit Writer(const std::vector<std::string>& command) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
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
        out_ = ::fdopen(fds[0], "r");
    }
    ~Writer() {
        Kill();
        if (out_) std::fclose(out_);
    }
    bool Started() const { return pid_ > 0 && out_; }

    // Reads lines until one starts with `word` and a number of at least `count`; that number,
    // or 0 when the writer ended first. `stored` follows the "stored" lines on the way.
    long ReadUntil(const char* word, long count, long& stored) {
        char line[64];
        const size_t length = std::strlen(word);
        while (std::fgets(line, sizeof line, out_)) {
            if (std::strncmp(line, "stored ", 7) == 0) stored = std::strtol(line + 7, nullptr, 10);
            if (std::strncmp(line, word, length) != 0 || line[length] != ' ') continue;
            const long n = std::strtol(line + length + 1, nullptr, 10);
            if (n >= count) return n;
        }
        return 0;
    }
    // SIGKILL; true when the writer was still running, so the kill is what ended it.
    bool Kill() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

  private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

// The points in the file, which must be the first ones stored, in order, each with its value.
long CheckedPrefix(const std::string& path) {
    auto data = DataStore::Open(path);
    EXPECT_GE(data->ResultCount(1), 1);
    if (data->Results().empty()) return 0;
    const AcqDataImpl::Result& r = data->Results()[0];
    long present = 0;
    for (double v : r.values)
        if (v != Missing::kNumber) ++present;
    for (long n = 0; n < present; ++n) {
        const auto scan = static_cast<int32_t>(n / r.points) + 1;
        const auto point = static_cast<int32_t>(n % r.points) + 1;
        EXPECT_NE(r.At(point, scan), Missing::kNumber) << "point " << point << " scan " << scan;
        if (r.At(point, scan) == Missing::kNumber) return present;
        if (!std::getenv("ZUNO_STORE_WRITER")) {
            EXPECT_EQ(r.At(point, scan), scan * 10000.0 + point + 0.25);
        }
    }
    return present;
}

}  // namespace

using KillTest = TempFolder;

TEST_F(KillTest, AKilledWriterKeepsEveryPointCommittedBeforeTheKill) {
    // A commit every scan, as before each report of new data to the host.
    const std::string path = File("killed.zdata");
    Writer writer(WriterCommand({"--commit-every", "911"}, path));
    ASSERT_TRUE(writer.Started());
    long stored = 0;
    const long committed = writer.ReadUntil("committed", 5 * 911, stored);
    ASSERT_TRUE(writer.Kill()) << "the writer finished before the kill";
    ASSERT_GT(committed, 0) << "the writer ended before it had committed enough";

    const long kept = CheckedPrefix(path);
    EXPECT_GE(kept, committed);
    // Nothing the writer had not yet stored, read from its output up to the kill or not.
    EXPECT_LE(kept, 200 * 911);
}

TEST_F(KillTest, PointsLeftAloneAreCommittedWithoutAnotherCall) {
    // After the last point no call comes: the store's own commit of the group puts it in the
    // file (within a fraction of a second; the wait here only bounds a very loaded machine).
    const std::string path = File("paused.zdata");
    constexpr long kStored = 1000;
    Writer writer(WriterCommand({"--pause-after", std::to_string(kStored)}, path));
    ASSERT_TRUE(writer.Started());
    long stored = 0;
    ASSERT_EQ(writer.ReadUntil("paused", kStored, stored), kStored);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    long inFile = 0;
    while ((inFile = CheckedPrefix(path)) < kStored && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(writer.Kill()) << "the writer ended by itself";
    EXPECT_EQ(inFile, kStored);
    EXPECT_EQ(CheckedPrefix(path), kStored);
}
