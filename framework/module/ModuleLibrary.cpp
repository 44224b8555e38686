#include "framework/module/ModuleLibrary.h"

#include "framework/base/ModMain.h"
#include "framework/module/LiveObjects.h"

namespace zuno::ModuleLibrary {
namespace {

// Keeps the library counted as in use while a factory it made is alive, because the factory
// runs code of this library.
struct InUse {
    InUse() { LiveObjects::Add(); }
    ~InUse() { LiveObjects::Remove(); }
};

}  // namespace

void EnsureLoadTimeMessages(bool withInvGF) {
    if (ModMain::InstOffline() != 0) return;
    (void)TrapErrors([&] { ModMain::RegisterLoadTimeMessages(withInvGF); });
}

int32_t RegisterServer(const void* addressInLibrary, const Guid& clsid, const char* progId) {
    return ServerExports::RegisterServer(addressInLibrary, clsid, progId);
}

int32_t UnregisterServer(const Guid& clsid) { return ServerExports::UnregisterServer(clsid); }

int32_t GetClassObject(const Guid& requested, const Guid& clsid,
                       std::function<UnknownPtr()> create,
                       std::shared_ptr<ClassFactory>& factory) {
    if (!(requested == clsid)) return ResultCodes::kClassNotAvailable;
    auto inUse = std::make_shared<InUse>();
    factory = MakeClassFactory([inUse, create = std::move(create)] { return create(); });
    return ResultCodes::kOk;
}

int32_t CanUnloadNow() { return LiveObjects::Count() == 0 ? ResultCodes::kOk : ResultCodes::kFalse; }

}  // namespace zuno::ModuleLibrary
