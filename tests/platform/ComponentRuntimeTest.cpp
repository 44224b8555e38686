#include <gtest/gtest.h>

#include <fstream>

#include "platform/ComponentRuntime.h"
#include "platform/Dispatch.h"
#include "platform/Events.h"
#include "tests/platform/Raised.h"
#include "tests/platform/RegistryFixture.h"

namespace zuno {
namespace {

using testing::ErrorOf;
using testing::RaisedBy;

// The smallest object the runtime can hand out. It implements EventSink just to have an interface
// to query for, and its id tells which factory call made it.
class Thing : public Implements<EventSink> {
  public:
    explicit Thing(int id) : id(id) {}
    void Invoke(int32_t, const std::vector<Variant>&) override {}
    int id;
};

// The parse result is dereferenced without a test, so the literal must stay a well-formed GUID.
const Guid kThingClsid = *Guid::Parse("{11111111-2222-3333-4444-555555555555}");

class ComponentRuntimeTest : public testing::RegistryFixture {
  protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        ComponentRuntime::ResetInProcessClasses();
    }
    void TearDown() override {
        ComponentRuntime::ResetInProcessClasses();
        RegistryFixture::TearDown();
    }
    // The cast holds only for objects made as Thing, so use it with no other sink. An object
    // without EventSink gives -1, which matches no id used here.
    static int IdOf(const UnknownPtr& obj) {
        auto sink = Query<EventSink>(obj);
        return sink ? static_cast<Thing*>(sink.get())->id : -1;
    }
};

TEST_F(ComponentRuntimeTest, CreatesInProcessClassesByProgIdOrClsid) {
    int made = 0;
    ComponentRuntime::RegisterClass("Test.Thing", kThingClsid, MakeClassFactory([&] {
                                        return std::make_shared<Thing>(++made);
                                    }));
    EXPECT_EQ(IdOf(ComponentRuntime::CreateObject("Test.Thing")), 1);
    EXPECT_EQ(IdOf(ComponentRuntime::CreateObject("test.thing")), 2);  // ProgIDs ignore case
    EXPECT_EQ(IdOf(ComponentRuntime::CreateObject(kThingClsid.ToString())), 3);
    EXPECT_TRUE(ComponentRuntime::IsRegistered("TEST.THING"));
    EXPECT_TRUE(ComponentRuntime::IsRegistered(kThingClsid.ToString()));

    auto typed = CreateObject<EventSink>("Test.Thing");
    ASSERT_TRUE(typed);
    EXPECT_EQ(ErrorOf([] { CreateObject<Dispatch>("Test.Thing"); }), ErrorNumbers::kTypeMismatch);

    // Registering again replaces; unregistering forgets.
    ComponentRuntime::RegisterClass("Test.Thing", [] { return std::make_shared<Thing>(100); });
    EXPECT_EQ(IdOf(ComponentRuntime::CreateObject("Test.Thing")), 100);
    ComponentRuntime::UnregisterClass("Test.Thing");
    EXPECT_FALSE(ComponentRuntime::IsRegistered("Test.Thing"));
}

TEST_F(ComponentRuntimeTest, UnknownClassRaisesCannotCreateNamingIt) {
    auto e = RaisedBy([] { ComponentRuntime::CreateObject("Nobody.Home"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), ErrorNumbers::kCannotCreateObject);
    EXPECT_EQ(e->Text(), "Cannot create object: class 'Nobody.Home' is not registered");

    ComponentRuntime::RegisterClass("Test.Thing", [] { return std::make_shared<Thing>(1); });
    ComponentRuntime::ResetInProcessClasses();
    EXPECT_EQ(ErrorOf([] { ComponentRuntime::CreateObject("Test.Thing"); }),
              ErrorNumbers::kCannotCreateObject);
    EXPECT_EQ(ErrorOf([] { ComponentRuntime::RegisterClass("Test.Null", nullptr); }),
              ErrorNumbers::kInvalidProcedureCall);
}

TEST_F(ComponentRuntimeTest, FactoryThatMakesNothingRaises) {
    ComponentRuntime::RegisterClass("Test.Empty", [] { return UnknownPtr{}; });
    EXPECT_EQ(ErrorOf([] { ComponentRuntime::CreateObject("Test.Empty"); }),
              ErrorNumbers::kCannotCreateObject);
}

TEST_F(ComponentRuntimeTest, RegisteredLibraryThatIsMissingRaisesFileNotFound) {
    RegistryFile::Add({kThingClsid, "Test.Gone", "/nonexistent/libgone.so"});
    EXPECT_TRUE(ComponentRuntime::IsRegistered("Test.Gone"));
    auto e = RaisedBy([] { ComponentRuntime::CreateObject("test.gone"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), ErrorNumbers::kFileNotFound);
    EXPECT_NE(e->Text().find("/nonexistent/libgone.so"), std::string::npos) << e->Text();
}

TEST_F(ComponentRuntimeTest, RegisteredLibraryThatCannotLoadRaisesCannotCreate) {
    const std::string fake = RegistryPath() + ".notalib.so";
    std::ofstream(fake) << "not a shared library\n";
    RegistryFile::Add({kThingClsid, "Test.Broken", fake});
    auto e = RaisedBy([] { ComponentRuntime::CreateObject(kThingClsid.ToString()); });
    std::filesystem::remove(fake);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), ErrorNumbers::kCannotCreateObject);
    EXPECT_NE(e->Text().find(fake), std::string::npos) << e->Text();
    EXPECT_NE(e->Text().find("Cannot load library"), std::string::npos) << e->Text();
}

}  // namespace
}  // namespace zuno
