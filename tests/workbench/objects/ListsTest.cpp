/*
 * Checks the workbench's list, buffer and record objects from outside: positions that count from
 * 1, the error numbers raised for bad positions, counts and buffer contents, and what a failed
 * call leaves behind. SampleList builds a five-field list that several tests share as input, and
 * ExpectSameFields compares two lists field by field after a copy or a round trip. The load tests
 * save an object into a DataBufferImpl, alter or cut the recorded entries and load them again,
 * expecting error 321 and an unchanged target. Many expected positions depend on the order in
 * which SampleList adds its fields.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ErrorMatchers.h"
#include "host/MissingValues.h"
#include "workbench/objects/CorrectionDataImpl.h"
#include "workbench/objects/CurveInfoImpl.h"
#include "workbench/objects/CurveSetImpl.h"
#include "workbench/objects/DataBufferImpl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/FieldListImpl.h"
#include "workbench/objects/InstInfoImpl.h"
#include "workbench/objects/PageListImpl.h"
#include "workbench/objects/PropertyListImpl.h"
#include "workbench/objects/ResultDefListImpl.h"
#include "workbench/objects/RightsImpl.h"
#include "workbench/objects/UserCfgImpl.h"

using namespace zuno;
using namespace zuno::workbench;

namespace {

// Tests address these fields by position, from Wl at 1 to Empty at 5, so adding or reordering
// fields here breaks expectations such as Ordinate at 2 or Slit at 3. Between them the values
// cover a number, a text, a long, a Boolean and an empty Variant.
std::shared_ptr<PropertyListImpl> SampleList() {
    auto list = std::make_shared<PropertyListImpl>();
    auto wl = FieldDescImpl::Make("Wl", ValueType::Number, "Wavelength", "nm", "0.0");
    // Range text and flag are set apart from Make. Were they left at their defaults, a copy or
    // load that lost them would still compare equal.
    wl->SetRangeText("[190;1100]");
    wl->SetFlag(1);
    list->AddField(wl, 500.0);
    list->AddField(FieldDescImpl::Make("Ordinate", ValueType::Text, "Ordinate"), "A");
    list->AddField(FieldDescImpl::Make("Slit", ValueType::Long), int32_t{2});
    list->AddField(FieldDescImpl::Make("Auto", ValueType::Boolean), true);
    list->AddField(FieldDescImpl::Make("Empty", ValueType::Text), Variant());
    return list;
}

void ExpectSameFields(const PropertyList& a, const PropertyList& b) {
    // The counts must match before the loop, or a shorter second list would be asked for positions
    // it lacks. ASSERT leaves this helper alone; the calling test carries on.
    ASSERT_EQ(a.Count(), b.Count());
    for (int32_t i = 1; i <= a.Count(); ++i) {
        SCOPED_TRACE("field " + std::to_string(i));
        EXPECT_EQ(a.Desc(i)->ID(), b.Desc(i)->ID());
        EXPECT_EQ(a.Desc(i)->Name(), b.Desc(i)->Name());
        EXPECT_EQ(a.Desc(i)->Unit(), b.Desc(i)->Unit());
        EXPECT_EQ(a.Desc(i)->Format(), b.Desc(i)->Format());
        EXPECT_EQ(a.Desc(i)->RangeText(), b.Desc(i)->RangeText());
        EXPECT_EQ(a.Desc(i)->Type(), b.Desc(i)->Type());
        EXPECT_EQ(a.Desc(i)->Flag(), b.Desc(i)->Flag());
        EXPECT_EQ(a.ItemValue(i), b.ItemValue(i));
    }
}

}  // namespace

TEST(HostObjectPositions, OutOfRangeRaises9AndNegativeCountsRaise5) {
    auto list = SampleList();
    DataVectorImpl vec({1.0, 2.0});
    CurveSetImpl curves;
    PageListImpl pages;
    // Two pages make 3 the first position past the end.
    pages.SetCount(2);
    FieldListImpl fields;
    ResultDefListImpl defs;
    CurveInfoImpl info;
    DataBufferImpl buffer;
    InstInfoImpl inst;
    CorrectionDataImpl record;

    struct Case {
        const char* name;
        int32_t number;
        std::function<void()> call;
        const char* fragment;
    };
    // The lambdas hold references to the objects above, which therefore have to outlive the loop.
    // Filled objects are tried at 0 or just past the end, such as 6 of five fields or 3 of two
    // values; the empty ones are asked for position 1, or for a read. A bad position raises 9, a
    // negative count 5 and a null descriptor 91.
    const std::vector<Case> cases = {
        {"list 0", 9, [&] { list->Desc(0); }, "position 0 of the property list"},
        {"list past end", 9, [&] { list->SetItemValue(6, 1.0); }, "position 6"},
        {"vector 0", 9, [&] { vec.Item(0); }, "data vector"},
        {"vector past end", 9, [&] { vec.SetItem(3, 1.0); }, "position 3"},
        {"curve set empty", 9, [&] { curves.Vector(1); }, "curve set"},
        {"page past end", 9, [&] { pages.SetItem(3, "x"); }, "page list"},
        {"field list empty", 9, [&] { fields.Item(1); }, "field list"},
        {"result defs empty", 9, [&] { defs.Item(1); }, "result-definition list"},
        {"curve info empty", 9, [&] { info.Key(1); }, "curve information"},
        {"calibration empty", 9, [&] { inst.Calibration(1); }, "calibration"},
        {"buffer past end", 9, [&] { buffer.ReadLong(); }, "data buffer"},
        {"vector count", 5, [&] { vec.SetCount(-1); }, "negative count -1"},
        {"vector reserve", 5, [&] { vec.Reserve(-2); }, "data vector"},
        {"page count", 5, [&] { pages.SetCount(-1); }, "page list"},
        {"record length", 5, [&] { record.SetLength(-1); }, "correction record"},
        {"info count", 5, [&] { inst.SetInfoCount(-1); }, "property list"},
        {"null field", 91, [&] { list->AddField(nullptr, 1.0); }, "descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRaises(c.number, c.call, c.fragment);
    }
    EXPECT_EQ(vec.Count(), 2);  // failed calls changed nothing
    // Also covers the null descriptor: its value must not be appended before the descriptor is
    // checked.
    EXPECT_EQ(list->Count(), 5);
}

TEST(DataVector, SetCountKeepsValuesAndZeroFillsNewPositions) {
    DataVectorImpl vec({4.0, 5.0});
    vec.SetCount(4);
    EXPECT_EQ(vec.Values(), (std::vector<double>{4.0, 5.0, 0.0, 0.0}));
    // Shrinking cuts from the end, so position 1 keeps its value.
    vec.SetCount(1);
    EXPECT_EQ(vec.Item(1), 4.0);
}

TEST(DataVector, OneOfCompactNumbersReadsAndChangesAsAnyOther) {
    // Prefixes of one, two and three values are tried in turn, so the same steps run on both ways
    // of holding the numbers. The comparisons rely on the missing marker being equal to itself,
    // which a NaN would not be.
    const std::vector<double> scan{0.125, Missing::kNumber, 1.0 / 3.0};
    for (size_t held = 1; held <= scan.size(); ++held) {
        SCOPED_TRACE(held);  // with two values compact, with the third not
        const std::vector<double> part(scan.begin(), scan.begin() + held);
        DataVectorImpl vec(DataVectorImpl::Packed{}, CompactNumbers(part));
        ASSERT_EQ(vec.Count(), static_cast<int32_t>(held));
        for (size_t i = 0; i < held; ++i) EXPECT_EQ(vec.Item(static_cast<int32_t>(i + 1)), part[i]);
        EXPECT_EQ(vec.Values(), part);
        // Writing and growing must work whatever form the values were held in. With two values
        // held, {0.125, missing} becomes {2.5, missing} and then {2.5, missing, 0.0}.
        vec.SetItem(1, 2.5);
        vec.SetCount(static_cast<int32_t>(held + 1));
        std::vector<double> changed = part;
        changed[0] = 2.5;
        changed.push_back(0.0);
        EXPECT_EQ(vec.Values(), changed);
        // The vector now holds one value more than it began with, so held + 2 is the first
        // position past the end.
        ExpectRaises(9, [&] { vec.Item(static_cast<int32_t>(held + 2)); });
    }
    // Assign has to drop the packed value altogether: the count becomes 2, not 3, and position 2
    // reads the new 8.0.
    DataVectorImpl assigned(DataVectorImpl::Packed{}, CompactNumbers({1.5}));
    assigned.Assign({7.0, 8.0});
    EXPECT_EQ(assigned.Count(), 2);
    EXPECT_EQ(assigned.Item(2), 8.0);
}

TEST(PropertyList, KeysIgnoreCaseAndSetUpdatesOrAppends) {
    auto list = SampleList();
    EXPECT_EQ(list->IndexOf("ORDINATE"), 2);
    // Positions start at 1, which leaves 0 free to mean "not found". Looking up the value of an
    // unknown key gives an empty Variant instead of an error.
    EXPECT_EQ(list->IndexOf("missing"), 0);
    EXPECT_EQ(list->Value("wl"), Variant(500.0));
    EXPECT_TRUE(list->Value("missing").IsEmpty());

    // The key matches Slit without regard to case, so the value at position 3 is replaced and the
    // count stays five.
    list->Set("SLIT", int32_t{4}, ValueType::Long);
    EXPECT_EQ(list->Count(), 5);
    EXPECT_EQ(list->ItemValue(3), Variant(int32_t{4}));
    EXPECT_EQ(list->Desc(3)->ID(), "Slit");  // the existing descriptor stays

    // An unknown key is appended with a new descriptor that takes its ID and type from the
    // arguments.
    list->Set("Speed", 480.0, ValueType::Number);
    ASSERT_EQ(list->Count(), 6);
    EXPECT_EQ(list->Desc(6)->ID(), "Speed");
    EXPECT_EQ(list->Desc(6)->Type(), ValueType::Number);
}

TEST(PropertyList, AssignCopiesDescriptorsDeeply) {
    auto source = SampleList();
    PropertyListImpl copy;
    // This field must disappear: Assign replaces the contents, so the copy ends with five fields,
    // not six.
    copy.AddField(FieldDescImpl::Make("Old", ValueType::Text), "x");
    copy.Assign(*source);
    ExpectSameFields(*source, copy);

    source->Desc(1)->SetName("Changed");
    source->SetItemValue(1, 600.0);
    EXPECT_EQ(copy.Desc(1)->Name(), "Wavelength");
    EXPECT_EQ(copy.ItemValue(1), Variant(500.0));
    // Compares the two descriptors as pointers. A shared descriptor would have let the rename
    // above reach the copy.
    EXPECT_NE(copy.Desc(1), source->Desc(1));
}

TEST(PropertyList, SaveToLoadFromRoundTripsEveryPropertyAndValueKind) {
    auto source = SampleList();
    // Adds the date kind, which SampleList lacks; the half in 45000.5 shows that the fraction
    // survives too.
    source->AddField(FieldDescImpl::Make("When", ValueType::Date), Date{45000.5});
    DataBufferImpl buffer;
    buffer.WriteText("before");  // a list may follow other entries in the same buffer
    source->SaveTo(buffer, 0);
    buffer.Rewind();
    EXPECT_EQ(buffer.ReadText(), "before");

    PropertyListImpl loaded;
    loaded.AddField(FieldDescImpl::Make("Old", ValueType::Text), "x");
    loaded.LoadFrom(buffer, 0);
    ExpectSameFields(*source, loaded);
    // Loading must consume exactly the entries that saving wrote, or whatever follows a list in
    // the same buffer would be read from the wrong place.
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(PropertyList, GarbledOrTruncatedBufferRaises321AndKeepsTheList) {
    DataBufferImpl good;
    SampleList()->SaveTo(good, 0);
    // Refers to the entries inside good, which must live as long as the cases. The layout is the
    // tag at index 0, the item count at 1, then the fields one after another from index 2.
    const std::vector<Variant>& entries = good.Entries();

    struct Case {
        const char* name;
        std::function<std::vector<Variant>()> make;
        const char* fragment;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return std::vector<Variant>{}; }, "ends early"},
        {"truncated", [&] { return std::vector<Variant>(entries.begin(), entries.end() - 3); },
         "field 5"},
        {"wrong tag",
         [&] {
             // Plain auto makes a fresh copy of the entries, so one case's damage never reaches
             // the next.
             auto e = entries;
             e[0] = "FieldList.1";
             return e;
         },
         "header"},
        {"count is text",
         [&] {
             auto e = entries;
             e[1] = "five";
             return e;
         },
         "item count"},
        {"negative count",
         [&] {
             auto e = entries;
             e[1] = int32_t{-1};
             return e;
         },
         "negative"},
        {"unknown type code",
         [&] {
             auto e = entries;
             // Field 1 starts at index 2, so its type code sits at 2 + 5 = 7.
             e[2 + 5] = int32_t{9};  // field 1: five texts, then the type code
             return e;
         },
         "unknown value type 9"},
        {"number where a text belongs",
         [&] {
             auto e = entries;
             // Index 3 is the second text of field 1, its name. A number there is refused rather
             // than turned into text.
             e[3] = 1.5;
             return e;
         },
         "field 1 name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataBufferImpl bad;
        for (const Variant& v : c.make()) bad.WriteValue(v);
        auto target = std::make_shared<PropertyListImpl>();
        // A field put in beforehand shows whether the load is all or nothing: even when it fails
        // as late as field 5, the target must still hold just this one.
        target->AddField(FieldDescImpl::Make("Keep", ValueType::Text), "me");
        ExpectRaises(
            321, [&] { target->LoadFrom(bad, 0); }, c.fragment);
        ASSERT_EQ(target->Count(), 1);
        EXPECT_EQ(target->Value("Keep"), Variant("me"));
    }
}

TEST(FieldList, RoundTripsAndFindsIdsWithoutCase) {
    FieldListImpl source;
    source.Add(FieldDescImpl::Make("Wl", ValueType::Number, "Wavelength", "nm", "0.0"));
    source.Add(FieldDescImpl::Make("Slit", ValueType::Long, "Slit", "nm"));
    DataBufferImpl buffer;
    source.SaveTo(buffer, 0);

    FieldListImpl loaded;
    loaded.LoadFrom(buffer, 0);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.IndexOf("SLIT"), 2);
    EXPECT_EQ(loaded.Item(1)->Unit(), "nm");
    EXPECT_EQ(loaded.Item(1)->Format(), "0.0");

    DataBufferImpl cut;
    // Copies all entries but the last, so item 1 is complete and item 2 ends early. Writing the
    // condition as i + 1 < size avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < buffer.Entries().size(); ++i) cut.WriteValue(buffer.Entries()[i]);
    ExpectRaises(
        321, [&] { loaded.LoadFrom(cut, 0); }, "item 2");
    // The failed load keeps the two descriptors from the earlier one.
    EXPECT_EQ(loaded.Count(), 2);
}

TEST(CorrectionData, RoundTripsValuesAndDescriptors) {
    CorrectionDataImpl source;
    source.SetID("BaseCorrID");
    source.SetXDesc(FieldDescImpl::Make("Wl", ValueType::Number, "Wavelength", "nm"));
    source.SetLength(3);
    source.XValues()->Assign({400.0, 410.0, 420.0});
    source.YValues()->Assign({0.1, 0.2, 0.3});
    EXPECT_EQ(source.Name(), "BaseCorrID");  // unnamed records show their ID

    DataBufferImpl buffer;
    source.SaveTo(buffer, 0);
    CorrectionDataImpl loaded;
    loaded.LoadFrom(buffer, 0);
    EXPECT_EQ(loaded.ID(), "BaseCorrID");
    ASSERT_TRUE(loaded.XDesc());
    EXPECT_EQ(loaded.XDesc()->Unit(), "nm");
    // No y descriptor was set, and its absence has to survive the round trip as null.
    EXPECT_FALSE(loaded.YDesc());
    EXPECT_EQ(loaded.Length(), 3);
    EXPECT_EQ(loaded.YValues()->Values(), source.YValues()->Values());

    DataBufferImpl garbled;
    // Turns each Number entry into a text. That the first complaint is about x value 1 shows that
    // the entries before it, the length among them, are not stored as Number.
    for (Variant v : buffer.Entries()) garbled.WriteValue(v.Type() == ValueType::Number ? "x" : v);
    ExpectRaises(
        321, [&] { loaded.LoadFrom(garbled, 0); }, "x value 1");
    EXPECT_EQ(loaded.XValues()->Item(1), 400.0);
}

TEST(DataBuffer, ReadsInOrderWithCountAndConversions) {
    DataBufferImpl buffer;
    buffer.WriteText("AcqModule");
    buffer.WriteLong(-1);
    buffer.WriteValue(2.5);
    EXPECT_EQ(buffer.Count(), 3);
    // Changes the reported count alone: the three entries stay, as the reads below still reach
    // entry 3 and fail at entry 4.
    buffer.WriteCount(1);
    EXPECT_EQ(buffer.Count(), 1);

    ExpectRaises(
        13, [&] { buffer.ReadLong(); }, "");    // "AcqModule" is no number
    EXPECT_EQ(buffer.ReadText(), "AcqModule");  // the failed read did not move on
    // ReadText refuses the long -1, while ReadValue on the same entry converts it to "-1". The
    // failed read again leaves the position where it was.
    ExpectRaises(
        13, [&] { buffer.ReadText(); }, "entry 2");
    EXPECT_EQ(buffer.ReadValue(ValueType::Text), Variant("-1"));
    EXPECT_EQ(buffer.ReadValue(ValueType::Long), Variant(int32_t{2}));  // halves to even
    ExpectRaises(
        9, [&] { buffer.ReadValue(ValueType::Number); }, "entry 4");
    buffer.Rewind();
    EXPECT_EQ(buffer.ReadText(), "AcqModule");
    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0);
}

TEST(InstInfo, ConfigValuesAndInfoFields) {
    InstInfoImpl inst;
    inst.SetConfigValue("TempAcc", "0.5");
    EXPECT_EQ(inst.ConfigValue("tempacc"), "0.5");
    EXPECT_EQ(inst.ConfigValue("MaxBaseValid"), "");
    // Still one entry, so asking for the unknown MaxBaseValid gave an empty text without adding a
    // setting.
    EXPECT_EQ(inst.ConfigValues()->Count(), 1);

    inst.AddInfo(FieldDescImpl::Make("Serial", ValueType::Text), "S-1");
    inst.SetInfoCount(0);
    EXPECT_EQ(inst.Info()->Count(), 0);
}

TEST(UserObjects, SettingsRightsAndCurveInfo) {
    UserCfgImpl cfg;
    EXPECT_EQ(cfg.UserSettings()->Value("AutoClearResults"), Variant(false));
    cfg.SetAutoClearResults(true);
    EXPECT_EQ(cfg.UserSettings()->Value("autoclearresults"), Variant(true));

    RightsImpl rights;
    rights.Allow("Method", "Edit");
    EXPECT_TRUE(rights.IsAllowed("METHOD", "edit"));
    EXPECT_FALSE(rights.IsAllowed("Method", "Delete"));
    // Overrides the single grants: Data/Delete was never allowed by itself.
    rights.AllowAll(true);
    EXPECT_TRUE(rights.IsAllowed("Data", "Delete"));

    CurveInfoImpl info;
    // Add takes a null vector and does not look for an existing key, so both entries stay, in the
    // order they were added.
    info.Add("1", nullptr);
    info.Add("1", std::make_shared<DataVectorImpl>());  // same number, other result type
    EXPECT_EQ(info.Count(), 2);
    EXPECT_EQ(info.Key(2), "1");
}
