/*
 * Keeps a module's registered entry controls and result definitions in one shared registry and
 * carries values between them and a host method. InitEntries has to run first, since it creates
 * the definition list and the message references used later. RegisterEntry then fills the
 * registry, WriteEntries copies definitions and control values into a method, and ReadEntries goes
 * the other way. Controls and parameters are matched by ID, and a drop-down's text is translated
 * by its position in the list. Registering, validating, writing and reading turn raised errors
 * into returned numbers.
 */
#include "framework/base/MethodEntries.h"

#include <vector>

#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "host/ProgIds.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno::MethodEntries {
namespace {

struct Entry {
    QVEntryPtr control;
    // A drop-down's list as it was at registration: the method stores values in this
    // language, whatever the control shows later.
    std::string listText;
    std::string description;
    int32_t flag = 0;
};

struct Registry {
    std::vector<Entry> entries;
    ResultDefListPtr resultDefs;
    MessageRef dupID = 0;
    MessageRef emptyID = 0;
    MessageRef invalidEntry = 0;
};

Registry& State() {
    static Registry registry;
    return registry;
}

void Check(MessageRef ref) { RunSteps::Check(ModMain::Messages().MessageCode(ref)); }

// The type is written with its namespace because the function ResultDefList declared in
// MethodEntries hides the class name here. A null list raises instead of being dereferenced, both
// before InitEntries and after ClearEntries.
zuno::ResultDefList& ResultDefs() {
    if (!State().resultDefs) Raise(ErrorNumbers::kObjectNotSet, "The entry registry is not set up");
    return *State().resultDefs;
}

void CheckControl(const Entry& entry) {
    if (!entry.control) Raise(ErrorNumbers::kObjectNotSet, "An entry has no control");
}

// An error part-way does not undo the steps before it: a parameter appended here stays in the
// method even when its value could not be set.
void WriteEntry(HostMethod& method, const Entry& entry) {
    CheckControl(entry);
    QVEntry& control = *entry.control;
    FieldDescPtr field = control.FieldDescriptor();
    if (!field)
        Raise(ErrorNumbers::kObjectNotSet, "Entry '" + control.ParamID() + "' has no field");
    int32_t k = method.ParamIndex(field->ID());
    if (k < 1) {
        // With 7 parameters and no match, k becomes 8; the count grows first so that the
        // descriptor has a slot to go into.
        k = method.ParamCount() + 1;
        method.SetParamCount(k);
        method.SetParamDesc(k, field);
    }
    if (entry.listText.empty()) {
        method.SetParamValue(k, control.Value());
    } else {
        TextUtil& text = ModMain::Text();
        // The shown text gives a position, and the position picks the stored text: with
        // "{Slow;Fast}" registered and "{Langsam;Schnell}" shown, "Schnell" is item 2 and is
        // stored as "Fast".
        int32_t position = text.ListIndex(control.Value().AsText(), control.RangeText());
        method.SetParamValue(k, Variant(text.ListItem(position, entry.listText)));
        // The instrument setup need not hold as many fields as the parameter list; a missing
        // field has no range to keep, so it is left alone rather than failing the write.
        PropertyListPtr setup = method.InstrumentSetup();
        if (setup && setup->Count() >= k) {
            FieldDescPtr setupField = setup->Desc(k);
            if (setupField) setupField->SetRangeText(entry.listText);
        }
    }
    FieldDescPtr desc = method.ParamDesc(k);
    if (!desc)
        Raise(ErrorNumbers::kObjectNotSet, "Parameter " + std::to_string(k) + " has no descriptor");
    desc->SetName(entry.description);
    method.SetParamDesc(k, desc);
}

void ReadParam(HostMethod& method, int32_t k) {
    FieldDescPtr desc = method.ParamDesc(k);
    if (!desc)
        Raise(ErrorNumbers::kObjectNotSet, "Parameter " + std::to_string(k) + " has no descriptor");
    int32_t i = FindEntry(desc->ID());
    // A parameter without a registered control is no error, so a method may hold more than this
    // registry knows.
    if (i <= 0) return;
    // A copy, because setting the value may run code that registers another control, and a growing
    // vector would leave a reference dangling.
    const Entry entry = State().entries[static_cast<size_t>(i - 1)];
    CheckControl(entry);
    QVEntry& control = *entry.control;
    if (entry.listText.empty()) {
        control.SetValue(method.ParamValue(k));
    } else {
        TextUtil& text = ModMain::Text();
        // The reverse of the translation in WriteEntry: a stored "Fast" is item 2 of the
        // registered list and sets the control to item 2 of the list it shows now.
        int32_t position = text.ListIndex(method.ParamValue(k).AsText(), entry.listText);
        control.SetValue(Variant(text.ListItem(position, control.RangeText())));
    }
}

}  // namespace

