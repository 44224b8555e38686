/*
 * Checks the entry control: which values its range text and data type let pass, how a value is
 * converted when it is set, and which notification a change raises. Where a test sets a type it
 * does so before the value, because the type decides the conversion. Setters and puts by name
 * stand for code and stay silent, while UserEdit stands for the user and raises one of two
 * notifications. The last test writes the settings and reads them back through the field
 * descriptor.
 */
#include <memory>

#include "tests/workbench/controls/ControlsFixture.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"

namespace zuno::workbench {
namespace {

using EntryTest = ControlsTest;

// One row of the table: range and dataType go into a new control, then value, and IsValid must
// answer valid. Variant() stands for an empty value.
struct ValidityCase {
    const char* range;
    int32_t dataType;
    Variant value;
    bool valid;
};

TEST_F(EntryTest, ValidityFollowsTheRangeText) {
    // Brackets give an interval with both ends included, so 190 and 1100 pass while 189.9 and
    // 1100.1 fail. Braces give a list, so 3 fails although it lies between 2 and 4. Text is
    // compared with its case, and blanks around brackets and numbers do not matter. An empty range
    // accepts the empty value, while an interval or a list refuses it.
    const ValidityCase cases[] = {
        {"[190;1100]", 2, 189.9, false},
        {"[190;1100]", 2, 190.0, true},
        {"[190;1100]", 2, 1100.0, true},
        {"[190;1100]", 2, 1100.1, false},
        {" [ 190 ; 1100 ] ", 2, 500.0, true},
        {"{0.5;1;2;4}", 2, 1.0, true},
        {"{0.5;1;2;4}", 2, 3.0, false},
        {"{0.5;1;2;4}", 2, 0.5, true},
        {"{%T;A}", 4, "A", true},
        {"{%T;A}", 4, "a", false},
        {"{TRUE;FALSE}", 1, false, true},
        {"", 2, 12345.0, true},
        {"", 2, Variant(), true},
        {"[190;1100]", 2, Variant(), false},
        {"{0.5;1;2;4}", 2, Variant(), false},
        // Malformed ranges allow nothing instead of failing.
        {"[1;", 2, 1.0, false},
        {"[a;b]", 2, 1.0, false},
        {"[1;2;3]", 2, 1.0, false},
        {"{1;2", 2, 1.0, false},
        {"190;1100", 2, 500.0, false},
        {"[", 2, 1.0, false},
    };
    for (const ValidityCase& c : cases) {
        // A new control for each row, so that no range or value of the row before can sway the
        // result.
        QVEntryControl entry;
        entry.SetDataType(c.dataType);
        entry.SetRangeText(c.range);
        entry.SetValue(c.value);
        EXPECT_EQ(entry.IsValid(), c.valid)
            << "range '" << c.range << "' value '" << c.value.AsText() << "'";
    }
}

TEST_F(EntryTest, ValueIsConvertedToTheDataType) {
    QVEntryControl entry;
    entry.SetDataType(EntryDataType::kNumber);
    entry.SetValue("12.5");
    EXPECT_EQ(entry.Value(), Variant(12.5));

    // A comma does not count as a decimal point: the text is refused, not read as 12.5 or 125.
    EXPECT_EQ(ErrorOf([&] { entry.SetValue("12,5"); }), ErrorNumbers::kTypeMismatch);
    EXPECT_EQ(entry.Value(), Variant(12.5)) << "a refused value keeps the old one";

    entry.SetDataType(EntryDataType::kBoolean);
    entry.SetValue("TRUE");
    EXPECT_EQ(entry.Value(), Variant(true));
    entry.SetDataType(EntryDataType::kText);
    // Conversion to text drops the decimals of a whole number, so 2.0 becomes "2".
    entry.SetValue(2.0);
    EXPECT_EQ(entry.Value(), Variant("2"));
    EXPECT_EQ(ErrorOf([&] { entry.SetDataType(7); }), ErrorNumbers::kInvalidPropertyValue);
}

// Found by fuzzing: a number far beyond the calendar was stored as a date that neither the
// display nor the validity check could turn into text, so IsValid raised.
TEST_F(EntryTest, DatesBeyondTheCalendarAreRefusedAndNeverValid) {
    QVEntryControl entry;
    entry.SetDataType(EntryDataType::kDate);
    entry.SetRangeText("{2024-06-11 08:00:00}");
    // An acceptable date to start with, so that the loop can tell a refused value from a stored
    // one.
    entry.SetValue(45454.0);
    for (const Variant& value : {Variant(3e34), Variant("5e21"), Variant(-1e300)}) {
        EXPECT_EQ(ErrorOf([&] { entry.SetValue(value); }), ErrorNumbers::kTypeMismatch)
            << value.AsText();
        EXPECT_EQ(ErrorOf([&] { entry.UserEdit(value); }), ErrorNumbers::kTypeMismatch)
            << value.AsText();
        EXPECT_EQ(entry.Value().AsDate().serial, 45454.0) << "a refused value keeps the old one";
    }
    // A value that is a date already skips the conversion that refused 3e34 above. IsValid must
    // then answer false instead of raising, even with a list of dates to compare with.
    entry.SetValue(Variant(Date{3e34}));  // already a date: stored as given
    EXPECT_FALSE(entry.IsValid());
}

TEST_F(EntryTest, UserEditRaisesTheNotificationOfItsKindAndCodeRaisesNone) {
    auto entry = std::make_shared<QVEntryControl>();
    int listChanged = 0, valueChanged = 0;
    entry->SetOnListChanged([&] { ++listChanged; });
    entry->SetOnValueChanged([&] { ++valueChanged; });

    entry->SetValue(500.0);
    CallByName(entry, "Value", CallKind::PropertyPut, {Variant(510.0)});
    // Both counters only go up, so a sum of 0 shows that neither moved.
    EXPECT_EQ(listChanged + valueChanged, 0);

    EXPECT_TRUE(entry->UserEdit("520"));
    EXPECT_EQ(valueChanged, 1);
    EXPECT_EQ(listChanged, 0);
    EXPECT_EQ(entry->Value(), Variant(520.0));

    // Control type 5 sends the next edit to the list notification, and the value counter stays at
    // 1.
    CallByName(entry, "ctrltype", CallKind::PropertyPut, {Variant(5)});
    EXPECT_TRUE(entry->UserEdit(2.0));
    EXPECT_EQ(listChanged, 1);
    EXPECT_EQ(valueChanged, 1);

    // A user cannot edit inside a disabled panel.
    auto panel = std::make_shared<PanelControl>();
    entry->SetContainer(panel);
    panel->SetEnabled(false);
    // An edit that is not allowed is reported by the result false, not by an error; value and
    // counters stay as they were.
    EXPECT_FALSE(entry->UserEdit(4.0));
    EXPECT_EQ(entry->Value(), Variant(2.0));
    EXPECT_EQ(listChanged, 1);
}

TEST_F(EntryTest, FieldDescriptorDescribesTheEntry) {
    QVEntryControl entry;
    entry.SetParamID("WLStart");
    for (auto [key, value] : {std::pair<const char*, Variant>{"caption", "High"},
                              {"unit", "nm"},
                              {"outformat", "0"},
                              {"range", "[190;1100]"},
                              {"datatype", 2}})
        entry.InvokeByName(key, CallKind::PropertyPut, {value});
    // The data type went in as the plain number 2 and comes out of the descriptor as
    // ValueType::Number.
    FieldDescPtr d = entry.FieldDescriptor();
    EXPECT_EQ(d->ID(), "WLStart");
    EXPECT_EQ(d->Name(), "High");
    EXPECT_EQ(d->Unit(), "nm");
    EXPECT_EQ(d->Format(), "0");
    EXPECT_EQ(d->RangeText(), "[190;1100]");
    EXPECT_EQ(d->Type(), ValueType::Number);
    EXPECT_EQ(entry.InvokeByName("ID", CallKind::PropertyGet, {}), Variant("WLStart"));
}

}  // namespace
}  // namespace zuno::workbench
