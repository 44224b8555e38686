// The module-wide services: one instance per module, created on first use, and created anew
// when the host registers the service's class anew.

#include <gtest/gtest.h>

#include "framework/base/ModMain.h"
#include "host/ProgIds.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/services/HostServices.h"

namespace zuno {
namespace {

TEST(ModMain, KeepsOneServiceUntilTheHostRegistersItAnew) {
    ModMain::ReleaseServices();
    workbench::RegisterHostObjectClasses();
    auto first = std::make_unique<workbench::HostServices>();
    workbench::RegisterHostServices(*first);
    HostEnv* env = &ModMain::Env();
    EXPECT_EQ(&ModMain::Env(), env);
    EXPECT_EQ(env, static_cast<HostEnv*>(first->env.get()));

    // Registering an unrelated class does not replace the service.
    ComponentRuntime::RegisterClass("Test.Unrelated", [] { return UnknownPtr(); });
    EXPECT_EQ(&ModMain::Env(), env);

    // A new host with services of its own: the module follows it without being told.
    first.reset();
    workbench::HostServices second;
    workbench::RegisterHostServices(second);
    EXPECT_EQ(&ModMain::Env(), static_cast<HostEnv*>(second.env.get()));
    ModMain::Env().Pause(1.0);
    EXPECT_EQ(second.clock.Now(), 100);
    ComponentRuntime::UnregisterClass("Test.Unrelated");
    ModMain::ReleaseServices();
}

}  // namespace
}  // namespace zuno
