// The four exports of libZUNOScan3D.so; nothing else of the library is visible outside it.

#include "framework/module/ModuleLibrary.h"
#include "scan3d/UCScan3D.h"

namespace {

const zuno::Guid kClassId = *zuno::Guid::Parse("{6B1E3D2A-4C5F-4E8A-9B31-3D0C2A7E5F11}");
constexpr const char* kProgId = "ZUNOScan3D.UCScan3D";

// The module's messages are registered when the host loads the library.
[[maybe_unused]] const bool kLoaded = (zuno::ModuleLibrary::EnsureLoadTimeMessages(false), true);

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
        zuno::ModuleLibrary::EnsureLoadTimeMessages(false);
        return std::static_pointer_cast<zuno::AcqModule>(zuno::scan3d::UCScan3D::Make());
    }, factory);
}

ZUNO_EXPORT int32_t DllCanUnloadNow() { return zuno::ModuleLibrary::CanUnloadNow(); }
