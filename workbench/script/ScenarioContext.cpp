#include "workbench/script/ScenarioContext.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/script/ScriptParser.h"
#include "workbench/server/MonitorProxy.h"
#include "workbench/services/ScenarioClock.h"

namespace zuno::workbench {

ScenarioContext::ScenarioContext(std::string fileName, std::ostream& out,
                                 const ScenarioOptions& options)
    : fileName_(std::move(fileName)), options_(options) {
    host_ = std::make_unique<WorkbenchHost>([this](const std::string& line) { HostLine(line); },
                                            options_.host);
    trace_ = std::make_unique<ScenarioTrace>(out, host_->Services().clock, options_.times);
    if (const ServerProcessUse* process = host_->ServerProcess())
        monitor_ = std::make_unique<MonitorProxy>(process->Program());
    else
        monitor_ = std::make_unique<SimulatorMonitor>(host_->Instrument());
    monitor_->SetSettings(options_.instrument);
    trace_->AttachInstrument(monitor_.get());
    host_->Services().clock.SetRealTime(options_.realTime);
    // Status texts and errors are traced here, quoted, rather than as the host words them.
    // A status text shown again unchanged (a countdown that has not moved) is no new event.
    host_->Services().env->AddStatusObserver([this](const std::string& text) {
        if (showStatus_ && text != lastStatus_) Line("status " + ScenarioTrace::Quote(text));
        lastStatus_ = text;
    });
    host_->Services().env->AddErrorObserver(
        [this](const std::string& text) { Line("error " + ScenarioTrace::Quote(text)); });
    platform_ = std::make_shared<ScriptedPlatform>([this](const std::string& line) { Line(line); },
                                                   options_.workDir);
    ScriptedPlatform::Install(platform_);
    DateTime::SetClock(std::make_shared<ScenarioClock>(host_->Services().clock,
                                                       DateTime::MakeDate(2024, 6, 11, 8, 0, 0)));
}

ScenarioContext::~ScenarioContext() {
    ScriptedPlatform::Uninstall();
    DateTime::SetClock(nullptr);
    // The instances are dropped while the host they were loaded by still exists.
    modules_.clear();
    host_.reset();
}

void ScenarioContext::HostLine(const std::string& line) {
    if (!trace_) return;
    // rfind from position 0 is a prefix test. The opening quote is part of the prefix, so a host
    // line that merely starts with the word status still gets through.
    if (line.rfind("status \"", 0) == 0 || line.rfind("error \"", 0) == 0) return;
    trace_->Line(line);
}

void ScenarioContext::Fail(const std::string& problem) const {
    Raise(ErrorNumbers::kInvalidProcedureCall, Location() + ": " + problem);
}

// A failed Use leaves the former module current.
void ScenarioContext::Use(const std::string& name) {
    for (const auto& [known, instance] : modules_) {
        if (known == name) {
            current_ = known;
            return;
        }
    }
    Fail("module '" + name + "' is not loaded");
}

// Looks the name up on every call, so an entry taken out of Modules() is noticed here. The
// reference is good only as long as that entry stays in the map.
const WorkbenchHost::ModuleInstance& ScenarioContext::Current() const {
    auto found = modules_.find(current_);
    if (found == modules_.end()) Fail("no module loaded (use 'module NAME' first)");
    return found->second;
}

ControlPtr ScenarioContext::FindControl(const std::string& ref) const {
    std::string name;
    int32_t index = -1;
    // The spelling is checked before the module is looked up, so a malformed name is reported even
    // when no module is loaded.
    if (!ScriptParser::ReadControl(ref, name, index)) Fail("'" + ref + "' is no control name");
    const auto& m = Current();
    ControlPtr control = m.control->FindControl(name, index);
    if (!control) Fail(m.module->name + " has no control " + ref);
    return control;
}

// Looks in all three maps: a method named "a" rules out data named "a" as well as a second method
// "a". Adding therefore never replaces an object.
void ScenarioContext::CheckNewName(const std::string& name) const {
    if (methods_.count(name) || data_.count(name) || samples_.count(name))
        Fail("the name '" + name + "' is already taken");
}

void ScenarioContext::AddMethod(const std::string& name, HostMethodImplPtr method) {
    CheckNewName(name);
    methods_[name] = std::move(method);
}

void ScenarioContext::AddData(const std::string& name, AcqDataImplPtr data) {
    CheckNewName(name);
    data_[name] = std::move(data);
}

void ScenarioContext::AddSample(const std::string& name, PropertyListImplPtr sample) {
    CheckNewName(name);
    samples_[name] = std::move(sample);
}

HostMethodImplPtr ScenarioContext::Method(const std::string& name) const {
    auto found = methods_.find(name);
    if (found == methods_.end()) Fail("no method '" + name + "' (make it with 'new method')");
    return found->second;
}

AcqDataImplPtr ScenarioContext::Data(const std::string& name) const {
    auto found = data_.find(name);
    if (found == data_.end()) Fail("no data '" + name + "' (make it with 'new data')");
    return found->second;
}

PropertyListImplPtr ScenarioContext::Sample(const std::string& name) const {
    auto found = samples_.find(name);
    if (found == samples_.end()) Fail("no sample '" + name + "' (make it with 'new sample')");
    return found->second;
}

// Zero returns before any message is looked up. For other codes each line break in the text
// becomes a backslash and an n; the search resumes at the replacement, which holds no line break
// itself, so the loop ends.
std::string ScenarioContext::Code(int32_t code) {
    if (code == 0) return "0";
    std::string text = host_->Services().messages->MessageText(code);
    // One line per event: a message text never breaks the line.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, "\\n");
    return std::to_string(code) + " (" + text + ")";
}

}  // namespace zuno::workbench
