/*
 * Checks the path from a message's section and id to a handle, from the handle to a numeric code,
 * and from the code to a text or a raised error. Handles count up from 1 within one registry,
 * while codes must come out the same in another registry whatever the order of registration. Texts
 * are resolved when asked for, through the catalogue if one is set. Zero means no message and no
 * error all along this path.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Error.h"
#include "workbench/services/MessageRegistryImpl.h"
#include "workbench/services/TextCatalogImpl.h"

namespace zuno::workbench {
namespace {

// Holds the arguments of RegisterMessage in their order.
struct Registration {
    const char* section;
    const char* id;
    const char* text;
    int32_t flag;
};

// Section and id must differ from row to row, since a repeated pair would return the earlier
// handle and break the count in the first test. Other tests use row 0 and its text, so that row
// has to stay first.
const Registration kModuleMessages[] = {
    {"AcqModule", "InstOffline", "Instrument is offline", 0},
    {"AcqModule", "InvGF", "GFactor could not be calculated: Ihh=0 or Ihv=0", 0},
    {"Method", "DupID", "Duplicate ID detected", -1},
    {"Method", "EmptyID", "Empty ID detected", -1},
    {"Method", "InvalidEntry", "Invalid entry detected", 0},
};

// Registering a known pair again gives the old handle, so this can be called repeatedly for one
// message without changing its code.
int32_t CodeOf(MessageRegistryImpl& registry, const Registration& r) {
    return registry.MessageCode(registry.RegisterMessage(r.section, r.id, r.text, r.flag));
}

TEST(MessageRegistry, CodesDependOnSectionAndIdOnly) {
    MessageRegistryImpl forward;
    std::vector<int32_t> codes;
    for (size_t i = 0; i < std::size(kModuleMessages); ++i) {
        MessageRef ref = forward.RegisterMessage(kModuleMessages[i].section, kModuleMessages[i].id,
                                                 kModuleMessages[i].text, kModuleMessages[i].flag);
        EXPECT_EQ(ref, static_cast<MessageRef>(i + 1));  // handles in registration order
        codes.push_back(forward.MessageCode(ref));
    }
    // A fresh registry (the next run, or another host) in the reverse order, with other
    // messages first, gives every message the same code.
    MessageRegistryImpl backward;
    // Shifts the handles as well as reversing them: InvalidEntry has handle 5 in the forward
    // registry and 2 here, so a code derived from the handle would differ.
    backward.RegisterMessage("Host", "StopByUser", "Stopped by user", 0);
    // The index is unsigned, so the decrement sits in the condition: the body sees 4 down to 0 and
    // the loop ends without testing for a negative value.
    for (size_t i = std::size(kModuleMessages); i-- > 0;)
        EXPECT_EQ(CodeOf(backward, kModuleMessages[i]), codes[i]) << kModuleMessages[i].id;

    for (int32_t code : codes) {
        EXPECT_GE(code, 0x10000);  // clear of the run-time error numbers
        EXPECT_LT(code, 0x7FFFFFFF);
    }
    // Sorting brings equal codes side by side, so adjacent_find detects any duplicate. It also
    // breaks the link between codes[i] and row i, so it has to follow the comparison with the
    // second registry.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
    EXPECT_EQ(forward.MessageCode(0), 0);
}

// The first registration wins: the second call returns the same handle and its text is dropped.
// The section is part of the key, so DupID under AcqModule is another message.
TEST(MessageRegistry, SameSectionAndIdInAnyCaseIsTheSameMessage) {
    MessageRegistryImpl registry;
    MessageRef ref = registry.RegisterMessage("Method", "DupID", "Duplicate ID detected", -1);
    EXPECT_EQ(registry.RegisterMessage("METHOD", "dupid", "Another text", 0), ref);
    EXPECT_EQ(registry.MessageText(registry.MessageCode(ref)), "Duplicate ID detected");
    EXPECT_EQ(registry.Messages().size(), 1u);
    EXPECT_NE(registry.RegisterMessage("AcqModule", "DupID", "x", 0), ref);
}

// The text comes from three sources: a registered message, a known run-time error such as 6, or
// the plain number when neither applies, as for 4242. Code 0 is success and raises nothing.
TEST(MessageRegistry, CheckResultRaisesTheCodeWithItsText) {
    MessageRegistryImpl registry;
    int32_t code = CodeOf(registry, kModuleMessages[0]);
    EXPECT_NO_THROW(registry.CheckResult(0, "*"));
    struct {
        int32_t code;
        const char* text;
    } cases[] = {{code, "Instrument is offline"}, {6, "Overflow"}, {4242, "Error 4242"}};
    for (const auto& c : cases) {
        try {
            registry.CheckResult(c.code, "*");
            // Without this, a call that raised nothing would skip the checks in the handler and
            // the case would pass.
            ADD_FAILURE() << "nothing raised for " << c.code;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), c.code);
            EXPECT_EQ(e.Text(), c.text);
        }
    }
}

// An instrument may word the same id differently each time, so the code rests on the id alone,
// without regard to case. Two texts are kept: MessageText gives the latest answer, and the entry
// from Find keeps the one it was registered with.
TEST(MessageRegistry, AnswerMessageKeepsOneCodePerInstrumentId) {
    MessageRegistryImpl registry;
    MessageRef first = registry.AnswerMessage("E12", "Lamp off");
    MessageRef again = registry.AnswerMessage("e12", "Lamp failure");
    EXPECT_EQ(again, first);
    EXPECT_EQ(registry.MessageCode(first),
              MessageRegistryImpl::BaseCode(MessageRegistryImpl::kInstrumentSection, "E12"));
    EXPECT_EQ(registry.MessageText(registry.MessageCode(first)), "Lamp failure");  // the latest
    EXPECT_EQ(registry.Find("Instrument", "E12")->text, "Lamp off");               // the first
    EXPECT_NE(registry.AnswerMessage("E13", "Lamp off"), first);
}

TEST(MessageRegistry, TextsFollowTheCatalogueAndCommandsTheObserver) {
    MessageRegistryImpl registry;
    auto catalog = std::make_shared<TextCatalogImpl>();
    // The registry shares the catalogue object, so the later Load changes the text of a message
    // that is already registered. A text copied at registration would stay English.
    registry.SetCatalog(catalog);
    int32_t code = CodeOf(registry, kModuleMessages[0]);
    EXPECT_EQ(registry.MessageText(code), "Instrument is offline");
    catalog->Load(std::string(ZUNO_TEST_CATALOG_DIR) + "/de.catalog");
    EXPECT_EQ(registry.MessageText(code), "Das Gerät ist nicht verbunden");

    std::vector<std::string> commands;
    registry.NoteCommand("Get Wl");  // no observer: nothing happens
    registry.SetCommandObserver([&](const std::string& c) { commands.push_back(c); });
    registry.NoteCommand("Set Wl =500");
    EXPECT_EQ(commands, std::vector<std::string>{"Set Wl =500"});
}

// The registry is empty, so no positive handle is valid yet. Unlike 0, which stands for no
// message, such handles and negative ones raise an error.
TEST(MessageRegistry, UnknownReferenceIsAnInvalidCall) {
    MessageRegistryImpl registry;
    EXPECT_EQ(TrapErrors([&] { registry.MessageCode(3); }), ErrorNumbers::kInvalidProcedureCall);
    EXPECT_EQ(TrapErrors([&] { registry.MessageCode(-1); }), ErrorNumbers::kInvalidProcedureCall);
}

}  // namespace
}  // namespace zuno::workbench
