#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/Events.h"

namespace zuno::workbench {

// The host's sink for a module's events: it names each event by the module's own dispatch
// identifiers and reports it as one trace line, e.g. "event GraphSelected(124)".
class ModuleEventSink : public Implements<EventSink> {
  public:
    using Report = std::function<void(const std::string& line)>;

    ModuleEventSink(std::map<int32_t, std::string> names, Report report)
        : names_(std::move(names)), report_(std::move(report)) {}

    void Invoke(int32_t dispatchId, const std::vector<Variant>& args) override;
    // Told of each event by name before it is reported (the host's preparations, such as
    // committing the stored data before news of it goes on).
    void SetBeforeEvent(std::function<void(const std::string& name)> beforeEvent) {
        beforeEvent_ = std::move(beforeEvent);
    }
    // Told of each event by name once it is reported, for the host's reactions.
    void SetOnEvent(std::function<void(const std::string& name)> onEvent) {
        onEvent_ = std::move(onEvent);
    }

  private:
    std::map<int32_t, std::string> names_;
    Report report_;
    std::function<void(const std::string& name)> beforeEvent_;
    std::function<void(const std::string& name)> onEvent_;
};

}  // namespace zuno::workbench
