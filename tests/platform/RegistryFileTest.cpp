/*
 * Checks RegistryFile against real files: the line format, replacement in place, refusal of bad
 * content and the choice of path. ZUNO_REGISTRY decides which file is used, and the fixture points
 * it at a file of the test's own; some tests set it again midway to move the registry. Results are
 * checked as parsed entries and as raw text, the latter to show that a refused write changed
 * nothing.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ComponentRuntime.h"
#include "tests/platform/Raised.h"
#include "tests/platform/RegistryFixture.h"

namespace zuno {
namespace {

using testing::ErrorOf;
using testing::RaisedBy;

// The parse results are dereferenced unchecked while the program starts, so these literals must
// stay well formed.
const Guid kA = *Guid::Parse("{AAAAAAAA-0000-0000-0000-000000000001}");
const Guid kB = *Guid::Parse("{BBBBBBBB-0000-0000-0000-000000000002}");
const Guid kC = *Guid::Parse("{CCCCCCCC-0000-0000-0000-000000000003}");

class RegistryFileTest : public testing::RegistryFixture {
  protected:
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // RegistryFile reads it. Earlier content is replaced.
    void WriteFile(const std::string& content) { std::ofstream(RegistryPath()) << content; }
    // Gives the file exactly as stored, line ends included, or an empty string when it cannot be
    // opened.
    std::string FileText() {
        std::ifstream in(RegistryPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Keeps the order of the file, which the tests on replacement depend on.
    std::vector<std::string> ProgIds() {
        std::vector<std::string> ids;
        for (const auto& e : RegistryFile::Read()) ids.push_back(e.progId);
        return ids;
    }
};

TEST_F(RegistryFileTest, MissingFileIsAnEmptyRegistry) {
    EXPECT_EQ(RegistryFile::Path(), RegistryPath());
    EXPECT_TRUE(RegistryFile::Read().empty());
    // Removing from a missing file reports that nothing was found and must not create the file, as
    // the next check shows.
    EXPECT_FALSE(RegistryFile::Remove(kA));
    EXPECT_FALSE(std::filesystem::exists(RegistryPath()));
}

TEST_F(RegistryFileTest, AddAndRemoveKeepTheOtherEntries) {
    RegistryFile::Add({kA, "Test.A", "/lib/a.so"});
    RegistryFile::Add({kB, "Test.B", "/lib/b.so"});
    RegistryFile::Add({kC, "Test.C", "/lib/c.so"});
    // Pins the stored form: the header comes first, then one line per class with CLSID, ProgID and
    // path separated by tabs, in the order added. An ordinary library has no fourth field.
    EXPECT_EQ(FileText(), "# ZUNO component registry, format 1\n" + kA.ToString() +
                              "\tTest.A\t/lib/a.so\n" + kB.ToString() + "\tTest.B\t/lib/b.so\n" +
                              kC.ToString() + "\tTest.C\t/lib/c.so\n");

    // Same CLSID or same ProgID (in any case) replaces the entry in its place.
    RegistryFile::Add({kB, "Test.B2", "/lib/b2 with space.so"});
    RegistryFile::Add({*Guid::Parse("{DDDDDDDD-0000-0000-0000-000000000004}"), "TEST.C", "/d.so"});
    // Five calls to Add leave three entries. The second kB matched by CLSID and took a new ProgID;
    // "TEST.C" came with a new CLSID but matched "Test.C" by name, and its own spelling is kept.
    EXPECT_EQ(ProgIds(), (std::vector<std::string>{"Test.A", "Test.B2", "TEST.C"}));
    EXPECT_EQ(RegistryFile::Read()[1].libraryPath, "/lib/b2 with space.so");

    EXPECT_TRUE(RegistryFile::Remove(kB));
    EXPECT_FALSE(RegistryFile::Remove(kB));
    EXPECT_EQ(ProgIds(), (std::vector<std::string>{"Test.A", "TEST.C"}));
    EXPECT_EQ(RegistryFile::Read()[0].clsid, kA);
}

TEST_F(RegistryFileTest, AClassServedByAnExecutableKeepsItsMarker) {
    RegistryFile::Add({kA, "Test.A", "/lib/a.so"});
    RegistryFile::Add({kB, "Test.Server", "/bin/test-server", true});
    EXPECT_NE(FileText().find(kB.ToString() + "\tTest.Server\t/bin/test-server\texecutable\n"),
              std::string::npos)
        << FileText();
    const auto entries = RegistryFile::Read();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].executable);
    EXPECT_TRUE(entries[1].executable);
    EXPECT_EQ(entries[1].libraryPath, "/bin/test-server");
}

TEST_F(RegistryFileTest, CommentsAndBlankLinesAreKept) {
    // Mixes both kinds of line end; a carriage return after the header or an entry must not make
    // the file unreadable.
    WriteFile("# ZUNO component registry, format 1\r\n\n# mine\n" + kA.ToString() +
              "\tTest.A\t/lib/a.so\r\n");
    ASSERT_EQ(ProgIds(), (std::vector<std::string>{"Test.A"}));
    RegistryFile::Add({kB, "Test.B", "/lib/b.so"});
    // Add rewrites the file around its entries, so lines that are not entries have to be carried
    // over.
    EXPECT_NE(FileText().find("# mine\n"), std::string::npos);
    EXPECT_EQ(ProgIds(), (std::vector<std::string>{"Test.A", "Test.B"}));
}

TEST_F(RegistryFileTest, MalformedFileRaisesAndIsNeverOverwritten) {
    struct Case {
        std::string line;
        std::string problem;
    };
    const Case cases[] = {
        {kA.ToString() + "\tTest.A", "found 2 field(s)"},
        {kA.ToString() + "\tTest.A\t/a.so\textra", "found 4 field(s)"},
        {"{not-a-guid}\tTest.A\t/a.so", "bad CLSID"},
        {kA.ToString() + "\t \t/a.so", "empty ProgID"},
        {kA.ToString() + "\tTest.A\t", "empty library path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string content = "# ZUNO component registry, format 1\n" + kB.ToString() +
                                    "\tTest.B\t/b.so\n\n" + c.line + "\n";
        WriteFile(content);
        auto e = RaisedBy([] { RegistryFile::Read(); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Number(), ErrorNumbers::kBadFileFormat);
        // Finding the prefix at position 0 means that the message starts with the file and line.
        EXPECT_EQ(e->Text().rfind(RegistryPath() + ": line 4: ", 0), 0u) << e->Text();
        EXPECT_NE(e->Text().find(c.problem), std::string::npos) << e->Text();

        EXPECT_EQ(ErrorOf([] {
                      RegistryFile::Add({kC, "Test.C", "/c.so"});
                  }),
                  ErrorNumbers::kBadFileFormat);
        // kB itself is well formed and present, yet Remove must refuse: rewriting a file that was
        // only partly understood could lose the rest.
        EXPECT_EQ(ErrorOf([] { RegistryFile::Remove(kB); }), ErrorNumbers::kBadFileFormat);
        EXPECT_EQ(FileText(), content);
    }
}

TEST_F(RegistryFileTest, OtherFormatVersionIsNotRewritten) {
    // The header alone decides here. A file of another format is refused even for adding, so its
    // contents survive.
    const std::string content = "# ZUNO component registry, format 2\nwhatever\n";
    WriteFile(content);
    EXPECT_EQ(ErrorOf([] {
                  RegistryFile::Add({kC, "Test.C", "/c.so"});
              }),
              ErrorNumbers::kBadFileFormat);
    EXPECT_EQ(FileText(), content);
}

TEST_F(RegistryFileTest, EntriesThatCouldNotBeReadBackAreRefused) {
    RegistryFile::Add({kA, "Test.A", "/lib/a.so"});
    const std::string before = FileText();
    // An empty field is what reading rejects, a tab inside a ProgID would add a fourth field, and
    // a line break in the path would split the entry in two.
    for (const RegisteredClass& bad : std::vector<RegisteredClass>{{kB, "", "/b.so"},
                                                                   {kB, "Test\tB", "/b.so"},
                                                                   {kB, "#Test.B", "/b.so"},
                                                                   {kB, " Test.B", "/b.so"},
                                                                   {kB, "Test.B", ""},
                                                                   {kB, "Test.B", "/b\n.so"}}) {
        EXPECT_EQ(ErrorOf([&] { RegistryFile::Add(bad); }), ErrorNumbers::kInvalidProcedureCall)
            << bad.progId << bad.libraryPath;
    }
    EXPECT_EQ(FileText(), before);
}

TEST_F(RegistryFileTest, UnreadableOrUnwritableLocationRaisesNamingTheFile) {
    std::filesystem::create_directories(RegistryPath());  // a folder where the file should be
    auto e = RaisedBy([] { RegistryFile::Read(); });
    std::filesystem::remove(RegistryPath());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), ErrorNumbers::kPathFileAccessError);
    EXPECT_NE(e->Text().find(RegistryPath()), std::string::npos) << e->Text();

    // The folder check above holds for root as well, so only the part that depends on permissions
    // is skipped.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    // A folder of this test's own, so that other tests writing beside it are not disturbed.
    const auto folder = std::filesystem::path(RegistryPath() + ".ro");
    const std::string file = (folder / "registry").string();
    // Not set back at the end, because SetUp sets the variable again for each test.
    setenv("ZUNO_REGISTRY", file.c_str(), 1);
    // Creates the folder and a first entry while writing is still allowed.
    RegistryFile::Add({kA, "Test.A", "/lib/a.so"});
    // Without write permission no file can be created or renamed in the folder, while the existing
    // registry can still be read.
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto writeError = RaisedBy([] { RegistryFile::Add({kB, "Test.B", "/lib/b.so"}); });
    // Restored before the assertions, since ASSERT_TRUE may leave the test and a folder without
    // write permission cannot be emptied.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_TRUE(writeError);
    EXPECT_EQ(writeError->Number(), ErrorNumbers::kPathFileAccessError);
    EXPECT_NE(writeError->Text().find(file), std::string::npos) << writeError->Text();
    EXPECT_EQ(RegistryFile::Read().size(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no temp left
    std::filesystem::remove_all(folder);
}

TEST_F(RegistryFileTest, DefaultLocationFollowsTheConfigFolders) {
    const std::string saved = RegistryPath();
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied into strings because the pointers from getenv may no longer hold once setenv changes
    // the variables.
    const std::string savedHome = home ? home : "";
    // Kept as an optional so that an unset variable is not restored as an empty one.
    const std::optional<std::string> savedConfig =
        config ? std::optional<std::string>(config) : std::nullopt;

    // While this variable is set it decides the path, so the default location shows only without
    // it.
    unsetenv("ZUNO_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(RegistryFile::Path(), "/cfg/zuno/registry");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(RegistryFile::Path(), "/home/u/.config/zuno/registry");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryFile::Path(), "/home/u/.config/zuno/registry");

    // The checks above use EXPECT, so a failed one still reaches these lines and later tests in
    // the same process find their environment again.
    setenv("HOME", savedHome.c_str(), 1);
    if (savedConfig) setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
    setenv("ZUNO_REGISTRY", saved.c_str(), 1);
}

TEST_F(RegistryFileTest, WritingCreatesTheFolder) {
    // Two folder levels are missing here, so creating just the parent would not be enough.
    const std::string nested = RegistryPath() + ".d/sub/registry";
    setenv("ZUNO_REGISTRY", nested.c_str(), 1);
    RegistryFile::Add({kA, "Test.A", "/lib/a.so"});
    EXPECT_EQ(RegistryFile::Read().size(), 1u);
    // TearDown removes only the fixture's own file, so this tree has to be cleared here.
    std::filesystem::remove_all(RegistryPath() + ".d");
}

}  // namespace
}  // namespace zuno
