#include "framework/base/ModMain.h"

#include <memory>

#include "host/ProgIds.h"

namespace zuno::ModMain {
namespace {

// A service with the registration it was created from. When the host registers the class anew
// (a new host in the same process, a test's fake) the next use creates it anew, so the module
// never keeps talking to services the host has withdrawn.
template <class T>
struct ServiceSlot {
    std::shared_ptr<T> object;
    uint64_t stamp = 0;  // the class's registration
    uint64_t seen = 0;   // the runtime's generation when the registration was last checked
};

struct ModuleState {
    ServiceSlot<MessageRegistry> messages;
    ServiceSlot<TextCatalog> catalog;
    ServiceSlot<HostEnv> env;
    ServiceSlot<HostApp> app;
    ServiceSlot<TextUtil> text;
    ServiceSlot<NumUtil> num;
    ServiceSlot<PathUtil> paths;
    MessageRef instOffline = 0;
    MessageRef invGF = 0;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

template <class T>
T& Service(ServiceSlot<T>& slot, const char* progId) {
    const uint64_t generation = ComponentRuntime::Generation();
    if (slot.object && slot.seen == generation) return *slot.object;
    const uint64_t stamp = ComponentRuntime::ClassStamp(progId);
    if (!slot.object || stamp != slot.stamp) {
        slot.object = CreateObject<T>(progId);
        slot.stamp = stamp;
    }
    slot.seen = generation;
    return *slot.object;
}

}  // namespace

MessageRegistry& Messages() { return Service(State().messages, ProgIds::kMessageRegistry); }
TextCatalog& Catalog() { return Service(State().catalog, ProgIds::kTextCatalog); }
HostEnv& Env() { return Service(State().env, ProgIds::kHostEnv); }
HostApp& App() { return Service(State().app, ProgIds::kHostApp); }
TextUtil& Text() { return Service(State().text, ProgIds::kTextUtil); }
NumUtil& Num() { return Service(State().num, ProgIds::kNumUtil); }
PathUtil& Paths() { return Service(State().paths, ProgIds::kPathUtil); }

void RegisterLoadTimeMessages(bool withInvGF) {
    State().instOffline =
        Messages().RegisterMessage("AcqModule", "InstOffline", "Instrument is offline", 0);
    if (withInvGF) {
        State().invGF = Messages().RegisterMessage(
            "AcqModule", "InvGF", "GFactor could not be calculated: Ihh=0 or Ihv=0", 0);
    }
}

MessageRef InstOffline() { return State().instOffline; }
MessageRef InvGF() { return State().invGF; }

MessageRef InstNoResponse() {
    // Registered where it is needed: registering again gives the same reference, and a host
    // whose registry was replaced since load still knows the message.
    return Messages().RegisterMessage("AcqModule", "InstNoResponse",
                                      "Instrument does not respond to stop", 0);
}

void ReleaseServices() {
    ModuleState& s = State();
    MessageRef offline = s.instOffline, invGF = s.invGF;
    s = ModuleState{};
    s.instOffline = offline;
    s.invGF = invGF;
}

}  // namespace zuno::ModMain
