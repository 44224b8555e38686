// The server's log: bounded on disk by rotation, and never written through a link.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/server/ServerLog.h"

namespace zuno::workbench {
namespace {

class ServerLogFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string.
        std::string folder = (std::filesystem::temp_directory_path() / "zl-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        dir_ = folder;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // A file that cannot be opened reads as empty text.
    static std::string Text(const std::filesystem::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir_;
};

TEST_F(ServerLogFiles, ALogPastItsBoundIsRenamedOnceAndBegunAnew) {
    const std::filesystem::path path = dir_ / "server.log";
    {
        // Lines such as "10 event number 10" take 19 bytes with the line end, so 40 events make
        // 740 bytes and pass the bound of 200 several times.
        ServerLog log(path.string(), 200);
        for (int i = 0; i < 40; ++i) log.Event(i, "event number " + std::to_string(i));
    }
    {
        ServerLog again(path.string(), 200);  // a restarted server appends within the bound
        again.Event(40, "event number 40");
    }
    const std::string current = Text(path);
    const std::string older = Text(dir_ / "server.log.1");
    EXPECT_LE(current.size(), 200u);
    EXPECT_LE(older.size(), 200u);
    EXPECT_NE(current.find("40 event number 40\n"), std::string::npos) << current;
    // Nothing between the two is lost: the older ends where the current begins.
    const int firstCurrent = std::stoi(current.substr(0, current.find(' ')));
    // If the current log begins with event 31, the older one must hold event 30.
    EXPECT_NE(older.find(std::to_string(firstCurrent - 1) + " event number " +
                         std::to_string(firstCurrent - 1) + "\n"),
              std::string::npos)
        << older;
    // Despite several renames, one older file is kept.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "server.log.2"));
}

TEST_F(ServerLogFiles, ALinkInPlaceOfTheLogIsRefusedAndItsTargetUntouched) {
    const std::filesystem::path victim = dir_ / "victim";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // link is made.
    std::ofstream(victim) << "precious\n";
    const std::filesystem::path path = dir_ / "server.log";
    std::filesystem::create_symlink(victim, path);
    try {
        // Opening and writing both stand inside the try, so a refusal at either step counts.
        ServerLog log(path.string());
        log.Event(1, "written through the link");
        ADD_FAILURE() << "a link must be refused";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrorNumbers::kPermissionDenied);
        EXPECT_NE(e.Text().find("is a link"), std::string::npos) << e.Text();
    }
    // Comparing the whole text would show truncation as well as an added line.
    EXPECT_EQ(Text(victim), "precious\n");
}

}  // namespace
}  // namespace zuno::workbench
