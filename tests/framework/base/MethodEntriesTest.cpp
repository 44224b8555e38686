/*
 * Exercises the registry that links page entries to a host method: registering, finding,
 * validating, writing, reading and the result definitions sent along. The registry is shared state
 * behind the MethodEntries functions, so the fixture starts it afresh before a test and clears it
 * afterwards. FakeEntry counts calls and fails on demand, while real host entries serve where
 * ranges, units or drop-down texts matter. Positions are one-based throughout, and failures are
 * compared as numbers, either looked up from the host's messages or injected by the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "host/ProgIds.h"
#include "platform/Dispatch.h"
#include "tests/support/framework/FakeEntry.h"
#include "workbench/controls/ControlClasses.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/services/HostServices.h"

namespace zuno {
namespace {

using testing::FakeEntry;

// Tests fill this with designated initialisers, which C++ accepts only in declaration order:
// moving a member breaks the calls that name it.
struct EntryOptions {
    std::string id{};
    std::string range{};
    int32_t ctrlType = EntryCtrlType::kNumeric;
    int32_t dataType = 2;  // number
    Variant value{};
    std::string caption{};
    std::string unit{};
};

class MethodEntriesTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture, and with it new services, for each test. The old services
    // are released after the new ones are registered and before InitEntries, so the registry does
    // not start on those of an earlier test.
    void SetUp() override {
        workbench::RegisterHostObjectClasses();
        workbench::RegisterHostServices(services_);
        workbench::RegisterControlClasses();
        ModMain::ReleaseServices();
        MethodEntries::InitEntries();
    }

    // This runs while services_ still exists, so controls and services are let go before the
    // fixture destroys it.
    void TearDown() override {
        MethodEntries::ClearEntries();
        ModMain::ReleaseServices();
    }

    // Expected codes come from the same message registry the test has installed, so no test
    // depends on the literal number behind a message.
    int32_t Code(MessageRef ref) const { return services_.messages->MessageCode(ref); }

    // A host entry set up through its design keys, as a page's form description does.
    static QVEntryPtr MakeEntry(const EntryOptions& options) {
        QVEntryPtr entry = New<QVEntry>(ProgIds::kQVEntry);
        auto put = [&](const char* key, const Variant& v) {
            CallByName(entry, key, CallKind::PropertyPut, {v});
        };
        put("datatype", options.dataType);
        put("ctrltype", options.ctrlType);
        put("id", options.id);
        put("range", options.range);
        put("caption", options.caption);
        put("unit", options.unit);
        // The value goes in last, once type and range are known. An empty one is not set at all,
        // so the entry keeps the value it was created with.
        if (!options.value.IsEmpty()) entry->SetValue(options.value);
        return entry;
    }

    // The id doubles as the display name. A failed registration is reported but does not end the
    // test, and the entry is returned either way.
    static std::shared_ptr<FakeEntry> Register(const std::string& id, const Variant& value = {}) {
        auto entry = FakeEntry::Make(id, value);
        EXPECT_EQ(MethodEntries::RegisterEntry(entry, id, id, 1), 0) << id;
        return entry;
    }

    static std::vector<std::string> ParamIds(const HostMethod& method) {
        std::vector<std::string> ids;
        for (int32_t k = 1; k <= method.ParamCount(); ++k) ids.push_back(method.ParamDesc(k)->ID());
        return ids;
    }

    workbench::HostServices services_;
};

TEST_F(MethodEntriesTest, RejectsEmptyAndDuplicateIdsAndKeepsTheRegistry) {
    Register("Wl", 546.1);
    Register("Slit", 2.0);

    // The expected message is held as a function, so it is asked for only when its case is
    // checked.
    struct Case {
        const char* name;
        std::string id;
        MessageRef (*expected)();
    };
    const Case cases[] = {
        {"empty id on a control without one", "", MethodEntries::EmptyID},
        {"the same id again", "Slit", MethodEntries::DupID},
        {"the same id in other letter case", "sLIT", MethodEntries::DupID},
        {"another registered id", "WL", MethodEntries::DupID},
    };
    for (const Case& c : cases) {
        // The control has no id of its own, so the empty-id case has nothing to fall back on. The
        // count must stay at 2 after each case, which keeps the cases independent of their order.
        auto entry = FakeEntry::Make("");
        const int32_t code = MethodEntries::RegisterEntry(entry, c.id, "rejected", 1);
        EXPECT_NE(code, 0) << c.name;
        EXPECT_EQ(code, Code(c.expected())) << c.name;
        EXPECT_EQ(MethodEntries::EntryCount(), 2) << c.name;
    }
    // If both messages had the same code, the table above could not tell one kind of rejection
    // from the other.
    EXPECT_NE(Code(MethodEntries::EmptyID()), Code(MethodEntries::DupID()));

    // Nothing rejected made it in: only the two fields are written.
    HostMethodPtr method = New<HostMethod>(ProgIds::kHostMethod);
    ASSERT_EQ(MethodEntries::WriteEntries(*method), 0);
    EXPECT_EQ(ParamIds(*method), (std::vector<std::string>{"Wl", "Slit"}));
}

// The counterpart of the empty-id rejection: here the control brings its own id, which is kept and
// can be found in another letter case.
TEST_F(MethodEntriesTest, EmptyIdKeepsTheControlsOwnId) {
    auto entry = FakeEntry::Make("Wl", 546.1);
    EXPECT_EQ(MethodEntries::RegisterEntry(entry, "", "Wavelength", 1), 0);
    EXPECT_EQ(entry->paramId, "Wl");
    EXPECT_EQ(MethodEntries::EntryCount(), 1);
    EXPECT_EQ(MethodEntries::FindEntry("wL"), 1);
}

TEST_F(MethodEntriesTest, FindEntryGivesMinusOneForAnUnknownId) {
    EXPECT_EQ(MethodEntries::FindEntry("Slit"), -1);  // empty registry
    Register("Wl");
    Register("Slit");
    EXPECT_EQ(MethodEntries::FindEntry("SLIT"), 2);
    // Letter case is ignored but nothing else is: a prefix, a trailing blank and an empty id all
    // miss.
    for (const char* unknown : {"Sli", "Slit ", "", "Ordinate"})
        EXPECT_EQ(MethodEntries::FindEntry(unknown), -1) << '"' << unknown << '"';
}

TEST_F(MethodEntriesTest, DropDownIsStoredInItsRegisteredLanguageAndShownByPosition) {
    QVEntryPtr ordinate = MakeEntry({.id = "Ordinate",
                                     .range = "{%T;A}",
                                     .ctrlType = EntryCtrlType::kDropDown,
                                     .dataType = 4,
                                     .value = "A"});
    // Registration must happen while the range still reads {%T;A}, because that is the list the
    // registry stores values in.
    ASSERT_EQ(MethodEntries::RegisterEntry(ordinate, "Ordinate", "Ordinate", 1), 0);
    // The page is localised after registration: same positions, other texts.
    ordinate->SetRangeText("{%D;E}");
    ordinate->SetValue("E");

    HostMethodPtr method = New<HostMethod>(ProgIds::kHostMethod);
    FieldDescPtr setupField = New<FieldDesc>(ProgIds::kFieldDesc);
    setupField->SetID("Ordinate");
    setupField->SetRangeText("{%D;E}");
    method->InstrumentSetup()->AddField(setupField, "E");

    ASSERT_EQ(MethodEntries::WriteEntries(*method), 0);
    // "E" is second in the shown list {%D;E}, so the second registered text, "A", is stored. The
    // setup field's range is replaced as well, so that value and list stay in one language.
    EXPECT_EQ(method->GetParam("Ordinate", {}), Variant("A"));
    EXPECT_EQ(method->InstrumentSetup()->Desc(1)->RangeText(), "{%T;A}");

    // The way back: "%T" is first in the registered list, so the entry shows the first localised
    // text, "%D".
    method->SetParamValue(method->ParamIndex("Ordinate"), "%T");
    ASSERT_EQ(MethodEntries::ReadEntries(*method), 0);
    EXPECT_EQ(ordinate->Value(), Variant("%D"));

    // In a new method the appended parameter is the setup's field: it gets the list too.
    HostMethodPtr bare = New<HostMethod>(ProgIds::kHostMethod);
    EXPECT_EQ(MethodEntries::WriteEntries(*bare), 0);
    // The entry still shows "%D" from the read above, so position 1 is written as "%T" and not the
    // earlier "A".
    EXPECT_EQ(bare->GetParam("Ordinate", {}), Variant("%T"));
    ASSERT_EQ(bare->InstrumentSetup()->Count(), 1);
    EXPECT_EQ(bare->InstrumentSetup()->Desc(1)->RangeText(), "{%T;A}");
}

TEST_F(MethodEntriesTest, ValidateEntriesAsksEveryFieldAndReportsInvalidOnce) {
    auto first = Register("WLStart");
    auto second = Register("WLEnd");
    auto third = Register("WLStep");
    first->valid = false;
    third->valid = false;

    EXPECT_EQ(MethodEntries::ValidateEntries(), Code(MethodEntries::InvalidEntry()));
    // The invalid first entry must not cut the round short: if it did, the second and third would
    // still stand at 0 calls.
    for (const auto& e : {first, second, third}) EXPECT_EQ(e->isValidCalls, 1) << e->paramId;

    first->valid = third->valid = true;
    EXPECT_EQ(MethodEntries::ValidateEntries(), 0);
}

TEST_F(MethodEntriesTest, ValidateEntriesUsesTheHostEntrysRange) {
    QVEntryPtr wl = MakeEntry({.id = "Wl", .range = "[190;1100]", .value = 546.1});
    ASSERT_EQ(MethodEntries::RegisterEntry(wl, "Wl", "Wavelength", 1), 0);
    EXPECT_EQ(MethodEntries::ValidateEntries(), 0);
    // 150 lies below the lower limit of 190. The entry accepts the value when it is set, and
    // validation is what reports it.
    wl->SetValue(150.0);
    EXPECT_EQ(MethodEntries::ValidateEntries(), Code(MethodEntries::InvalidEntry()));
}

TEST_F(MethodEntriesTest, WriteAppendsMissingParametersAndOverwritesOnlyValueAndName) {
    HostMethodPtr method = New<HostMethod>(ProgIds::kHostMethod);
    method->SetParam("Other", ValueType::Number, 7.0);
    method->SetParam("Wl", ValueType::Number, 300.0);
    FieldDescPtr stored = method->ParamDesc(2);
    stored->SetName("old name");
    stored->SetUnit("stored unit");
    stored->SetFormat("0.00");
    // 546.1 lies outside this stored range, yet the write below succeeds: the range already in the
    // method neither blocks the value nor gets replaced by the entry's own.
    stored->SetRangeText("[0;1]");
    method->SetParamDesc(2, stored);

    QVEntryPtr wl = MakeEntry({.id = "Wl", .range = "[190;1100]", .value = 546.1, .unit = "nm"});
    QVEntryPtr slit = MakeEntry(
        {.id = "Slit", .range = "{0.5;1;2;4}", .value = 2.0, .caption = "Slit", .unit = "nm"});
    ASSERT_EQ(MethodEntries::RegisterEntry(wl, "Wl", "Wavelength", 1), 0);
    ASSERT_EQ(MethodEntries::RegisterEntry(slit, "Slit", "Slit width", 1), 0);

    FieldDescPtr absorbance = New<FieldDesc>(ProgIds::kFieldDesc);
    absorbance->SetID("A");
    MethodEntries::AddResultDef(absorbance->ValueTypeObject(), "Absorbance", 3);

    ASSERT_EQ(MethodEntries::WriteEntries(*method), 0);

    // "Other" has no entry and stays as it was, "Wl" is overwritten in place and "Slit" goes to
    // the end, which gives the positions 1 to 3 used below.
    EXPECT_EQ(ParamIds(*method), (std::vector<std::string>{"Other", "Wl", "Slit"}));
    EXPECT_EQ(method->ParamValue(1), Variant(7.0));

    EXPECT_EQ(method->ParamValue(2), Variant(546.1));
    FieldDescPtr existing = method->ParamDesc(2);
    EXPECT_EQ(existing->Name(), "Wavelength");
    EXPECT_EQ(existing->Unit(), "stored unit");
    EXPECT_EQ(existing->Format(), "0.00");
    EXPECT_EQ(existing->RangeText(), "[0;1]");

    EXPECT_EQ(method->ParamValue(3), Variant(2.0));
    FieldDescPtr appended = method->ParamDesc(3);
    // The name given at registration wins over the entry's caption, "Slit".
    EXPECT_EQ(appended->Name(), "Slit width");
    EXPECT_EQ(appended->Unit(), "nm");
    EXPECT_EQ(appended->RangeText(), "{0.5;1;2;4}");
    EXPECT_EQ(appended->Type(), ValueType::Number);

    // The result definition added before the write reaches the method in the same call as the
    // entries.
    ASSERT_EQ(method->ResultDefCount(), 1);
    EXPECT_EQ(method->ResultValueType(1)->ID(), "A");
    EXPECT_EQ(method->ResultValueType(1)->Name(), "Absorbance");
    EXPECT_EQ(method->ResultValueType(1)->Flag(), 3);
}

TEST_F(MethodEntriesTest, WriteStopsAtTheFirstFailureKeepingWhatWasWritten) {
    Register("WLStart", 600.0);
    // The two injected errors differ, so getting 380 back proves the write ended at WLEnd. The
    // missing WLStep parameter confirms that the third entry was never stored.
    Register("WLEnd", 400.0)->failValueGet = 380;
    Register("WLStep", 1.0)->failValueGet = 13;

    HostMethodPtr method = New<HostMethod>(ProgIds::kHostMethod);
    EXPECT_EQ(MethodEntries::WriteEntries(*method), 380);
    EXPECT_EQ(method->GetParam("WLStart", {}), Variant(600.0));
    EXPECT_LT(method->ParamIndex("WLStep"), 1);
}

TEST_F(MethodEntriesTest, ReadGoesOnPastFailuresAndReturnsTheLast) {
    auto start = Register("WLStart");
    auto end = Register("WLEnd");
    auto step = Register("WLStep");
    auto speed = Register("WLSpeed");
    start->failValueSet = 13;
    step->failValueSet = 380;

    HostMethodPtr method = New<HostMethod>(ProgIds::kHostMethod);
    // The count is taken before each parameter is added, so the values run 10, 11, 12, 13, 14.
    // "Unregistered" takes 13 and matches no entry, which leaves 14 for WLSpeed.
    for (const char* key : {"WLStart", "WLEnd", "WLStep", "Unregistered", "WLSpeed"})
        method->SetParam(key, ValueType::Number, 10.0 + method->ParamCount());

    // Error 13 comes first and 380 later, so 380 shows that the last failure is returned. Unlike a
    // write, the read carries on, and WLEnd and WLSpeed still get their values.
    EXPECT_EQ(MethodEntries::ReadEntries(*method), 380);
    EXPECT_EQ(start->setValueCalls, 1);
    EXPECT_EQ(step->setValueCalls, 1);
    EXPECT_EQ(end->value, Variant(11.0));
    EXPECT_EQ(speed->value, Variant(14.0));

    start->failValueSet = step->failValueSet = 0;
    EXPECT_EQ(MethodEntries::ReadEntries(*method), 0);
    EXPECT_EQ(step->value, Variant(12.0));
}

TEST_F(MethodEntriesTest, ResultDefinitionsKeepTheirOwnNameUnlessOneIsGiven) {
    FieldDescPtr field = New<FieldDesc>(ProgIds::kFieldDesc);
    field->SetID("T");
    field->SetName("Transmission");
    ResultDefListPtr list = MethodEntries::ResultDefList();
    ASSERT_TRUE(list);

    // An empty Variant as the name leaves the field's own "Transmission" in place, while "%T"
    // replaces it for the second definition only.
    MethodEntries::AddResultDef(field->ValueTypeObject(), Variant(), -1);
    MethodEntries::AddResultDef(field->ValueTypeObject(), "%T", 1);
    ASSERT_EQ(list->Count(), 2);  // the list itself, not a copy
    EXPECT_EQ(list->Item(1)->Name(), "Transmission");
    EXPECT_EQ(list->Item(1)->Flag(), -1);
    EXPECT_EQ(list->Item(2)->Name(), "%T");
    EXPECT_EQ(list->Item(2)->Flag(), 1);

    MethodEntries::ClearResultDefs();
    EXPECT_EQ(list->Count(), 0);
    // Clearing empties the existing list and keeps the object, so a pointer fetched earlier stays
    // valid. InitEntries, by contrast, makes a new list.
    EXPECT_EQ(MethodEntries::ResultDefList(), list);
}

TEST_F(MethodEntriesTest, InitStartsAfreshAndClearReleasesTheControls) {
    // The returned pointer is a temporary, so once this statement ends the registry is the only
    // owner. The weak pointer therefore shows exactly when the registry lets go of the control.
    std::weak_ptr<FakeEntry> held = Register("Slit");
    // Holding the old list keeps its address in use, so the comparison below cannot succeed or
    // fail by memory being reused.
    ResultDefListPtr oldList = MethodEntries::ResultDefList();
    const MessageRef dup = MethodEntries::DupID();

    MethodEntries::InitEntries();
    EXPECT_EQ(MethodEntries::EntryCount(), 0);
    EXPECT_EQ(MethodEntries::FindEntry("Slit"), -1);
    EXPECT_NE(MethodEntries::ResultDefList(), oldList);
    EXPECT_EQ(MethodEntries::DupID(), dup);
    EXPECT_TRUE(held.expired());

    held = Register("Slit");  // no longer a duplicate
    EXPECT_FALSE(held.expired());
    MethodEntries::ClearEntries();
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(MethodEntries::EntryCount(), 0);
    EXPECT_FALSE(MethodEntries::ResultDefList());
    // Without a list there is nothing to write into a method.
    HostMethodPtr method = New<HostMethod>(ProgIds::kHostMethod);
    // 91 is the object-not-set number. ClearEntries dropped the result list altogether, so writing
    // fails until InitEntries creates one again.
    EXPECT_EQ(MethodEntries::WriteEntries(*method), 91);
}

}  // namespace
}  // namespace zuno
