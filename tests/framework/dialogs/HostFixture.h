#pragma once

#include <gtest/gtest.h>

#include "framework/base/ModMain.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/services/HostServices.h"

namespace zuno {

// The workbench's objects and services behind the module-wide service references; each test
// starts with fresh services.
class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        workbench::RegisterHostObjectClasses();
        workbench::RegisterHostServices(services_);
        ModMain::ReleaseServices();
    }
    void TearDown() override { ModMain::ReleaseServices(); }

  private:
    workbench::HostServices services_;
};

}  // namespace zuno
