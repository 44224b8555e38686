#pragma once

#include <functional>
#include <memory>

#include "host/AcqModule.h"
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

// Defines the four exports of a module library serving the user control `Control` (with its
// static Make()) under the given class identity and ProgID. Used once, in the library's own
// source file; the version script keeps every other symbol of the library hidden.
#define ZUNO_MODULE_LIBRARY(Control, classIdText, progIdText, withInvGF)                       \
    namespace {                                                                                \
    const ::zuno::Guid kModuleClassId = *::zuno::Guid::Parse(classIdText);                    \
    /* The module's messages are registered when the host loads the library. */                \
    [[maybe_unused]] const bool kModuleLoaded =                                                \
        (::zuno::ModuleLibrary::EnsureLoadTimeMessages(withInvGF), true);                       \
    }                                                                                          \
    extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {            \
        return ::zuno::ModuleLibrary::RegisterServer(                                          \
            reinterpret_cast<const void*>(&DllRegisterServer), kModuleClassId, progIdText);    \
    }                                                                                          \
    extern "C" __attribute__((visibility("default"))) int32_t DllUnregisterServer() {          \
        return ::zuno::ModuleLibrary::UnregisterServer(kModuleClassId);                        \
    }                                                                                          \
    extern "C" __attribute__((visibility("default"))) int32_t DllGetClassObject(               \
        const ::zuno::Guid& clsid, std::shared_ptr<::zuno::ClassFactory>& factory) {           \
        return ::zuno::ModuleLibrary::GetClassObject(                                          \
            clsid, kModuleClassId,                                                             \
            [] {                                                                               \
                ::zuno::ModuleLibrary::EnsureLoadTimeMessages(withInvGF);                      \
                return std::static_pointer_cast<::zuno::AcqModule>(Control::Make());           \
            },                                                                                 \
            factory);                                                                          \
    }                                                                                          \
    extern "C" __attribute__((visibility("default"))) int32_t DllCanUnloadNow() {              \
        return ::zuno::ModuleLibrary::CanUnloadNow();                                          \
    }
