#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/AcqModule.h"
#include "host/HostMethod.h"
#include "host/InstInfo.h"
#include "workbench/refhost/HostOptions.h"

namespace zuno::workbench {

class HostServices;

// What the host does around one module's run besides calling its operations: how it reacts to
// NewDataAvail and in which of the allowed orders it calls. The host's run code calls the three
// run operations through it; the module's event sink hands it every event. Every call it makes
// of its own accord is reported ("host LoadAcqData code 0") and kept, so a test can check that
// each ended well. Holds the module by reference: it lives as long as the module's sink.
class HostReactions {
  public:
    using Report = std::function<void(const std::string& line)>;

    HostReactions(AcqModule& module, HostServices& services, InstInfoPtr instInfo, Report report);

    void SetOptions(const HostOptions& options) { options_ = options; }
    const HostOptions& Options() const { return options_; }

    // The run operations as the host calls them, with what its options add around them. The
    // result is the module operation's own.
    int32_t InitMeasurement(const HostMethodPtr& method, const AcqDataPtr& data);
    int32_t MeasureSample(const HostMethodPtr& method, ResType type, int32_t sampleNo,
                          const PropertyListPtr& info);
    int32_t ExitMeasurement(const HostMethodPtr& method);

    // The page and lock the host shows, for the DisplayPage it repeats from an event handler.
    void Displayed(int32_t page, bool locked);
    // An event of the module, by name, before the host is told of it and once it has been.
    void BeforeEvent(const std::string& name);
    void OnEvent(const std::string& name);
    // Called before each NewDataAvail reaches the host: the run makes the stored data durable.
    void SetBeforeNewData(std::function<void()> commit) { beforeNewData_ = std::move(commit); }

    // The calls the host made of its own accord: their name and code ("raised N" for none).
    struct OwnCall {
        std::string call;
        int32_t code = 0;
        bool raised = false;
    };
    const std::vector<OwnCall>& OwnCalls() const { return own_; }
    void ClearOwnCalls() { own_.clear(); }

  private:
    void Reload(const char* why);
    void Own(const std::string& call, const std::function<int32_t()>& body);

    AcqModule& module_;
    HostServices& services_;
    InstInfoPtr instInfo_;
    Report report_;
    HostOptions options_;
    AcqDataPtr data_;  // what the current run measures into
    int32_t page_ = 1;
    bool locked_ = false;
    bool measuring_ = false;  // inside MeasureSample
    bool pending_ = false;    // NewDataAvail came during the sample: reload once it returns
    bool inside_ = false;     // a call of the host's own is running
    std::vector<OwnCall> own_;
    std::function<void()> beforeNewData_;
};

}  // namespace zuno::workbench
