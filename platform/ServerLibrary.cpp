#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/ComponentRuntime.h"
#include "platform/ErrorNumbers.h"

namespace zuno {
namespace {

namespace fs = std::filesystem;

// Loaded libraries by canonical path. They are never closed: objects and factories they made
// may be alive anywhere in the process, and the table is never destroyed for the same reason.
std::mutex libraryMutex;
std::map<std::string, void*>& Libraries() {
    static auto* libraries = new std::map<std::string, void*>;
    return *libraries;
}

std::string CanonicalPath(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec))
        RaiseAbout(ErrorNumbers::kFileNotFound, "'" + path + "'");
    auto canonical = fs::canonical(path, ec);
    if (ec) RaiseAbout(ErrorNumbers::kFileNotFound, "'" + path + "': " + ec.message());
    return canonical.string();
}

template <class Fn>
Fn Entry(const std::string& path, const char* name) {
    void* handle = ServerLibrary::Load(path);
    void* symbol = dlsym(handle, name);
    if (!symbol)
        Raise(ErrorNumbers::kCannotCreateObject,
              "Library '" + path + "' has no entry point " + name);
    return reinterpret_cast<Fn>(symbol);
}

// A library's registration code, or the registry file's error that made it fail.
int32_t Checked(int32_t result) {
    // Taken on success too, so no error stays behind for a later call. A failure without a kept
    // error goes back to the caller as its code.
    auto failure = ServerExports::TakeLastFailure();
    if (result != ResultCodes::kOk && failure) throw *failure;
    return result;
}

}  // namespace

namespace ServerLibrary {

void* Load(const std::string& path) {
    // The canonical path is the key, so a link and its target share one handle. The lock below is
    // held through dlopen, so two threads cannot both load and insert the same file.
    const std::string canonical = CanonicalPath(path);
    std::lock_guard<std::mutex> lock(libraryMutex);
    auto& libraries = Libraries();
    if (auto it = libraries.find(canonical); it != libraries.end()) return it->second;
    // RTLD_NOW makes unresolved functions fail here with a message instead of at their first call;
    // RTLD_LOCAL keeps the equally named exports of different libraries apart.
    void* handle = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Raise(ErrorNumbers::kCannotCreateObject,
              "Cannot load library '" + path + "': " + (why ? why : "unknown error"));
    }
    libraries.emplace(canonical, handle);
    return handle;
}

int32_t Register(const std::string& path) {
    // The kept failure is cleared before the export runs, because an export that does not use
    // ServerExports would leave an older error there and Checked would blame it on this library.
    auto registerServer = Entry<DllRegisterServerFn>(path, "DllRegisterServer");
    (void)ServerExports::TakeLastFailure();
    return Checked(registerServer());
}

int32_t Unregister(const std::string& path) {
    auto unregisterServer = Entry<DllUnregisterServerFn>(path, "DllUnregisterServer");
    (void)ServerExports::TakeLastFailure();
    return Checked(unregisterServer());
}

bool CanUnload(const std::string& path) {
    void* handle = nullptr;
    {
        std::error_code ec;
        const auto canonical = fs::canonical(path, ec);
        if (ec) return true;  // never loaded: nothing holds it
        // The lock covers only the lookup and is released before the library's own code runs.
        std::lock_guard<std::mutex> lock(libraryMutex);
        auto it = Libraries().find(canonical.string());
        if (it == Libraries().end()) return true;
        handle = it->second;
    }
    auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    // Without the export nobody can tell whether its objects are gone.
    return canUnloadNow && canUnloadNow() == ResultCodes::kOk;
}

std::shared_ptr<ClassFactory> GetClassObject(const std::string& path, const Guid& clsid) {
    auto getClassObject = Entry<DllGetClassObjectFn>(path, "DllGetClassObject");
    std::shared_ptr<ClassFactory> factory;
    const int32_t result = getClassObject(clsid, factory);
    if (result != ResultCodes::kOk || !factory)
        RaiseAbout(ErrorNumbers::kCannotCreateObject,
                   "library '" + path + "' does not serve class " + clsid.ToString());
    return factory;
}

}  // namespace ServerLibrary
}  // namespace zuno
