#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/ComponentRuntime.h"
#include "platform/Error.h"
#include "workbench/objects/HostObjects.h"

namespace zuno::workbench {

// The controls create descriptors and lists through the host's classes.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override { RegisterHostObjectClasses(); }
    void TearDown() override { ComponentRuntime::ResetInProcessClasses(); }
};

// The number of the run-time error body raises, 0 when it raises none.
inline int32_t ErrorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const RuntimeError& e) {
        return e.Number();
    }
    return 0;
}

}  // namespace zuno::workbench
