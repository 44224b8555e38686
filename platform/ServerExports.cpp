#include <dlfcn.h>

#include <exception>
#include <filesystem>
#include <optional>

#include "platform/ComponentRuntime.h"
#include "platform/ErrorNumbers.h"

namespace zuno {
namespace {

// The error behind the last failed registration of this thread: the export can hand only a
// code across the C seam, so the platform keeps the file's own error for ServerLibrary.
thread_local std::optional<RuntimeError> lastFailure;

int32_t Failed(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeError& e) {
        lastFailure = e;
    } catch (...) {
        lastFailure.reset();
    }
    return ResultCodes::kRegistrationFailed;
}

}  // namespace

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
    lastFailure.reset();
    try {
        RegistryFile::Add(RegisteredClass{clsid, progId, LibraryPathOf(addressInLibrary)});
        return ResultCodes::kOk;
    } catch (...) {
        return Failed(std::current_exception());
    }
}

int32_t UnregisterServer(const Guid& clsid) {
    lastFailure.reset();
    try {
        RegistryFile::Remove(clsid);  // an absent class is already unregistered
        return ResultCodes::kOk;
    } catch (...) {
        return Failed(std::current_exception());
    }
}

std::optional<RuntimeError> TakeLastFailure() {
    std::optional<RuntimeError> failure = std::move(lastFailure);
    lastFailure.reset();
    return failure;
}

}  // namespace ServerExports
}  // namespace zuno
