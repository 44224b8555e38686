// Built twice into two shared libraries, each with its own copy of the framework's static
// library, to show that module-wide state does not leak between module libraries.
#include "tests/framework/base/ModuleStateProbe.h"

#include <cstdint>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "platform/Error.h"
#include "tests/support/framework/FakeEntry.h"

using namespace zuno;

extern "C" __attribute__((visibility("default"))) int64_t ZunoProbe(int32_t op, const char* id) {
    int64_t result = 0;
    const int32_t failure = TrapErrors([&] {
        switch (op) {
            case ProbeOp::kInitEntries:
                MethodEntries::InitEntries();
                result = MethodEntries::EntryCount();
                break;
            case ProbeOp::kRegisterEntry: {
                // From the fakes' archive: this file itself must not refer to an interface
                // identity, which would be exported (see ProbeLibrariesExportOnlyTheirEntryPoint).
                QVEntryPtr entry = testing::FakeEntry::Make("");
                const int32_t code = MethodEntries::RegisterEntry(entry, id, id, 1);
                result = code != 0 ? -code : MethodEntries::EntryCount();
                break;
            }
            case ProbeOp::kEntryCount:
                result = MethodEntries::EntryCount();
                break;
            case ProbeOp::kMessagesAddress:
                result = reinterpret_cast<intptr_t>(&ModMain::Messages());
                break;
            case ProbeOp::kRegisterLoadTimeMessages:
                ModMain::RegisterLoadTimeMessages(true);
                break;
            case ProbeOp::kInvGF:
                result = ModMain::InvGF();
                break;
            case ProbeOp::kRelease:
                MethodEntries::ClearEntries();
                ModMain::ReleaseServices();
                break;
        }
    });
    return failure != 0 ? -failure : result;
}
