/*
 * Checks that the host's services work as one set. Once registered, they are what modules get when
 * they create a service by its ProgID, so both sides see the same state. Within the set, a
 * language loaded into the catalogue changes message texts and number formatting. Path fallback
 * and the display format's settings are checked on their own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/ProgIds.h"
#include "workbench/services/DisplayFormatImpl.h"
#include "workbench/services/HostServices.h"

namespace zuno::workbench {
namespace {

TEST(HostServices, EveryModuleGetsTheSameInstances) {
    {
        // The block bounds the life of the services, so that the check after it sees what their
        // destruction leaves behind.
        HostServices services;
        RegisterHostServices(services);
        auto env = New<HostEnv>(ProgIds::kHostEnv);
        // Both sides are compared as pointers to the interface, since that is the type in which a
        // module holds the service.
        EXPECT_EQ(env.get(), static_cast<HostEnv*>(services.env.get()));
        EXPECT_EQ(New<HostEnv>(ProgIds::kHostEnv), env);
        EXPECT_EQ(New<MessageRegistry>(ProgIds::kMessageRegistry).get(),
                  static_cast<MessageRegistry*>(services.messages.get()));
        for (const char* id : {ProgIds::kTextCatalog, ProgIds::kHostApp, ProgIds::kTextUtil,
                               ProgIds::kNumUtil, ProgIds::kPathUtil})
            EXPECT_NE(ComponentRuntime::CreateObject(id), nullptr) << id;

        // A stop requested by the host is seen through the created service.
        services.env->RequestStop();
        EXPECT_TRUE(env->StopRequested());
    }
    // The services went with their host.
    EXPECT_FALSE(ComponentRuntime::IsRegistered(ProgIds::kHostEnv));
}

TEST(HostServices, LanguageChangeReachesMessagesAndNumbers) {
    HostServices services;
    // The message is registered before any language is loaded, so the texts below show that
    // loading acts on existing messages too.
    MessageRef ref =
        services.messages->RegisterMessage("Method", "EmptyID", "Empty ID detected", -1);
    int32_t code = services.messages->MessageCode(ref);
    services.catalog->LoadLanguage("de", ZUNO_TEST_CATALOG_DIR);
    EXPECT_EQ(services.messages->MessageText(code), "Leere ID gefunden");
    EXPECT_EQ(services.num->NumToText(0.5, "0.0", true), "0,5");
    // Going back to English restores both the registered text and the decimal point.
    services.catalog->LoadLanguage("en");
    EXPECT_EQ(services.messages->MessageText(code), "Empty ID detected");
    EXPECT_EQ(services.num->NumToText(0.5, "0.0", true), "0.5");
}

TEST(HostServices, PathUtilFallsBackToAnExistingFolder) {
    HostServices services;
    std::string here = std::filesystem::current_path().string();
    std::string tmp = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(services.paths->ResolveDir(tmp), tmp);
    EXPECT_EQ(services.paths->ResolveDir(""), here);
    // With no default folder set, the current folder is the fallback. Once one is set below, the
    // same missing path resolves to that instead.
    EXPECT_EQ(services.paths->ResolveDir("/no/such/folder"), here);
    services.paths->SetDefaultDir(tmp);
    EXPECT_EQ(services.paths->ResolveDir("/no/such/folder"), tmp);
}

TEST(DisplayFormat, DescribesSettingsInOrder) {
    DisplayFormatImpl format;
    format.Set("XFormat", "0");
    format.Set("YFormat", "0.0000");
    // Names ignore case, so this replaces the value of XFormat, which keeps its first place and
    // its first spelling.
    format.Set("xformat", "0.0");
    EXPECT_EQ(format.Describe(), "XFormat=0.0;YFormat=0.0000");
    EXPECT_EQ(format.Get("YFORMAT"), "0.0000");
    EXPECT_EQ(format.Get("Title"), "");
}

}  // namespace
}  // namespace zuno::workbench
