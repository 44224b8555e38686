/*
 * Takes a real server library through its life: registering it in the registry file, creating
 * objects by ProgID or CLSID, asking whether it may be unloaded and unregistering it. Failures are
 * checked for the error number and for a text that names the file at fault. The count of live
 * objects is kept inside the server, so its objects must be released before unloading is expected
 * to be possible.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ComponentRuntime.h"
#include "platform/Dispatch.h"
#include "tests/platform/Raised.h"
#include "tests/platform/RegistryFixture.h"

namespace zuno {
namespace {

using testing::ErrorOf;
using testing::RaisedBy;

// The build passes the path in as a macro.
const std::string kServer = ZUNO_TEST_SERVER_PATH;
// Must stay equal to the CLSID in TestServer.cpp, which keeps its copy to itself.
const Guid kCounterClsid = *Guid::Parse("{5E1F0C2A-7B3D-4E9F-8A61-0D2C4B6E8F10}");

class ServerLibraryTest : public testing::RegistryFixture {
  protected:
    void SetUp() override {
        // The base goes first, as it points ZUNO_REGISTRY at this test's own file.
        RegistryFixture::SetUp();
        ComponentRuntime::ResetInProcessClasses();
    }
    // Any Counter answers for the whole library and includes itself, so a sole object reports 1.
    static int32_t LiveObjects(const UnknownPtr& obj) {
        return CallByName(obj, "LiveObjects", CallKind::PropertyGet).AsLong();
    }
};

TEST_F(ServerLibraryTest, RegisterCreateAndUnregisterThroughTheRegistryFile) {
    // Registration stores the resolved path, so the comparison needs it too; the build's path may
    // contain links or relative parts.
    const std::string canonical = std::filesystem::canonical(kServer).string();
    EXPECT_EQ(ErrorOf([] { ComponentRuntime::CreateObject("ZUNOTest.Counter"); }),
              ErrorNumbers::kCannotCreateObject);

    ASSERT_EQ(ServerLibrary::Register(kServer), ResultCodes::kOk);
    auto entries = RegistryFile::Read();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].clsid, kCounterClsid);
    EXPECT_EQ(entries[0].progId, "ZUNOTest.Counter");
    EXPECT_EQ(entries[0].libraryPath, canonical);
    EXPECT_EQ(ServerLibrary::Register(kServer), ResultCodes::kOk);  // again: still one entry
    EXPECT_EQ(RegistryFile::Read().size(), 1u);

    {
        // The lower-case spelling shows that a ProgID is found regardless of case; the second
        // object is created from the CLSID's text instead.
        auto counter = ComponentRuntime::CreateObject("zunotest.counter");
        EXPECT_EQ(LiveObjects(counter), 1);
        auto second = ComponentRuntime::CreateObject(kCounterClsid.ToString());
        EXPECT_EQ(LiveObjects(counter), 2);
        EXPECT_FALSE(ServerLibrary::CanUnload(kServer));
    }
    // Leaving the block released both objects, which brings the server's count from 2 back to 0.
    EXPECT_TRUE(ServerLibrary::CanUnload(kServer));

    EXPECT_EQ(ServerLibrary::Unregister(kServer), ResultCodes::kOk);
    EXPECT_TRUE(RegistryFile::Read().empty());
    EXPECT_EQ(ServerLibrary::Unregister(kServer), ResultCodes::kOk);  // absent is fine
    EXPECT_EQ(ErrorOf([] { ComponentRuntime::CreateObject("ZUNOTest.Counter"); }),
              ErrorNumbers::kCannotCreateObject);
}

TEST_F(ServerLibraryTest, LoadKeepsOneHandlePerFile) {
    void* handle = ServerLibrary::Load(kServer);
    ASSERT_NE(handle, nullptr);
    const auto folder = std::filesystem::path(kServer).parent_path();
    // Spells the same file differently, as in "/dir/./name.so", so handles have to be matched by
    // file and not by the text of the path.
    const std::string indirect =
        (folder / "." / std::filesystem::path(kServer).filename()).string();
    EXPECT_EQ(ServerLibrary::Load(indirect), handle);
}

TEST_F(ServerLibraryTest, GetClassObjectOfAnotherClassRaises) {
    EXPECT_TRUE(ServerLibrary::GetClassObject(kServer, kCounterClsid));
    // The server answers kClassNotAvailable for a CLSID other than its own, and the caller sees
    // that code as a raised error.
    EXPECT_EQ(ErrorOf([] { ServerLibrary::GetClassObject(kServer, Guid{}); }),
              ErrorNumbers::kCannotCreateObject);
}

TEST_F(ServerLibraryTest, MissingLibraryRaisesFileNotFoundNamingIt) {
    const std::string missing = "/nonexistent/libnothing.so";
    auto e = RaisedBy([&] { ServerLibrary::Load(missing); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), ErrorNumbers::kFileNotFound);
    EXPECT_NE(e->Text().find(missing), std::string::npos) << e->Text();
    EXPECT_EQ(ErrorOf([&] { ServerLibrary::Register(missing); }), ErrorNumbers::kFileNotFound);
    // A library that cannot be loaded does not raise here; it simply counts as unloadable.
    EXPECT_TRUE(ServerLibrary::CanUnload(missing));
}

TEST_F(ServerLibraryTest, ARegistrationThatFailsOnTheRegistryRaisesTheFilesOwnError) {
    // The registry cannot be written where a folder stands in the way: nothing half-written.
    std::filesystem::create_directories(RegistryPath());
    // The two functions share a signature, so one loop covers both. They return a code on success,
    // but trouble with the registry must arrive as an error with its text intact.
    for (auto call : {&ServerLibrary::Register, &ServerLibrary::Unregister}) {
        auto e = RaisedBy([&] { call(kServer); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Number(), ErrorNumbers::kPathFileAccessError);
        EXPECT_NE(e->Text().find(RegistryPath()), std::string::npos) << e->Text();
    }
    std::filesystem::remove(RegistryPath());

    // A damaged registry: its file and line, as reading it says.
    std::ofstream(RegistryPath()) << "# ZUNO component registry, format 1\nnot a registry line\n";
    for (auto call : {&ServerLibrary::Register, &ServerLibrary::Unregister}) {
        auto e = RaisedBy([&] { call(kServer); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Number(), ErrorNumbers::kBadFileFormat);
        EXPECT_NE(e->Text().find(RegistryPath() + ": line 2: "), std::string::npos) << e->Text();
        // Reading the file directly must give the same message, so nothing is lost or added on the
        // way through the server library.
        EXPECT_EQ(RaisedBy([] { RegistryFile::Read(); })->Text(), e->Text());
    }
}

TEST(ServerExportsTest, LibraryPathOfNamesTheFileHoldingTheAddress) {
    // RegistryFile::Read is code of the platform library, so its address must lead to that library
    // and not to the test program.
    const std::string path =
        ServerExports::LibraryPathOf(reinterpret_cast<const void*>(&RegistryFile::Read));
    EXPECT_EQ(std::filesystem::path(path).filename(), "libzuno_platform.so");
    EXPECT_TRUE(std::filesystem::path(path).is_absolute());
}

}  // namespace
}  // namespace zuno
