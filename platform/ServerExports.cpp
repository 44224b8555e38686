#include <dlfcn.h>

#include <filesystem>

#include "platform/ComponentRuntime.h"
#include "platform/ErrorNumbers.h"

namespace zuno {
namespace ServerExports {

std::string LibraryPathOf(const void* addressInLibrary) {
    Dl_info info{};
    if (!dladdr(addressInLibrary, &info) || !info.dli_fname || !*info.dli_fname)
        Raise(ErrorNumbers::kInvalidProcedureCall, "The address belongs to no loaded library");
    // The registry must name the file from anywhere, whatever path it was loaded by.
    std::error_code ec;
    const auto canonical = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : canonical.string();
}

// These run inside the library's C exports: nothing may escape them but a result code, and a
// failure must leave the registry as it was (RegistryFile writes all or nothing).
int32_t RegisterServer(const void* addressInLibrary, const Guid& clsid, const std::string& progId) {
    try {
        RegistryFile::Add(RegisteredClass{clsid, progId, LibraryPathOf(addressInLibrary)});
        return ResultCodes::kOk;
    } catch (...) {
        return ResultCodes::kRegistrationFailed;
    }
}

int32_t UnregisterServer(const Guid& clsid) {
    try {
        RegistryFile::Remove(clsid);  // an absent class is already unregistered
        return ResultCodes::kOk;
    } catch (...) {
        return ResultCodes::kRegistrationFailed;
    }
}

}  // namespace ServerExports
}  // namespace zuno
