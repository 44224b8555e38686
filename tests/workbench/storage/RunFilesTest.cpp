// The names of a run folder's files and the method that describes a run's data.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "tests/workbench/storage/TempFolder.h"
#include "workbench/storage/MethodFile.h"
#include "workbench/storage/RunFiles.h"
#include "workbench/storage/RunLock.h"

namespace zuno::workbench {
namespace {

namespace fs = std::filesystem;
using RunFiles::Kind;

TEST(RunFileNames, EveryNameBuiltParsesBackAndOtherNamesAreRefused) {
    for (Kind kind : {Kind::Data, Kind::Method, Kind::Table, Kind::Graph, Kind::Page}) {
        const auto parsed = RunFiles::Parse(RunFiles::FileName("ZUNOScan3D", kind));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->module, "ZUNOScan3D");
        EXPECT_EQ(parsed->kind, kind);
    }
    struct Case {
        const char* name;
        std::optional<Kind> kind;  // none: refused
        const char* module;
    } cases[] = {
        {"ZUNOTempScan-data.sqlite", Kind::Data, "ZUNOTempScan"},
        {"ZUNOTempScan-method.json", Kind::Method, "ZUNOTempScan"},
        {"my-module-page.svg", Kind::Page, "my-module"},
        {"x-table.txt", Kind::Table, "x"},
        {"-data.sqlite", std::nullopt, ""},                  // no module
        {"ZUNOTempScan-data.sqlite-wal", std::nullopt, ""},  // the database's own file
        {"ZUNOTempScan-data.sqlite.bak", std::nullopt, ""},  // a copy
        {"ZUNOTempScan_data.sqlite", std::nullopt, ""},      // another separator
        {"melt.sqlite", std::nullopt, ""},                   // a copy under another name
        {"run/ZUNOTempScan-data.sqlite", std::nullopt, ""},  // a path
        {"..\\ZUNOTempScan-data.sqlite", std::nullopt, ""},  // a path
        {".hidden-data.sqlite", std::nullopt, ""},           // a hidden file
        {"ZUNO\nTempScan-method.json", std::nullopt, ""},    // a control character
        {"run.lock", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = RunFiles::Parse(c.name);
        ASSERT_EQ(parsed.has_value(), c.kind.has_value());
        if (!parsed) continue;
        EXPECT_EQ(parsed->kind, *c.kind);
        EXPECT_EQ(parsed->module, c.module);
    }
    EXPECT_EQ(RunFiles::FolderName("2026-12-18_193012", "ZUNOTempScan", 1),
              "2026-12-18_193012_ZUNOTempScan");
    EXPECT_EQ(RunFiles::FolderName("2026-12-18_193012", "ZUNOTempScan", 3),
              "2026-12-18_193012_ZUNOTempScan-3");
}

class RunFilesTest : public TempFolder {
  protected:
    // A run folder under the test's folder holding the data file of the fixture's version.
    std::string Run(const std::string& folder, const char* fixture) {
        fs::create_directories(File(folder));
        const std::string data = RunFiles::PathIn(File(folder), "ZUNOTempScan", Kind::Data);
        fs::copy_file(std::string(ZUNO_STORAGE_FIXTURES) + "/" + fixture, data);
        return data;
    }
    static void WriteMethod(const std::string& path, const std::string& moduleID) {
        HostMethodImpl method;
        method.SetName("beside");
        method.SetModuleID(moduleID);
        method.SetParam("Ordinate", ValueType::Text, "T");
        MethodFile::Save(method, path);
    }
    static std::string Ordinate(const RunFiles::RunMethod& found) {
        return found.method->GetParam("Ordinate", "").AsText();
    }
};

TEST_F(RunFilesTest, TheRunsOfAFolderAreItsFoldersWithData) {
    Run("2026-12-18_193012_ZUNOTempScan", "melting-v2.zdata");
    Run("2026-12-17_080000_ZUNOTempScan", "melting-v1.zdata");
    fs::create_directories(File("empty"));
    fs::create_directories(File("copied"));
    fs::copy_file(std::string(ZUNO_STORAGE_FIXTURES) + "/melting-v2.zdata",
                  File("copied/melt.sqlite"));
    fs::create_directories(File("named/ZUNOTempScan-data.sqlite"));  // a folder, no data file
    EXPECT_EQ(RunFiles::RunsIn(File("")),
              (std::vector<std::string>{File("2026-12-17_080000_ZUNOTempScan"),
                                        File("2026-12-18_193012_ZUNOTempScan")}));
    EXPECT_TRUE(RunFiles::DataFilesIn(File("named")).empty());
    EXPECT_TRUE(RunFiles::DataFilesIn(File("missing")).empty());
    EXPECT_TRUE(RunFiles::RunsIn(File("missing")).empty());
}

TEST_F(RunFilesTest, ARunIsStillWritingWhileAProcessHoldsItsLock) {
    Run("run", "melting-v2.zdata");
    EXPECT_FALSE(RunFiles::StillWriting(File("run")));
    const std::string lock = File("run") + "/" + RunLock::kFileName;
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(RunFiles::StillWriting(File("run")));
    ::close(fd);
    EXPECT_FALSE(RunFiles::StillWriting(File("run"))) << "a lock left behind: killed, not writing";
}

// Another user may place a pipe or a link under the lock's name in a shared folder of runs.
TEST_F(RunFilesTest, APipeOrALinkNamedAsTheLockIsNoRunWriting) {
    // Opening a pipe to read waits for a writer unless asked not to: the check runs in a child
    // that an alarm ends, so a wait fails the test instead of holding it up.
    fs::create_directories(File("piped"));
    ASSERT_EQ(::mkfifo((File("piped") + "/" + RunLock::kFileName).c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(60);
        ::_exit(RunFiles::StillWriting(File("piped")) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;

    // A link to the lock another run holds is not this folder's lock, and a folder that has a
    // lock file already cannot be locked for a run.
    Run("run", "melting-v2.zdata");
    const int lock = RunLock::Take(File("run"));
    ASSERT_GE(lock, 0);
    fs::create_directories(File("linked"));
    fs::create_symlink(File("run") + "/" + RunLock::kFileName,
                       File("linked") + "/" + RunLock::kFileName);
    EXPECT_TRUE(RunFiles::StillWriting(File("run")));
    EXPECT_FALSE(RunFiles::StillWriting(File("linked")));
    EXPECT_EQ(RunLock::Take(File("linked")), -1);
    RunLock::Release(File("run"), lock);
    EXPECT_FALSE(fs::exists(File("run") + "/" + RunLock::kFileName));
}

TEST_F(RunFilesTest, TheMethodBesideTheDataComesFirstThenTheOneTheDataKeeps) {
    const std::string kept = Run("kept", "melting-v2.zdata");
    const std::string old = Run("old", "melting-v1.zdata");
    const std::string id = "VAVoruVura";

    // Only the copy in the data file (ordinate A).
    EXPECT_EQ(RunFiles::MethodBeside(kept), "");
    RunFiles::RunMethod found = RunFiles::MethodOf(kept, "", id);
    ASSERT_TRUE(found.method);
    EXPECT_EQ(found.file, "");
    EXPECT_EQ(Ordinate(found), "A");
    EXPECT_EQ(found.From(kept), "the method stored in " + kept);
    // A file of the first version keeps none.
    EXPECT_EQ(RunFiles::MethodOf(old, "", id).method, nullptr);

    // The method file beside the data (ordinate T) comes first, and one the user names before it.
    const std::string beside = RunFiles::PathIn(File("kept"), "ZUNOTempScan", Kind::Method);
    WriteMethod(beside, id);
    EXPECT_EQ(RunFiles::MethodBeside(kept), beside);
    found = RunFiles::MethodOf(kept, "", id);
    EXPECT_EQ(found.file, beside);
    EXPECT_EQ(Ordinate(found), "T");
    EXPECT_EQ(found.From(kept), beside);
    found = RunFiles::MethodOf(old, beside, id);
    EXPECT_EQ(found.file, beside);
    EXPECT_EQ(Ordinate(found), "T");
}

TEST_F(RunFilesTest, AMethodOfAnotherModuleOrAMissingOneIsRefused) {
    const std::string kept = Run("kept", "melting-v2.zdata");
    WriteMethod(RunFiles::PathIn(File("kept"), "ZUNOTempScan", Kind::Method), "Tavorex3D");
    ExpectError(321, "Tavorex3D", [&] { RunFiles::MethodOf(kept, "", "VAVoruVura"); });
    ExpectError(53, "missing.json", [&] { RunFiles::MethodOf(kept, File("missing.json"), ""); });
    // A copy under another name has no method beside it, whatever lies in its folder.
    fs::copy_file(kept, File("kept/melt.sqlite"));
    EXPECT_EQ(RunFiles::MethodBeside(File("kept/melt.sqlite")), "");
    EXPECT_EQ(Ordinate(RunFiles::MethodOf(File("kept/melt.sqlite"), "", "VAVoruVura")), "A");
}

}  // namespace
}  // namespace zuno::workbench
