/*
 * Builds the services of one host, wires them together and offers them through the component
 * runtime. Construction alone registers nothing; RegisterHostServices does, and the destructor
 * takes it back.
 */
#include "workbench/services/HostServices.h"

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"

namespace zuno::workbench {
namespace {

// Has to name the same ProgIDs as RegisterHostServices, or a service stays registered after its
// host is gone.
const char* const kServiceIds[] = {
    ProgIds::kMessageRegistry, ProgIds::kTextCatalog, ProgIds::kHostEnv, ProgIds::kHostApp,
    ProgIds::kTextUtil,        ProgIds::kNumUtil,     ProgIds::kPathUtil};

template <class T>
void RegisterShared(const char* progId, const std::shared_ptr<T>& instance) {
    // The factory captures the shared pointer by value, so the registration keeps the service
    // alive.
    ComponentRuntime::RegisterClass(
        progId, [instance]() -> UnknownPtr { return std::static_pointer_cast<Unknown>(instance); });
}

}  // namespace

// Members are built in the order of their declaration, so clock and messages exist before env and
// app use them.
HostServices::HostServices()
    : catalog(std::make_shared<TextCatalogImpl>()),
      messages(std::make_shared<MessageRegistryImpl>()),
      num(std::make_shared<NumUtilImpl>()),
      text(std::make_shared<TextUtilImpl>()),
      paths(std::make_shared<PathUtilImpl>()),
      env(std::make_shared<HostEnvImpl>(clock, *messages)),
      app(std::make_shared<HostAppImpl>(*messages)) {
    messages->SetCatalog(catalog);
    num->SetCatalog(catalog);
}

HostServices::~HostServices() {
    // The registered factories hold the services; the environment would outlive its clock.
    if (!registered) return;
    // Reached only after a registration, so a host that never registered does not withdraw the
    // classes of another.
    for (const char* progId : kServiceIds) ComponentRuntime::UnregisterClass(progId);
}

void RegisterHostServices(HostServices& services) {
    RegisterShared(ProgIds::kMessageRegistry, services.messages);
    RegisterShared(ProgIds::kTextCatalog, services.catalog);
    RegisterShared(ProgIds::kHostEnv, services.env);
    RegisterShared(ProgIds::kHostApp, services.app);
    RegisterShared(ProgIds::kTextUtil, services.text);
    RegisterShared(ProgIds::kNumUtil, services.num);
    RegisterShared(ProgIds::kPathUtil, services.paths);
    services.registered = true;
}

}  // namespace zuno::workbench
