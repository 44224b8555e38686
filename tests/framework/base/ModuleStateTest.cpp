/*
 * Loads two probe libraries and drives each through its single exported function, comparing what
 * they report with each other and with the test program's own copy of the framework. The fixture
 * registers the host's classes first and then drops kept services, so that each module creates its
 * services from those classes on first use. State built up in one module must not show in another:
 * entry counts, the message registry's address and the registered reference are checked in turn. A
 * last check reads the libraries' symbol tables, since a shared symbol could join their state.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "host/ProgIds.h"
#include "tests/framework/base/ModuleStateProbe.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/services/HostServices.h"

namespace zuno {
namespace {

// One loaded probe library.
class Probe {
  public:
    // RTLD_LOCAL keeps one library's symbols from resolving references in the other, and RTLD_NOW
    // makes an unresolved function fail the load here instead of in the middle of a test.
    explicit Probe(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) return;
        fn_ = reinterpret_cast<ZunoProbeFn>(dlsym(handle_, "ZunoProbe"));
    }
    ~Probe() {
        if (handle_) dlclose(handle_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // The call operator goes through fn_ unchecked, so this must be true before a probe is called.
    bool Loaded() const { return fn_ != nullptr; }
    int64_t operator()(int32_t op, const char* id = "") const { return fn_(op, id); }

  private:
    void* handle_;
    ZunoProbeFn fn_ = nullptr;
};

// The standard library's own templates (their type information, which the sanitizers ask for)
// may be emitted with default visibility; they are identical everywhere and hold no state.
bool IsStandardLibrarySymbol(const std::string& name) {
    // These are mangled prefixes for names in std; rfind with position 0 matches only at the start
    // of the name.
    for (const char* prefix : {"_ZTISt", "_ZTSSt", "_ZTVSt", "_ZNSt", "_ZNKSt", "_ZSt"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The dynamic symbols a library defines, as nm lists them, apart from the standard library's.
std::set<std::string> ExportedSymbols(const char* path) {
    std::set<std::string> names;
    const std::string command = std::string("nm -D --defined-only ") + path + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return names;
    char line[4096];
    while (fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // A line of nm ends with the name, as in "0000000000001139 T ZunoProbe", so the text after
        // the last space is kept.
        const size_t space = text.find_last_of(' ');
        const std::string name = space == std::string::npos ? text : text.substr(space + 1);
        if (!IsStandardLibrarySymbol(name)) names.insert(name);
    }
    return names;
}

class ModuleStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        workbench::RegisterHostObjectClasses();
        workbench::RegisterHostServices(services_);
        // Each module creates its own registry object, so the objects themselves show whose
        // they are.
        ComponentRuntime::RegisterClass(ProgIds::kMessageRegistry, []() -> UnknownPtr {
            return std::make_shared<workbench::MessageRegistryImpl>();
        });
        ModMain::ReleaseServices();
        ASSERT_TRUE(a_.Loaded()) << dlerror();
        ASSERT_TRUE(b_.Loaded()) << dlerror();
    }

    // GoogleTest runs this even when an assertion in SetUp failed, hence the checks before each
    // call.
    void TearDown() override {
        if (a_.Loaded()) a_(ProbeOp::kRelease);
        if (b_.Loaded()) b_(ProbeOp::kRelease);
        ModMain::ReleaseServices();
    }

    workbench::HostServices services_;
    Probe a_{ZUNO_PROBE_A};
    Probe b_{ZUNO_PROBE_B};
};

TEST_F(ModuleStateTest, EachLibraryKeepsItsOwnEntryRegistry) {
    EXPECT_EQ(a_(ProbeOp::kInitEntries), 0);
    EXPECT_EQ(a_(ProbeOp::kRegisterEntry, "Slit"), 1);
    EXPECT_EQ(a_(ProbeOp::kRegisterEntry, "Wl"), 2);
    EXPECT_EQ(b_(ProbeOp::kEntryCount), 0);

    EXPECT_EQ(b_(ProbeOp::kInitEntries), 0);
    EXPECT_EQ(b_(ProbeOp::kRegisterEntry, "Slit"), 1);  // no duplicate of the other's "Slit"
    EXPECT_EQ(a_(ProbeOp::kEntryCount), 2);
    EXPECT_EQ(MethodEntries::EntryCount(), 0);  // the test's own copy was never touched
}

TEST_F(ModuleStateTest, EachLibraryKeepsItsOwnServicesAndMessages) {
    const int64_t messagesA = a_(ProbeOp::kMessagesAddress);
    const int64_t messagesB = b_(ProbeOp::kMessagesAddress);
    // A raised error would come back negative, so a positive value is a real address.
    EXPECT_GT(messagesA, 0);
    EXPECT_GT(messagesB, 0);
    EXPECT_NE(messagesA, messagesB);
    EXPECT_EQ(a_(ProbeOp::kMessagesAddress), messagesA);  // kept once created
    EXPECT_NE(reinterpret_cast<intptr_t>(&ModMain::Messages()), messagesA);

    EXPECT_EQ(a_(ProbeOp::kRegisterLoadTimeMessages), 0);
    EXPECT_NE(a_(ProbeOp::kInvGF), 0);
    EXPECT_EQ(b_(ProbeOp::kInvGF), 0);
    EXPECT_EQ(ModMain::InvGF(), 0);
}

TEST_F(ModuleStateTest, ProbeLibrariesExportOnlyTheirEntryPoint) {
    for (const char* path : {ZUNO_PROBE_A, ZUNO_PROBE_B}) {
        const std::set<std::string> exported = ExportedSymbols(path);
        // With nm missing the pipe yields no lines, which gives an empty set and not an error.
        if (exported.empty()) GTEST_SKIP() << "nm is not available";
        EXPECT_EQ(exported, (std::set<std::string>{"ZunoProbe"})) << path;
    }
}

}  // namespace
}  // namespace zuno
