#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/objects/PropertyListImpl.h"
#include "workbench/refhost/WorkbenchHost.h"
#include "workbench/script/ScenarioTrace.h"
#include "workbench/script/ScriptLine.h"
#include "workbench/script/ScriptedPlatform.h"

namespace zuno::workbench {

struct ScenarioOptions {
    std::string moduleDir = ".";  // where the module libraries are
    std::string workDir = ".";    // relative file paths of the script are taken from here
    bool times = true;            // prefix every trace line with the simulated time
    bool realTime = false;        // waits also take real time
    // The host and the instrument the script starts with; its host and instrument statements
    // change them from there.
    HostOptions host;
    SimulatorSettings instrument;
};

// What a running scenario script acts on: the host with its modules, the named host objects
// the script created, the scripted platform services and the trace. The host goes before the
// trace, so nothing the host does on the way out is lost.
class ScenarioContext {
  public:
    ScenarioContext(std::string fileName, std::ostream& out, const ScenarioOptions& options);
    ~ScenarioContext();
    ScenarioContext(const ScenarioContext&) = delete;
    ScenarioContext& operator=(const ScenarioContext&) = delete;

    const ScenarioOptions& Options() const { return options_; }
    WorkbenchHost& Host() { return *host_; }
    ScenarioTrace& Trace() { return *trace_; }
    ScriptedPlatform& Platform() { return *platform_; }
    // The instrument the modules use, in process or in the server process.
    InstrumentMonitor& Monitor() { return *monitor_; }
    void Line(const std::string& text) { trace_->Line(text); }
    void ShowStatus(bool on) { showStatus_ = on; }

    // The line being run, for located errors.
    void SetLine(int32_t number) { line_ = number; }
    std::string Location() const { return fileName_ + ":" + std::to_string(line_); }
    // A fault of the script itself (an unknown name, a failed expectation): raises 5 with the
    // file and line.
    [[noreturn]] void Fail(const std::string& problem) const;

    // Modules by name; the current one is what calls and user actions go to.
    std::map<std::string, WorkbenchHost::ModuleInstance>& Modules() { return modules_; }
    std::set<std::string>& Registered() { return registered_; }
    void Use(const std::string& name);
    const WorkbenchHost::ModuleInstance& Current() const;

    // A control of the current module by "NAME" or "NAME(INDEX)", as kind T.
    template <class T>
    std::shared_ptr<T> Control(const std::string& ref, const char* kind) const {
        auto typed = Query<T>(FindControl(ref));
        if (!typed) Fail(ref + " is not " + kind);
        return typed;
    }
    ControlPtr FindControl(const std::string& ref) const;
    // The first control of the current module that is a T (the instrument panel).
    template <class T>
    std::shared_ptr<T> FirstControl(const char* kind) const {
        const UserControl& uc = *Current().control;
        for (int32_t i = 1; i <= uc.ControlCount(); ++i) {
            if (auto typed = Query<T>(uc.ControlAt(i))) return typed;
        }
        Fail(Current().module->name + " has no " + kind);
    }

    // Host objects the script made, by name; one name space for all kinds.
    void AddMethod(const std::string& name, HostMethodImplPtr method);
    void AddData(const std::string& name, AcqDataImplPtr data);
    void AddSample(const std::string& name, PropertyListImplPtr sample);
    HostMethodImplPtr Method(const std::string& name) const;
    AcqDataImplPtr Data(const std::string& name) const;
    PropertyListImplPtr Sample(const std::string& name) const;

    // The outcome of the last operation called, as its trace line shows it.
    void SetLastResult(std::string result) { lastResult_ = std::move(result); }
    const std::string& LastResult() const { return lastResult_; }

    // A result code as the trace shows it: "0" or "1234 (message text)".
    std::string Code(int32_t code);

  private:
    void CheckNewName(const std::string& name) const;
    void HostLine(const std::string& line);

    std::string fileName_;
    ScenarioOptions options_;
    int32_t line_ = 0;
    bool showStatus_ = true;
    std::string lastStatus_;
    std::unique_ptr<ScenarioTrace> trace_;
    std::shared_ptr<ScriptedPlatform> platform_;
    std::unique_ptr<WorkbenchHost> host_;
    std::unique_ptr<InstrumentMonitor> monitor_;  // goes before the host (and its server)
    std::map<std::string, WorkbenchHost::ModuleInstance> modules_;
    std::set<std::string> registered_;
    std::string current_;
    std::map<std::string, HostMethodImplPtr> methods_;
    std::map<std::string, AcqDataImplPtr> data_;
    std::map<std::string, PropertyListImplPtr> samples_;
    std::string lastResult_ = "none";
};

}  // namespace zuno::workbench
