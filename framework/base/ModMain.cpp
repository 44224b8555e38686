#include "framework/base/ModMain.h"

#include <memory>

#include "host/ProgIds.h"

namespace zuno::ModMain {
namespace {

struct ModuleState {
    std::shared_ptr<MessageRegistry> messages;
    std::shared_ptr<TextCatalog> catalog;
    std::shared_ptr<HostEnv> env;
    std::shared_ptr<HostApp> app;
    std::shared_ptr<TextUtil> text;
    std::shared_ptr<NumUtil> num;
    std::shared_ptr<PathUtil> paths;
    MessageRef instOffline = 0;
    MessageRef invGF = 0;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

template <class T>
T& Service(std::shared_ptr<T>& slot, const char* progId) {
    if (!slot) slot = CreateObject<T>(progId);
    return *slot;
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

void ReleaseServices() {
    ModuleState& s = State();
    MessageRef offline = s.instOffline, invGF = s.invGF;
    s = ModuleState{};
    s.instOffline = offline;
    s.invGF = invGF;
}

}  // namespace zuno::ModMain
