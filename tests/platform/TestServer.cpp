// A component server in miniature: one class whose objects count themselves, so a test can see
// when the library may be unloaded.
#include <atomic>

#include "platform/ComponentRuntime.h"
#include "platform/Dispatch.h"

// C linkage keeps the names unmangled, so they can be looked up by name in the loaded library;
// default visibility exports them even in a build that hides symbols.
#define TEST_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// ServerLibraryTest.cpp repeats this CLSID and the ProgID, so change them together.
const zuno::Guid kCounterClsid = *zuno::Guid::Parse("{5E1F0C2A-7B3D-4E9F-8A61-0D2C4B6E8F10}");
constexpr const char* kCounterProgId = "ZUNOTest.Counter";

// Atomic, so objects may be created and released on different threads without losing a count.
std::atomic<int> liveObjects{0};

class Counter : public zuno::Implements<zuno::Dispatch> {
  public:
    Counter() { ++liveObjects; }
    ~Counter() override { --liveObjects; }
    zuno::Variant InvokeByName(const std::string& name, zuno::CallKind,
                               const std::vector<zuno::Variant>&) override {
        // The call kind and arguments are ignored; the name alone decides.
        if (name == "LiveObjects") return zuno::Variant(static_cast<int32_t>(liveObjects));
        zuno::Raise(zuno::ErrorNumbers::kNoSuchMember, "Counter has no member '" + name + "'");
    }
};

class CounterFactory : public zuno::Implements<zuno::ClassFactory> {
  public:
    zuno::UnknownPtr CreateInstance() override { return std::make_shared<Counter>(); }
};

}  // namespace

TEST_SERVER_EXPORT int32_t DllRegisterServer() {
    // The function passes its own address so that the library file containing it can be found and
    // registered.
    return zuno::ServerExports::RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer),
                                               kCounterClsid, kCounterProgId);
}

TEST_SERVER_EXPORT int32_t DllUnregisterServer() {
    return zuno::ServerExports::UnregisterServer(kCounterClsid);
}

TEST_SERVER_EXPORT int32_t DllGetClassObject(const zuno::Guid& clsid,
                                             std::shared_ptr<zuno::ClassFactory>& factory) {
    // On refusal the caller's factory is left untouched.
    if (clsid != kCounterClsid) return zuno::ResultCodes::kClassNotAvailable;
    factory = std::make_shared<CounterFactory>();
    return zuno::ResultCodes::kOk;
}

TEST_SERVER_EXPORT int32_t DllCanUnloadNow() {
    // Counts Counter objects only, not factories. kFalse is an answer, "not yet", and not a
    // failure.
    return liveObjects == 0 ? zuno::ResultCodes::kOk : zuno::ResultCodes::kFalse;
}
