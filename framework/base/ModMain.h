#pragma once

#include "host/HostApp.h"
#include "host/HostEnv.h"
#include "host/MessageRegistry.h"
#include "host/NumUtil.h"
#include "host/TextCatalog.h"
#include "host/TextUtil.h"

namespace zuno {

// Module-wide state of one module library: the host's global services, each created through the
// component runtime on first use and kept for the module's lifetime, and the messages the module
// registers when it is loaded. Every module library holds its own copy (hidden symbols), so two
// modules in one process never share it.
namespace ModMain {

MessageRegistry& Messages();
TextCatalog& Catalog();
HostEnv& Env();
HostApp& App();
TextUtil& Text();
NumUtil& Num();
PathUtil& Paths();

// Load-time messages: "InstOffline" for every module, "InvGF" too when the module asks for it.
void RegisterLoadTimeMessages(bool withInvGF);
MessageRef InstOffline();
MessageRef InvGF();  // 0 unless registered
// "Instrument does not respond to stop": a command still busy long after it was stopped.
MessageRef InstNoResponse();

// Drops every service, so the next use creates it anew (a host that replaced its services, or a
// module being unloaded).
void ReleaseServices();

}  // namespace ModMain

}  // namespace zuno
