// The two module libraries as component servers: registration, creation through the registry
// file, both in one process, their exports, and what bad registry input does.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/ComponentRuntime.h"
#include "tests/modules/ModuleFixture.h"

namespace zuno::testing {
namespace {

// Points the component runtime at a registry file private to the running test, then loads the two
// module libraries through the host fixture.
class ModuleLibraries : public ModuleFixture {
protected:
    // ZUNO_REGISTRY is set before the base set-up, so that anything run from there on already
    // finds this test's path.
    void SetUp() override {
        // Each test gets a registry file of its own.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        registry_ = std::filesystem::temp_directory_path() /
                    (std::string("zuno-modules-") + info->name() + ".registry");
        // A leftover from an aborted run would carry the same name. remove() does not fail when
        // the file is absent.
        std::filesystem::remove(registry_);
        setenv("ZUNO_REGISTRY", registry_.c_str(), 1);
        ModuleFixture::SetUp();
    }
    // Reverse order of SetUp: the registry file is still there while the base fixture shuts down.
    void TearDown() override {
        ModuleFixture::TearDown();
        std::filesystem::remove(registry_);
    }
    std::filesystem::path registry_;
};

// Reads the dynamic symbol table through nm, one symbol per line. A pipe that cannot be opened
// gives an empty set, which the caller's comparison with four names then reports as a failure.
std::set<std::string> ExportedSymbols(const std::string& library) {
    std::set<std::string> names;
    // popen hands the command to a shell; the quotes keep a path with blanks in one piece.
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        const size_t last = text.find_last_of(' ');
        // The name is the last field. In "0000000000001139 T DllGetClassObject\n" the last blank
        // is at 18 and the line end at 36, so 36 - 18 - 1 = 17 characters are taken from 19 on.
        if (last != std::string::npos) names.insert(text.substr(last + 1, text.find('\n') - last - 1));
    }
    pclose(pipe);
    return names;
}

TEST_F(ModuleLibraries, BothLoadIntoOneProcessEachServingItsControl) {
    host_->RegisterLibrary(ZUNO_SCAN3D_LIBRARY);
    host_->RegisterLibrary(ZUNO_TEMPSCAN_LIBRARY);
    auto scan = Query<UserControl>(ComponentRuntime::CreateObject("ZUNOScan3D.UCScan3D"));
    auto temp = Query<UserControl>(ComponentRuntime::CreateObject("ZUNOTempScan.UCTempScan"));
    ASSERT_TRUE(scan && temp);
    EXPECT_EQ(scan->Name(), "UCScan3D");
    EXPECT_EQ(temp->Name(), "UCTempScan");
    // The queried pointers are temporaries, gone at the end of each statement. One kept in a
    // variable would hold its object alive past scan.reset() below.
    EXPECT_EQ(Query<AcqModule>(scan)->UsedInstType(1), "ZUNS");
    EXPECT_EQ(Query<AcqModule>(temp)->UsedInstType(1), "ZUNO");

    // Each library registered its load-time messages with the host; only the temperature module
    // has "InvGF".
    auto& messages = *host_->Services().messages;
    EXPECT_NE(messages.RegisterMessage("AcqModule", "InstOffline", "", 0), 0);
    // Registering again serves as a lookup: the call passes an empty text, yet the text expected
    // back is the one the library gave when it loaded.
    const std::string invGF = messages.MessageText(
        messages.MessageCode(messages.RegisterMessage("AcqModule", "InvGF", "", 0)));
    EXPECT_EQ(invGF, "GFactor could not be calculated: Ihh=0 or Ihv=0");

    // A library may unload once its last object is gone, and each library is judged by its own
    // objects: releasing scan frees the first while temp still holds the second.
    EXPECT_FALSE(ServerLibrary::CanUnload(ZUNO_SCAN3D_LIBRARY));
    scan.reset();
    EXPECT_TRUE(ServerLibrary::CanUnload(ZUNO_SCAN3D_LIBRARY));
    EXPECT_FALSE(ServerLibrary::CanUnload(ZUNO_TEMPSCAN_LIBRARY));
}

TEST_F(ModuleLibraries, ExportOnlyTheFourEntryPoints) {
    const std::set<std::string> four = {"DllCanUnloadNow", "DllGetClassObject",
                                        "DllRegisterServer", "DllUnregisterServer"};
    for (const char* library : {ZUNO_SCAN3D_LIBRARY, ZUNO_TEMPSCAN_LIBRARY}) {
        std::set<std::string> exported;
        for (const std::string& s : ExportedSymbols(library)) {
            // The sanitizer runtime's own hooks are no part of the library.
            if (s.rfind("__", 0) == 0 || s.rfind("_fini", 0) == 0 || s.rfind("_init", 0) == 0)
                continue;
            exported.insert(s);
        }
        // Set equality makes an additional export fail the test just as a missing one does.
        EXPECT_EQ(exported, four) << library;
    }
}

TEST_F(ModuleLibraries, UnregisterRemovesTheClass) {
    host_->RegisterLibrary(ZUNO_SCAN3D_LIBRARY);
    EXPECT_TRUE(ComponentRuntime::IsRegistered("ZUNOScan3D.UCScan3D"));
    host_->UnregisterLibrary(ZUNO_SCAN3D_LIBRARY);
    EXPECT_FALSE(ComponentRuntime::IsRegistered("ZUNOScan3D.UCScan3D"));
    try {
        ComponentRuntime::CreateObject("ZUNOScan3D.UCScan3D");
        // FAIL also returns from the test body, so a creation that raises nothing cannot pass
        // unnoticed.
        FAIL() << "an unregistered class was created";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 429);
        EXPECT_NE(e.Text().find("ZUNOScan3D.UCScan3D"), std::string::npos);
    }
}

TEST_F(ModuleLibraries, BadRegistryInputGivesAClearErrorAndKeepsTheFile) {
    {
        // The inner block closes the stream, so the text is in the file before the runtime reads
        // it.
        std::ofstream out(registry_);
        out << "# ZUNO component registry, format 1\nthis line is not a class\n";
    }
    try {
        ComponentRuntime::CreateObject("ZUNOScan3D.UCScan3D");
        FAIL() << "a malformed registry was accepted";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 321);
        EXPECT_NE(e.Text().find(registry_.string()), std::string::npos);
    }
    // Registering on top of it fails and leaves the file as it was.
    EXPECT_ANY_THROW(host_->RegisterLibrary(ZUNO_SCAN3D_LIBRARY));
    std::ifstream in(registry_);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(second, "this line is not a class");
}

TEST_F(ModuleLibraries, ALibraryThatDoesNotExistCannotBeRegistered) {
    try {
        host_->RegisterLibrary("/nonexistent/libZUNOScan3D.so");
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 53);
    }
    // SetUp removed the file, so finding one here would mean that the failed registration had
    // created it.
    EXPECT_FALSE(std::filesystem::exists(registry_));
}

}  // namespace
}  // namespace zuno::testing
