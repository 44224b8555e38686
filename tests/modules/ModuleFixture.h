#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/ModMain.h"
#include "platform/Events.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::testing {

// Records the events a module raises as (dispatch id, first argument).
class EventRecorder : public Implements<EventSink> {
  public:
    void Invoke(int32_t dispatchId, const std::vector<Variant>& args) override {
        events.emplace_back(dispatchId, args.empty() ? 0 : args[0].AsLong());
    }
    std::vector<std::pair<int32_t, int32_t>> events;
};

// A workbench host with a module control created in this process and its events recorded.
class ModuleFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ModMain::ReleaseServices();
        host_ = std::make_unique<workbench::WorkbenchHost>(
            [this](const std::string& line) { trace_.push_back(line); });
    }
    void TearDown() override {
        recorder_.reset();
        host_.reset();
        ModMain::ReleaseServices();
    }

    template <class Module>
    std::shared_ptr<Module> Make() {
        auto module = Module::Make();
        module->Events().Advise(recorder_);
        return module;
    }

    // Rights, user settings and the instrument, as a host sets a module up.
    template <class Module>
    void SetUpModule(Module& m, bool mayEdit) {
        host_->UserRights()->AllowAll(mayEdit);
        ASSERT_EQ(m.SetupModule(host_->UserConfig(), host_->UserRights()), 0);
        ASSERT_EQ(m.SetInstrument(1, host_->InstrumentInfo()), 0);
    }

    std::vector<std::pair<int32_t, int32_t>>& Events() { return recorder_->events; }

    std::unique_ptr<workbench::WorkbenchHost> host_;
    std::shared_ptr<EventRecorder> recorder_ = std::make_shared<EventRecorder>();
    std::vector<std::string> trace_;
};

}  // namespace zuno::testing
