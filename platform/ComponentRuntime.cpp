#include "platform/ComponentRuntime.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/AsciiText.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/wire/RemoteClass.h"

namespace zuno {

ClassFactory::~ClassFactory() = default;

namespace {

// ProgIDs are compared without regard to case, as the platform does.
std::string Folded(const std::string& s) { return ToLowerAscii(s); }

class FunctionFactory : public Implements<ClassFactory> {
  public:
    explicit FunctionFactory(std::function<UnknownPtr()> create) : create_(std::move(create)) {}
    UnknownPtr CreateInstance() override { return create_(); }

  private:
    std::function<UnknownPtr()> create_;
};

struct InProcessClass {
    // Keeps the caller's spelling; the table key holds the folded form.
    std::string progId;
    // Empty for a class registered by ProgID alone, which a CLSID lookup then cannot find.
    std::optional<Guid> clsid;
    std::shared_ptr<ClassFactory> factory;
    uint64_t stamp = 0;  // the generation at which it was registered
};

// Counts every change of the in-process classes, so module-wide caches can tell cheaply when a
// host replaced a service they hold.
std::atomic<uint64_t> generation{1};

// Keyed by the folded ProgID. The lock only guards the table: factories run outside it, since
// creating an object commonly creates others. Never destroyed: factories may live in libraries
// whose code is gone by the time static destructors run.
std::mutex tableMutex;
// Hashed: objects are created by the thousand, and the ProgIDs share their leading part.
struct ProgIdHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using ClassTable = std::unordered_map<std::string, InProcessClass, ProgIdHash, std::equal_to<>>;
ClassTable& Table() {
    static auto* table = new ClassTable;
    return *table;
}

void Register(const std::string& progId, std::optional<Guid> clsid,
              std::shared_ptr<ClassFactory> factory) {
    if (progId.empty()) Raise(ErrorNumbers::kInvalidProcedureCall, "RegisterClass: empty ProgID");
    if (!factory)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "RegisterClass: no factory for class '" + progId + "'");
    std::lock_guard<std::mutex> lock(tableMutex);
    auto& table = Table();
    if (clsid) {
        // One CLSID names one class: a new ProgID for it replaces the old one.
        for (auto it = table.begin(); it != table.end();) {
            // An entry without a CLSID never equals the given one, so it stays. erase returns the
            // next entry, which keeps the loop valid after a removal.
            it = it->second.clsid == clsid ? table.erase(it) : std::next(it);
        }
    }
    // The increment happens under the lock, so stamps rise in the order of registration and no two
    // are equal.
    table[Folded(progId)] = InProcessClass{progId, clsid, std::move(factory), ++generation};
}

std::shared_ptr<ClassFactory> FindInProcess(const std::string& progIdOrClsid) {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto& table = Table();
    // Objects are created by the thousand, each looked up by its ProgID: a short name is
    // folded on the stack.
    char folded[96];
    auto it = table.end();
    if (progIdOrClsid.size() <= sizeof folded) {
        for (size_t i = 0; i < progIdOrClsid.size(); ++i)
            folded[i] = AsciiText::Lower(progIdOrClsid[i]);
        it = table.find(std::string_view(folded, progIdOrClsid.size()));
    } else {
        it = table.find(Folded(progIdOrClsid));
    }
    if (it != table.end()) return it->second.factory;
    if (auto clsid = Guid::Parse(progIdOrClsid)) {
        for (const auto& [key, cls] : table)
            if (cls.clsid == clsid) return cls.factory;
    }
    return nullptr;
}

// The class this thread created last, by the exact name it was asked for: objects of one class
// are commonly created in a row (a descriptor per table column). The generation tells that the
// table has changed since; the weak reference holds no factory alive.
std::shared_ptr<ClassFactory> FindInProcessAgain(const std::string& progIdOrClsid) {
    struct LastClass {
        std::string name;
        uint64_t generation = 0;
        std::weak_ptr<ClassFactory> factory;
    };
    thread_local LastClass last;
    const uint64_t now = generation.load(std::memory_order_acquire);
    if (last.generation == now && last.name == progIdOrClsid)
        if (auto factory = last.factory.lock()) return factory;
    auto factory = FindInProcess(progIdOrClsid);
    if (factory) {
        last.name = progIdOrClsid;
        last.generation = now;
        last.factory = factory;
    }
    return factory;
}

std::optional<RegisteredClass> FindInRegistryFile(const std::string& progIdOrClsid) {
    const auto clsid = Guid::Parse(progIdOrClsid);
    const std::string folded = Folded(progIdOrClsid);
    for (const auto& entry : RegistryFile::Read()) {
        if ((clsid && entry.clsid == *clsid) || Folded(entry.progId) == folded) return entry;
    }
    return std::nullopt;
}

UnknownPtr CreateFrom(ClassFactory& factory, const std::string& name) {
    UnknownPtr obj = factory.CreateInstance();
    if (!obj)
        RaiseAbout(ErrorNumbers::kCannotCreateObject,
                   "the factory of class '" + name + "' made no object");
    return obj;
}

}  // namespace

