#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/AcqModule.h"
#include "workbench/objects/InstInfoImpl.h"
#include "workbench/objects/RightsImpl.h"
#include "workbench/objects/UserCfgImpl.h"
#include "workbench/refhost/HostOptions.h"
#include "workbench/refhost/HostReactions.h"
#include "workbench/refhost/KnownModules.h"
#include "workbench/server/ServerProcessUse.h"
#include "workbench/services/HostServices.h"
#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// The reference host: its services, value objects and controls registered with the component
// runtime, the simulated instrument server, and the module controls it creates from their
// libraries. Everything that happens is reported as trace lines.
class WorkbenchHost {
  public:
    using Trace = std::function<void(const std::string& line)>;

    explicit WorkbenchHost(Trace trace, const HostOptions& options = {});
    ~WorkbenchHost();

    // The host's behaviours. The control library's choices apply to the modules created from
    // then on, the reactions to every module at once.
    const HostOptions& Options() const { return options_; }
    void SetOptions(const HostOptions& options);

    HostServices& Services() { return services_; }
    SimulatedInstrument& Instrument() { return *instrument_; }
    // The server process the modules use instead of Instrument() (--server process), or null.
    ServerProcessUse* ServerProcess() { return serverProcess_.get(); }
    const std::shared_ptr<InstInfoImpl>& InstrumentInfo() { return instInfo_; }
    const std::shared_ptr<UserCfgImpl>& UserConfig() { return userCfg_; }
    const std::shared_ptr<RightsImpl>& UserRights() { return rights_; }

    // Registers a module library in the registry file (its DllRegisterServer); raises with the
    // library's code when it fails.
    void RegisterLibrary(const std::string& path);
    void UnregisterLibrary(const std::string& path);

    // A module's user control, created through the component runtime by the module's ProgID,
    // with the host's event sink advised.
    struct ModuleInstance {
        const KnownModule* module = nullptr;
        AcqModulePtr acq;
        UserControlPtr control;
        std::shared_ptr<HostReactions> host;  // run operations go through it
    };
    ModuleInstance CreateModule(const KnownModule& module);
    // A module control made otherwise (linked in), taken on as CreateModule's are: the event
    // sink advised and the host's reactions attached.
    ModuleInstance Adopt(const KnownModule& module, const AcqModulePtr& acq);

    // Sets the module up as a host does after creating it: rights and settings, the instrument,
    // the user's language, the configuration, the pages, its size and the first page. How the
    // page's set-up failed ("UpdateConfigDisplay code 429 (Cannot create object)"), or "".
    std::string Configure(const ModuleInstance& instance, int32_t width, int32_t height);

    void Report(const std::string& line) { trace_(line); }

  private:
    Trace trace_;
    HostOptions options_;
    HostServices services_;
    std::unique_ptr<SimulatedInstrument> instrument_;
    std::shared_ptr<InstInfoImpl> instInfo_;
    std::shared_ptr<UserCfgImpl> userCfg_;
    std::shared_ptr<RightsImpl> rights_;
    std::vector<ModuleInstance> modules_;
    std::unique_ptr<ServerProcessUse> serverProcess_;  // --server process
};

// "code 0" or "code 1234 (message text)".
std::string DescribeCode(HostServices& services, int32_t code);

}  // namespace zuno::workbench
