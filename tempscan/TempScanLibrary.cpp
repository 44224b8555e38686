// The four exports of libZUNOTempScan.so; nothing else of the library is visible outside it.

#include "framework/module/ModuleLibrary.h"
#include "tempscan/UCTempScan.h"

namespace {

const zuno::Guid kClassId = *zuno::Guid::Parse("{A3F07C19-2D84-4B6E-8C5A-71E9D40B2C63}");
constexpr const char* kProgId = "ZUNOTempScan.UCTempScan";

// The module's messages are registered when the host loads the library.
[[maybe_unused]] const bool kLoaded = (zuno::ModuleLibrary::EnsureLoadTimeMessages(true), true);

}  // namespace

#define ZUNO_EXPORT extern "C" __attribute__((visibility("default")))

ZUNO_EXPORT int32_t DllRegisterServer() {
    return zuno::ModuleLibrary::RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer),
                                               kClassId, kProgId);
}

ZUNO_EXPORT int32_t DllUnregisterServer() {
    return zuno::ModuleLibrary::UnregisterServer(kClassId);
}

ZUNO_EXPORT int32_t DllGetClassObject(const zuno::Guid& clsid,
                                      std::shared_ptr<zuno::ClassFactory>& factory) {
    return zuno::ModuleLibrary::GetClassObject(clsid, kClassId, [] {
        zuno::ModuleLibrary::EnsureLoadTimeMessages(true);
        return std::static_pointer_cast<zuno::AcqModule>(zuno::tempscan::UCTempScan::Make());
    }, factory);
}

ZUNO_EXPORT int32_t DllCanUnloadNow() { return zuno::ModuleLibrary::CanUnloadNow(); }
