#pragma once

#include <functional>
#include <memory>

#include "platform/ComponentRuntime.h"

namespace zuno {

// The body of a module library's four exports: the one user-control class it serves, its
// registration in the registry file, and whether it may be unloaded.
namespace ModuleLibrary {

// Registers the module's load-time messages (once; retried on first use when the host had not
// registered its message registry yet when the library was loaded).
void EnsureLoadTimeMessages(bool withInvGF);

int32_t RegisterServer(const void* addressInLibrary, const Guid& clsid, const char* progId);
int32_t UnregisterServer(const Guid& clsid);
// A factory for clsid whose instances come from create; kClassNotAvailable for another class.
int32_t GetClassObject(const Guid& requested, const Guid& clsid,
                       std::function<UnknownPtr()> create,
                       std::shared_ptr<ClassFactory>& factory);
int32_t CanUnloadNow();

}  // namespace ModuleLibrary

}  // namespace zuno