void InitEntries() {
    Registry& s = State();
    MessageRegistry& messages = ModMain::Messages();
    s.dupID = messages.RegisterMessage("Method", "DupID", "Duplicate ID detected", -1);
    s.emptyID = messages.RegisterMessage("Method", "EmptyID", "Empty ID detected", -1);
    s.invalidEntry =
        messages.RegisterMessage("Method", "InvalidEntry", "Invalid entry detected", 0);
    s.resultDefs = New<zuno::ResultDefList>(ProgIds::kResultDefList);
    s.entries.clear();
}

void ClearEntries() {
    Registry& s = State();
    s.entries.clear();
    s.entries.shrink_to_fit();
    s.resultDefs.reset();
}

int32_t RegisterEntry(const QVEntryPtr& control, const std::string& id,
                      const std::string& description, int32_t flag) {
    return TrapErrors([&] {
        if (!control) Raise(ErrorNumbers::kObjectNotSet, "No entry control to register");
        if (!id.empty()) control->SetParamID(id);
        if (control->ParamID().empty()) Check(State().emptyID);
        // Runs before the entry is added, so a new control is not found as its own duplicate.
        if (FindEntry(id) > 0) Check(State().dupID);
        Entry entry{control, "", description, flag};
        // Other kinds of control keep an empty list text, which tells WriteEntry and ReadParam to
        // pass the value through untranslated.
        if (control->CtrlType() == EntryCtrlType::kDropDown) entry.listText = control->RangeText();
        State().entries.push_back(std::move(entry));
    });
}

int32_t FindEntry(const std::string& id) {
    const std::vector<Entry>& entries = State().entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].control && EqualsNoCase(entries[i].control->ParamID(), id))
            return static_cast<int32_t>(i + 1);
    }
    return -1;
}

int32_t EntryCount() { return static_cast<int32_t>(State().entries.size()); }

int32_t ValidateEntries() {
    int32_t result = 0;
    int32_t trapped = TrapErrors([&] {
        for (const Entry& entry : State().entries) {
            CheckControl(entry);
            if (!entry.control->IsValid())
                result = ModMain::Messages().MessageCode(State().invalidEntry);
        }
    });
    // A raised error outranks an invalid entry found before it, since it ended the walk with later
    // controls not yet asked.
    return trapped != 0 ? trapped : result;
}

int32_t WriteEntries(HostMethod& method) {
    return TrapErrors([&] {
        zuno::ResultDefList& defs = ResultDefs();
        int32_t count = defs.Count();
        method.SetResultDefCount(count);
        for (int32_t i = 1; i <= count; ++i) method.SetResultValueType(i, defs.Item(i));
        // Copied, so that a control registered from inside a host call cannot disturb the walk.
        const std::vector<Entry> entries = State().entries;
        for (const Entry& entry : entries) WriteEntry(method, entry);
    });
}

int32_t ReadEntries(HostMethod& method) {
    int32_t last = 0;
    int32_t trapped = TrapErrors([&] {
        int32_t count = method.ParamCount();
        for (int32_t k = 1; k <= count; ++k) {
            // The inner trap confines a failure to its own parameter; the outer one catches what
            // fails outside it, such as ParamCount.
            int32_t failure = TrapErrors([&] { ReadParam(method, k); });
            if (failure != 0) last = failure;
        }
    });
    return trapped != 0 ? trapped : last;
}

void ClearResultDefs() { ResultDefs().Clear(); }

void AddResultDef(const ResultDefPtr& def, const Variant& name, int32_t flag) {
    if (!def) Raise(ErrorNumbers::kObjectNotSet, "No result definition to add");
    zuno::ResultDefList& defs = ResultDefs();
    defs.Add(def);
    // Flag and name go to the item read back from the end of the list, not to def directly.
    ResultDefPtr last = defs.Item(defs.Count());
    last->SetFlag(flag);
    std::string text = name.AsText();
    if (!text.empty()) last->SetName(text);
}

ResultDefListPtr ResultDefList() { return State().resultDefs; }

MessageRef DupID() { return State().dupID; }
MessageRef EmptyID() { return State().emptyID; }
MessageRef InvalidEntry() { return State().invalidEntry; }

}  // namespace zuno::MethodEntries
