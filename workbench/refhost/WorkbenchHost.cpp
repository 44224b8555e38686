/*
 * Builds the surroundings that module controls run in and brings each control to its first page.
 * The constructor sets up classes, services and a simulated instrument, CreateModule and Adopt
 * wire a control to an event sink and to HostReactions, and Configure then walks it through its
 * set-up calls. The modules share one set of services, settings objects and options. A copy of
 * each adopted instance stays in modules_, through which SetOptions and the destructor reach them
 * later.
 */
#include "workbench/refhost/WorkbenchHost.h"

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"
#include "platform/ErrorNumbers.h"
#include "workbench/controls/ControlClasses.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/refhost/ModuleEventSink.h"
#include "workbench/simulator/SimulatedServer.h"

namespace zuno::workbench {

std::string DescribeCode(HostServices& services, int32_t code) {
    if (code == 0) return "code 0";
    return "code " + std::to_string(code) + " (" + services.messages->MessageText(code) + ")";
}

WorkbenchHost::WorkbenchHost(Trace trace, const HostOptions& options)
    : trace_(std::move(trace)), options_(options) {
    RegisterHostObjectClasses();
    RegisterHostServices(services_);
    RegisterControlClasses(options_.controls);
    // The instrument runs on the clock in services_ and is handed to the server registration by
    // reference, so the order is services, instrument, server.
    instrument_ = std::make_unique<SimulatedInstrument>(services_.clock);
    RegisterSimulatedServer(*instrument_);
    // This callback and the observers below capture this, so they depend on the host staying at
    // one address. It does: the declared destructor suppresses the implicit move, and the
    // unique_ptr members rule out copying.
    serverProcess_ =
        ServerProcessUse::IfChosen(services_, [this](const std::string& l) { Report(l); });

    services_.env->AddStatusObserver(
        [this](const std::string& text) { Report("status \"" + text + "\""); });
    services_.env->AddErrorObserver(
        [this](const std::string& text) { Report("error \"" + text + "\""); });

    // Configure hands these same objects to each module, so a value changed through
    // InstrumentInfo(), UserConfig() or UserRights() is changed for the modules that already hold
    // them too.
    instInfo_ = std::make_shared<InstInfoImpl>();
    instInfo_->SetConfigValue("TempAcc", "0.5");
    instInfo_->SetConfigValue("FormatTrans", "0.00");
    instInfo_->SetConfigValue("FormatAbs", "0.0000");
    userCfg_ = std::make_shared<UserCfgImpl>();
    userCfg_->SetAutoClearResults(true);
    rights_ = std::make_shared<RightsImpl>();
    rights_->AllowAll(true);
}

WorkbenchHost::~WorkbenchHost() {
    // Controls go before the services and the instrument they use.
    for (ModuleInstance& m : modules_) {
        // The code from Terminate is dropped because teardown has to go on to ReleaseExtender
        // whatever the module answers.
        if (m.acq) {
            (void)m.acq->Terminate();
            m.acq->ReleaseExtender();
        }
    }
    // Left to the members' own destruction, serverProcess_, declared last, would go before
    // modules_. Clearing here gives the opposite order, so the modules let go while the server
    // process object still exists.
    modules_.clear();
    serverProcess_.reset();
    ComponentRuntime::UnregisterClass(ProgIds::kServer);
}

namespace {

// A library's registration returns only a code; the registry file tells why it failed (a
// malformed line raises naming the file and the line), else the message names the file.
[[noreturn]] void RaiseRegistrationFailed(const std::string& path, const std::string& what,
                                          int32_t result) {
    (void)RegistryFile::Read();
    // Reached only when the registry file could be read, so the library's own code is the best
    // explanation left.
    Raise(ErrorNumbers::kCannotCreateObject, path + ": " + what + " failed with code " +
                                                 std::to_string(result) + " (registry file " +
                                                 RegistryFile::Path() + ")");
}

}  // namespace

void WorkbenchHost::RegisterLibrary(const std::string& path) {
    const int32_t result = ServerLibrary::Register(path);
    if (result != ResultCodes::kOk) RaiseRegistrationFailed(path, "registration", result);
    Report("registered " + path);
}

void WorkbenchHost::UnregisterLibrary(const std::string& path) {
    // The result code alone does not show whether the library was registered, so the entries are
    // counted around the call. Six before and four after means its classes were removed; six and
    // six raises even though the result was kOk.
    const size_t before = RegistryFile::Read().size();
    const int32_t result = ServerLibrary::Unregister(path);
    if (result != ResultCodes::kOk) RaiseRegistrationFailed(path, "unregistration", result);
    // The library removes its classes; when the registry holds none of them it was not there.
    if (RegistryFile::Read().size() == before)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              path + ": not registered in " + RegistryFile::Path() + ", nothing was removed");
    Report("unregistered " + path);
}