std::shared_ptr<ClassFactory> MakeClassFactory(std::function<UnknownPtr()> create) {
    // Caught here, because an empty std::function would otherwise fail only at the first
    // CreateInstance, with std::bad_function_call.
    if (!create) Raise(ErrorNumbers::kInvalidProcedureCall, "MakeClassFactory: no function");
    return std::make_shared<FunctionFactory>(std::move(create));
}

namespace ComponentRuntime {

void RegisterClass(const std::string& progId, const Guid& clsid,
                   std::shared_ptr<ClassFactory> factory) {
    Register(progId, clsid, std::move(factory));
}

void RegisterClass(const std::string& progId, std::function<UnknownPtr()> create) {
    if (!create)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "RegisterClass: no function for class '" + progId + "'");
    Register(progId, std::nullopt, MakeClassFactory(std::move(create)));
}

void UnregisterClass(const std::string& progId) {
    std::lock_guard<std::mutex> lock(tableMutex);
    Table().erase(Folded(progId));
    // Rises even when the name was not in the table, so a cache may recheck needlessly but misses
    // no removal.
    ++generation;
}

uint64_t Generation() { return generation.load(std::memory_order_relaxed); }

uint64_t ClassStamp(const std::string& progId) {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = Table().find(Folded(progId));
    // The counter starts at 1 and is raised before use, so the lowest stamp is 2 and 0 can only
    // mean absent.
    return it == Table().end() ? 0 : it->second.stamp;
}

bool IsRegistered(const std::string& progIdOrClsid) {
    // A listed class counts as registered without its library being loaded, so CreateObject can
    // still fail.
    return FindInProcess(progIdOrClsid) != nullptr || FindInRegistryFile(progIdOrClsid).has_value();
}

UnknownPtr CreateObject(const std::string& progIdOrClsid) {
    if (auto factory = FindInProcessAgain(progIdOrClsid))
        return CreateFrom(*factory, progIdOrClsid);
    const auto entry = FindInRegistryFile(progIdOrClsid);
    if (!entry)
        RaiseAbout(ErrorNumbers::kCannotCreateObject,
                   "class '" + progIdOrClsid + "' is not registered");
    if (entry->executable)
        return RemoteClass::CreateObject(RemoteClass::ForExecutable(entry->libraryPath),
                                         entry->progId);
    auto factory = ServerLibrary::GetClassObject(entry->libraryPath, entry->clsid);
    return CreateFrom(*factory, progIdOrClsid);
}

void ResetInProcessClasses() {
    std::lock_guard<std::mutex> lock(tableMutex);
    Table().clear();
    ++generation;
}

}  // namespace ComponentRuntime
}  // namespace zuno
