#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/ModMain.h"
#include "host/FieldList.h"
#include "host/ProgIds.h"
#include "host/PropertyList.h"
#include "instrument/ProxyScan3D.h"
#include "instrument/ProxyTempScan.h"
#include "platform/ComponentRuntime.h"
#include "tests/support/instrument/CountingHostEnv.h"
#include "tests/support/instrument/RecordingServer.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/services/HostServices.h"

namespace zuno {

// The workbench's services and objects, a recording server under the server's class name and a
// counting environment in place of the host's.
class ProxyFixture : public ::testing::Test {
  protected:
    using Reply = fakes::RecordingServer::Reply;

    ProxyFixture() {
        workbench::RegisterHostObjectClasses();
        workbench::RegisterHostServices(services_);
        env_ = std::make_shared<fakes::CountingHostEnv>(*services_.messages);
        ComponentRuntime::RegisterClass(ProgIds::kHostEnv, [e = env_] { return UnknownPtr(e); });
        server_ = std::make_shared<fakes::RecordingServer>();
        ComponentRuntime::RegisterClass(ProgIds::kServer, [s = server_] { return UnknownPtr(s); });
        // ModMain keeps services module-wide; this test's set must be the one in use.
        ModMain::ReleaseServices();
        ModMain::RegisterLoadTimeMessages(false);
    }

    ~ProxyFixture() override {
        ModMain::ReleaseServices();
        ComponentRuntime::UnregisterClass(ProgIds::kServer);
    }

    // The code the registry gives the server's answer "id:text".
    int32_t CodeOf(const std::string& id, const std::string& text = "") {
        return services_.messages->MessageCode(services_.messages->AnswerMessage(id, text));
    }

    static FieldDescPtr Field(const std::string& id, ValueType type = ValueType::Number,
                              const std::string& format = "", const std::string& name = "") {
        auto desc = New<FieldDesc>(ProgIds::kFieldDesc);
        desc->SetID(id);
        desc->SetType(type);
        desc->SetFormat(format);
        desc->SetName(name.empty() ? id : name);
        return desc;
    }

    struct Entry {
        std::string id;
        Variant value;
        std::string format = "";
    };
    static PropertyListPtr List(const std::vector<Entry>& entries) {
        auto list = New<PropertyList>(ProgIds::kPropertyList);
        for (const auto& e : entries)
            list->AddField(Field(e.id, e.value.Type(), e.format), e.value);
        return list;
    }

    // Call texts from the first one named op on (the whole log when there is none).
    std::vector<std::string> LogFrom(const std::string& op) const {
        auto log = server_->Log();
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].rfind(op, 0) == 0) return {log.begin() + i, log.end()};
        }
        return log;
    }

    workbench::HostServices services_;
    std::shared_ptr<fakes::CountingHostEnv> env_;
    std::shared_ptr<fakes::RecordingServer> server_;
};

}  // namespace zuno
