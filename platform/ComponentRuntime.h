#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/Guid.h"
#include "platform/Unknown.h"

namespace zuno {

// Creates instances of one class.
class ZUNO_API ClassFactory : public virtual Unknown {
  public:
    static constexpr InterfaceId kIID{"ClassFactory.1"};
    ~ClassFactory() override;
    virtual UnknownPtr CreateInstance() = 0;  // raises on failure
};

// A class factory made from a function, for classes registered by the process itself.
ZUNO_API std::shared_ptr<ClassFactory> MakeClassFactory(std::function<UnknownPtr()> create);

// One class as the registry file lists it: served by a library on disk, or by an executable
// that runs as a local server (RemoteClass).
struct ZUNO_API RegisteredClass {
    Guid clsid;
    std::string progId;
    std::string libraryPath;  // the library, or the executable of a local server
    bool executable = false;
};

// The process-wide class registry. Classes come from two places: those the process registers in
// memory (the host's services, a test's fakes) and those the registry file lists with the
// library that serves them. In-memory classes take precedence. Single-threaded, like the host.
namespace ComponentRuntime {

// Registers (or replaces) an in-process class under its ProgID and CLSID.
ZUNO_API void RegisterClass(const std::string& progId, const Guid& clsid,
                            std::shared_ptr<ClassFactory> factory);
ZUNO_API void RegisterClass(const std::string& progId, std::function<UnknownPtr()> create);
ZUNO_API void UnregisterClass(const std::string& progId);
ZUNO_API bool IsRegistered(const std::string& progIdOrClsid);

// Creates an instance by ProgID or by CLSID text. An unknown class raises "Cannot create
// object" (429) naming the class; a library that cannot be loaded raises 429 naming the file;
// a class served by an executable connects to its server or starts it (RemoteClass).
ZUNO_API UnknownPtr CreateObject(const std::string& progIdOrClsid);

// Forgets every in-process class and unloads nothing; for tests.
ZUNO_API void ResetInProcessClasses();

// A number that changes whenever an in-process class is registered or withdrawn, and the
// generation at which a class was registered (0 when it is not registered in-process): a cache
// of created objects can tell from them that the host has replaced a class.
ZUNO_API uint64_t Generation();
ZUNO_API uint64_t ClassStamp(const std::string& progId);

}  // namespace ComponentRuntime

// Creates an instance and asks it for interface T; an object without T raises type mismatch (13).
template <class T>
std::shared_ptr<T> CreateObject(const std::string& progIdOrClsid) {
    auto obj = ComponentRuntime::CreateObject(progIdOrClsid);
    auto typed = Query<T>(obj);
    if (!typed)
        Raise(ErrorNumbers::kTypeMismatch,
              "Class '" + progIdOrClsid + "' does not offer " + T::kIID.name);
    return typed;
}

// The registry file: one line per class, "CLSID<TAB>ProgID<TAB>library path", '#' comments; a
// class served by an executable has a fourth field, "executable".
// Its location is $ZUNO_REGISTRY, else $XDG_CONFIG_HOME/zuno/registry, else
// ~/.config/zuno/registry. Writes replace the file atomically, so a failed write never loses
// what was registered before. A malformed file raises bad file format (321) naming the file and
// the line.
namespace RegistryFile {
ZUNO_API std::string Path();
ZUNO_API std::vector<RegisteredClass> Read();     // a missing file is an empty registry
ZUNO_API void Add(const RegisteredClass& entry);  // replaces an entry of the same CLSID or ProgID
ZUNO_API bool Remove(const Guid& clsid);          // false when it was not registered
}  // namespace RegistryFile

// A library that serves classes (a module). Loading runs its load-time code once; libraries
// stay loaded until Unload, which asks DllCanUnloadNow first.
namespace ServerLibrary {
ZUNO_API void* Load(const std::string& path);  // raises 53 for a missing file, 429 otherwise
// Call DllRegisterServer / DllUnregisterServer and return its code. A registration that failed
// on the registry file raises that file's error instead (321 naming the file and the line, 75
// naming the file), so every caller reports the same cause.
ZUNO_API int32_t Register(const std::string& path);
ZUNO_API int32_t Unregister(const std::string& path);
ZUNO_API bool CanUnload(const std::string& path);  // DllCanUnloadNow of a loaded library
ZUNO_API std::shared_ptr<ClassFactory> GetClassObject(const std::string& path, const Guid& clsid);
}  // namespace ServerLibrary

// Helpers for a library's own four exports.
namespace ServerExports {
// The path of the shared library that contains the given address (any symbol of the library).
ZUNO_API std::string LibraryPathOf(const void* addressInLibrary);
// DllRegisterServer / DllUnregisterServer bodies: write or remove the library's class.
ZUNO_API int32_t RegisterServer(const void* addressInLibrary, const Guid& clsid,
                                const std::string& progId);
ZUNO_API int32_t UnregisterServer(const Guid& clsid);
// The registry file's error behind the last failed RegisterServer / UnregisterServer of this
// thread, once; nullopt when there is none.
ZUNO_API std::optional<RuntimeError> TakeLastFailure();
}  // namespace ServerExports

}  // namespace zuno

// The four exports of a library that serves classes. Each module library defines exactly these,
// with default visibility; nothing else of it is exported.
extern "C" {
typedef int32_t (*DllRegisterServerFn)();
typedef int32_t (*DllUnregisterServerFn)();
typedef int32_t (*DllGetClassObjectFn)(const zuno::Guid& clsid,
                                       std::shared_ptr<zuno::ClassFactory>& factory);
typedef int32_t (*DllCanUnloadNowFn)();  // kOk when no object of the library is alive
}