void WorkbenchHost::SetOptions(const HostOptions& options) {
    options_ = options;
    RegisterControlClasses(options_.controls);
    for (ModuleInstance& m : modules_)
        if (m.host) m.host->SetOptions(options_);
}

WorkbenchHost::ModuleInstance WorkbenchHost::CreateModule(const KnownModule& module) {
    return Adopt(module, CreateObject<AcqModule>(module.progId));
}

WorkbenchHost::ModuleInstance WorkbenchHost::Adopt(const KnownModule& module,
                                                   const AcqModulePtr& acq) {
    ModuleInstance instance;
    // Only the address is kept, and Configure reads the name through it, so the KnownModule must
    // outlive the instance and its copy in modules_.
    instance.module = &module;
    instance.acq = acq;
    instance.control = Query<UserControl>(instance.acq);
    auto events = Query<ConnectionPointContainer>(instance.acq);
    // Checked before anything is advised or stored, so a refused control leaves modules_
    // unchanged.
    if (!instance.control || !events)
        Raise(ErrorNumbers::kTypeMismatch, module.progId + " is not a user control with events");
    const std::string prefix = module.name + ": ";
    auto report = [this, prefix](const std::string& line) { Report(prefix + line); };
    instance.host = std::make_shared<HostReactions>(*instance.acq, services_, instInfo_, report);
    instance.host->SetOptions(options_);
    // The sink holds the reactions, the module holds the sink: they live as long as it does.
    auto sink = std::make_shared<ModuleEventSink>(module.eventNames, report);
    sink->SetBeforeEvent(
        [reactions = instance.host](const std::string& name) { reactions->BeforeEvent(name); });
    sink->SetOnEvent(
        [reactions = instance.host](const std::string& name) { reactions->OnEvent(name); });
    // Advised only after both hooks are set, so that the first event to arrive already finds the
    // reactions attached.
    events->Events().Advise(sink);
    Report(prefix + "created " + instance.control->Name());
    modules_.push_back(instance);
    return instance;
}

// Only a failed UpdateConfigDisplay is returned. Codes from SetupModule and SetInstrument go to
// the trace alone, and no code stops the sequence: the page is still sized and displayed after a
// failure.
std::string WorkbenchHost::Configure(const ModuleInstance& instance, int32_t width,
                                     int32_t height) {
    const std::string prefix = instance.module->name + ": ";
    AcqModule& m = *instance.acq;
    Report(prefix + "SetupModule " + DescribeCode(services_, m.SetupModule(userCfg_, rights_)));
    Report(prefix + "SetInstrument " + DescribeCode(services_, m.SetInstrument(1, instInfo_)));
    m.LocalizeControl();
    Report(prefix + "LocalizeControl");
    const int32_t built = m.UpdateConfigDisplay();
    const std::string display = "UpdateConfigDisplay " + DescribeCode(services_, built);
    Report(prefix + display);
    auto pages = m.AvailPages();
    for (int32_t i = 1; i <= pages->Count(); ++i)
        Report(prefix + "page \"" + pages->Item(i) + "\"");
    instance.control->Resize(width, height);
    m.DisplayPage(1, false);
    // DisplayPage is called on the module directly, so the reactions have to be told separately
    // which page is showing and whether it is locked.
    instance.host->Displayed(1, false);
    Report(prefix + "DisplayPage(1, unlocked)");
    return built == 0 ? std::string() : display;
}

}  // namespace zuno::workbench
