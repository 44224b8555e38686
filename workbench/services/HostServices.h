#pragma once

#include <memory>

#include "workbench/services/HostAppImpl.h"
#include "workbench/services/HostEnvImpl.h"
#include "workbench/services/MessageRegistryImpl.h"
#include "workbench/services/NumUtilImpl.h"
#include "workbench/services/PathUtilImpl.h"
#include "workbench/services/TextCatalogImpl.h"
#include "workbench/services/TextUtilImpl.h"
#include "workbench/services/VirtualClock.h"

namespace zuno::workbench {

// One host's global services and its clock. Every module loaded into the host gets these same
// instances, so a stop request, a status text or a message code means the same to all of them.
// The catalogue is attached to the message registry and to NumUtil, so a language change
// reaches message texts and display numbers at once.
struct HostServices {
    HostServices();
    ~HostServices();  // withdraws the registration made by RegisterHostServices
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    VirtualClock clock;  // first member: the environment refers to it until the end
    std::shared_ptr<TextCatalogImpl> catalog;
    std::shared_ptr<MessageRegistryImpl> messages;
    std::shared_ptr<NumUtilImpl> num;
    std::shared_ptr<TextUtilImpl> text;
    std::shared_ptr<PathUtilImpl> paths;
    std::shared_ptr<HostEnvImpl> env;
    std::shared_ptr<HostAppImpl> app;
    bool registered = false;
};

// Registers the services under their ProgIDs; creating one returns the shared instance.
void RegisterHostServices(HostServices& services);

}  // namespace zuno::workbench
