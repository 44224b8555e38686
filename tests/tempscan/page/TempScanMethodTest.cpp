// New, loaded and written temperature-scan methods.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tempscan/page/PageFixture.h"
#include "workbench/objects/AcqDataImpl.h"

namespace zuno::tempscan::testing {
namespace {

// Reads back what UpdateMethod wrote into a method object, so tests can compare the grid and the
// parameters with the page's entries.
class TempScanMethod : public PageFixture {
  protected:
    std::vector<double> Grid(const HostMethod& method) {
        std::vector<double> values;
        for (int32_t i = 1; i <= method.DimLength(1); ++i)
            values.push_back(method.DimValue(1, 1, i));
        return values;
    }
    // Counts by ID over the whole list, since an index lookup alone would not reveal a parameter
    // that was written twice. Each comparison adds 0 or 1.
    int32_t Occurrences(const workbench::HostMethodImpl& method, const std::string& key) {
        int32_t n = 0;
        for (const auto& p : method.Params()) n += p.desc->ID() == key;
        return n;
    }
};

TEST_F(TempScanMethod, UpdateWritesParametersGridAndIdentity) {
    auto method = NewMethod();
    ASSERT_EQ(module_->UpdateMethod(method), 0);

    const struct {
        const char* key;
        Variant value;
    } params[] = {{"IntTime", 1.0},   {"TempStart", 25.0}, {"TempEnd", 50.0}, {"TempStep", 1.0},
                  {"TempPark", 25.0}, {"TempEquil", 60.0}, {"TempUp", true},  {"TempDown", false}};
    // These eight are checked by position as well as by value: parameter k, counted from 1, must
    // be params[k - 1].
    for (int32_t k = 1; k <= 8; ++k) {
        EXPECT_EQ(method->ParamDesc(k)->ID(), params[k - 1].key);
        EXPECT_EQ(method->ParamValue(k), params[k - 1].value) << params[k - 1].key;
    }
    // For these only presence matters; an index of 1 or more means the key was found.
    for (const char* key : {"Wl", "Slit", "Ordinate"}) EXPECT_GE(method->ParamIndex(key), 1) << key;

    EXPECT_EQ(method->DimCount(), 1);
    const FieldDescPtr desc = method->DimDesc(1, 1);
    EXPECT_EQ(desc->ID(), "Temp");
    EXPECT_EQ(desc->Unit(), "°C");
    EXPECT_EQ(desc->Format(), "0.0");
    // Both ends belong to the programme, so 25 to 50 in steps of 1 makes 26 points.
    EXPECT_EQ(Grid(*method), Range(25, 1, 26));

    EXPECT_EQ(method->ModuleID(), "VAVoruVura");
    EXPECT_EQ(method->VersionText(), "ZUNOTempScan:1.00.00");
    EXPECT_EQ(method->Name(), "New ZizeVadi");
    ASSERT_EQ(method->InstrumentCount(), 1);
    EXPECT_EQ(method->Instrument(1)->Count(), module_->InstrumentInfo()->Count());
    ASSERT_EQ(method->ResultDefCount(), 1);
    // The page starts with the ordinate %T, whose value type has the ID T.
    EXPECT_EQ(method->ResultValueType(1)->ID(), "T");
    ASSERT_EQ(method->OnlineResultCount(), 1);
    EXPECT_EQ(method->GetOnlineResult(1)->Axes()->AxesText(), "Temp;T");

    // The same method object is written a second time, so its grid must be replaced and not
    // extended: 26 points again, now from 50 down to 25.
    Edit("QVETempDown", true);
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    const std::vector<double> up = Range(25, 1, 26);
    EXPECT_EQ(Grid(*method), std::vector<double>(up.rbegin(), up.rend()));
}

TEST_F(TempScanMethod, IntTimeIsUpdatedInPlaceByThePanel) {
    auto method = NewMethod();
    ChangeOnPanel("IntTime", 2.0);
    Entry("QVEIntTime").SetValue(3.0);  // the page and the panel disagree: the panel wins
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    // The panel's 2.0 must overwrite the parameter the page wrote at index 1. A second IntTime
    // appended at the end would give a count of 2.
    EXPECT_EQ(Occurrences(*method, "IntTime"), 1);
    EXPECT_EQ(method->ParamIndex("IntTime"), 1);
    EXPECT_EQ(method->GetParam("IntTime", Variant()), Variant(2.0));
}

// Writing a method with a step of 0 used to fail half-way, leaving new parameters with the old
// programme; the programme is now checked with the entries, before anything is written.
TEST_F(TempScanMethod, ProgrammeWithoutPointsLeavesTheMethodUntouched) {
    auto method = NewMethod();
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    // This is a copy of the list, so later writes to the method cannot change what the test
    // compares with.
    const auto before = method->Params();
    for (const Variant& step : {Variant(0.0), Variant(-2.0)}) {
        Edit("QVETempStep", step);
        // Start is edited too, so a partly written method would show: its stored 25 would have
        // become 30.
        Edit("QVETempStart", 30.0);
        EXPECT_EQ(module_->UpdateMethod(method), InvalidEntryCode()) << step.AsText();
        ASSERT_EQ(method->ParamCount(), static_cast<int32_t>(before.size()));
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(method->Params()[k].value, before[k].value) << before[k].desc->ID();
        EXPECT_EQ(Grid(*method), Range(25, 1, 26));
    }
    // A new method is not even begun.
    auto fresh = NewMethod();
    // The step is still -2 from the last pass of the loop, so this programme is refused as well.
    EXPECT_EQ(module_->UpdateMethod(fresh), InvalidEntryCode());
    EXPECT_EQ(fresh->ParamCount(), 0);
    EXPECT_EQ(fresh->DimCount(), 0);
}

TEST_F(TempScanMethod, LoadedMethodFillsTheEntries) {
    auto method = NewMethod();
    // Every value chosen here differs from its default (25, 50, 60, going up, %T), so a load that
    // did nothing could not pass.
    Edit("QVETempStart", 30.0);
    Edit("QVETempEnd", 80.0);
    Edit("QVEEquilTime", 120.0);
    Edit("QVETempDown", true);
    Edit("QVEOrdinate", "A");
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    method->SetName("Melting");
    // The host keeps the merged panel settings as the method's instrument setup.
    const int32_t k = method->ParamIndex("Ordinate");
    method->InstrumentSetup()->AddField(method->ParamDesc(k), method->ParamValue(k));
    EXPECT_EQ(method->ParamValue(k), Variant("A"));

    // Puts the defaults back on the page first, so the values checked below can only come from
    // LoadMethod.
    module_->ClearMethod();
    ASSERT_EQ(module_->LoadMethod(method), 0);
    EXPECT_EQ(module_->ModuleTitle(), "Melting");
    EXPECT_EQ(Entry("QVETempStart").Value(), Variant(30.0));
    EXPECT_EQ(Entry("QVETempEnd").Value(), Variant(80.0));
    EXPECT_EQ(Entry("QVEEquilTime").Value(), Variant(120.0));
    EXPECT_EQ(Entry("QVETempDown").Value(), Variant(true));
    // The test never edits Up, and its default is true. It reads false because the method was
    // saved going down.
    EXPECT_EQ(Entry("QVETempUp").Value(), Variant(false));
    // The ordinate comes back through the panel, in the entry's own words.
    EXPECT_EQ(Entry("QVEOrdinate").Value(), Variant("A"));
    // Index 2 stands for A; %T, the default, has index 1.
    EXPECT_EQ(module_->OrdinateIndex(), 2);
}

TEST_F(TempScanMethod, MissingKeysLoadWithTheDefaults) {
    const char* keys[] = {"IntTime",  "TempStart", "TempEnd", "TempStep",
                          "TempPark", "TempEquil", "TempUp",  "TempDown"};
    auto method = NewMethod();
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    // Methods of every key but one, with a Start unlike the default.
    std::vector<std::shared_ptr<workbench::HostMethodImpl>> partials;
    // Each partial method keeps the original order of the parameters and leaves out exactly one of
    // the eight keys. The settings that are not in the list are copied into all of them.
    for (const char* missingKey : keys) {
        auto partial = NewMethod();
        for (int32_t k = 1; k <= method->ParamCount(); ++k) {
            const std::string id = method->ParamDesc(k)->ID();
            if (id == missingKey) continue;
            // Parameters are numbered from 1, so the count grows first and the new count is then
            // the index of the slot to fill.
            partial->SetParamCount(partial->ParamCount() + 1);
            partial->SetParamDesc(partial->ParamCount(), method->ParamDesc(k));
            // The other listed keys were saved with their default values, so only Start can show
            // that stored values are really read and not just replaced by defaults.
            partial->SetParamValue(partial->ParamCount(),
                                   id == "TempStart" ? Variant(30.0) : method->ParamValue(k));
        }
        // The partial method gets the temperature descriptor and the result type, but no
        // temperatures are written to its grid.
        partial->SetDimCount(1);
        partial->SetDimDescCount(1, 1);
        partial->SetDimDesc(1, 1, method->DimDesc(1, 1));
        partial->SetResultDefCount(1);
        partial->SetResultValueType(1, method->ResultValueType(1));
        partials.push_back(partial);
    }
    // The fixture's own control is not needed any more; TearDown accepts a null module_.
    module_->ReleaseExtender();
    module_.reset();

    const struct {
        const char* entry;
        Variant value;
    } defaults[] = {{"QVEIntTime", 1.0},  {"QVETempStart", 25.0}, {"QVETempEnd", 50.0},
                    {"QVETempStep", 1.0}, {"QVEPark", 25.0},      {"QVEEquilTime", 60.0},
                    {"QVETempUp", true},  {"QVETempDown", false}};
    // keys, partials and defaults share one order, so index i names the missing key in all three.
    for (size_t i = 0; i < partials.size(); ++i) {
        // This control gets neither SetupModule nor an instrument: loading a method has to work
        // without them.
        auto fresh = UCTempScan::Make();
        ASSERT_EQ(fresh->LoadMethod(partials[i]), 0) << keys[i];
        auto entry = [&](const char* name) {
            return Query<workbench::QVEntryControl>(fresh->FindControl(name, -1))->Value();
        };
        for (size_t d = 0; d < 8; ++d) {
            // The missing key is tested first. With TempEnd left out (i = 2), Start must read the
            // stored 30 and End the default 50; with TempStart left out (i = 1), Start itself must
            // read 25.
            const Variant expected = d == i   ? defaults[d].value
                                     : d == 1 ? Variant(30.0)
                                              : defaults[d].value;
            EXPECT_EQ(entry(defaults[d].entry), expected) << "without " << keys[i];
        }
        fresh->ReleaseExtender();
    }
}

TEST_F(TempScanMethod, TitleOfANewMethodInTheUsersLanguage) {
    EXPECT_EQ(module_->ModuleTitle(), "New ZizeVadi");
    host_->Services().catalog->LoadLanguage("de");
    // The title belongs to the new method, so the method is cleared again once the language has
    // changed.
    module_->ClearMethod();
    EXPECT_EQ(module_->ModuleTitle(), "Neu ZizeVadi");
}

TEST_F(TempScanMethod, ClearMethodRestoresDefaultsAndEmptiesTheViews) {
    // Entry, ordinate, table and graph are all changed first, so each check below would fail if
    // ClearMethod skipped that part.
    Edit("QVETempStep", 5.0);
    Edit("QVEOrdinate", "A");
    AddSampleColumn("AR1", [](double t) { return t; });
    Graph().AddCurve("Buffer");
    module_->ClearMethod();
    EXPECT_EQ(Entry("QVETempStep").Value(), Variant(1.0));
    EXPECT_EQ(Entry("QVEOrdinate").Value(), Variant("%T"));
    EXPECT_EQ(module_->OrdinateIndex(), 1);
    // Only the temperature column is left; the sample column is gone.
    EXPECT_EQ(Table().ColCount(), 1);
    EXPECT_EQ(Column(1), Range(25, 1, 26));
    EXPECT_EQ(Graph().CurveCount(), 0);
    EXPECT_EQ(Graph().AxisMin(1), 25);
    EXPECT_EQ(Graph().AxisMax(1), 50);
}

// ---- Numbers the instrument cannot carry --------------------------------------------------------

// Set points go out as "0.0" and the wavelength in the instrument's pattern ("0.0" too): a value
// they would change was measured elsewhere than the page said (a Step of 0.25 measured its
// 25.25 row at 25.3), so it is refused before anything is written.
struct SendableCase {
    // GoogleTest finds this function by argument type and prints the case's name in its messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const SendableCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    const char* entry;
    double value;
    const char* refusal;  // how the message begins; nullptr: accepted
};

class Sendable : public PageFixture, public ::testing::WithParamInterface<SendableCase> {};

TEST_P(Sendable, AValueThePatternWouldChangeIsRefusedNamingEntryAndValue) {
    const SendableCase& c = GetParam();
    Edit(c.entry, c.value);
    auto method = NewMethod();
    // A refusal shows in two places: the code returned here and a single message sent to the
    // host's error observer.
    const int32_t code = module_->UpdateMethod(method);
    if (!c.refusal) {
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(errors_.empty());
        return;
    }
    EXPECT_EQ(code, InvalidEntryCode());
    EXPECT_EQ(method->ParamCount(), 0);
    EXPECT_EQ(method->DimCount(), 0);
    // This must be fatal, because the next line reads the first element.
    ASSERT_EQ(errors_.size(), 1u);
    // rfind with position 0 matches only at the very start, so the message may go on after the
    // entry and its value.
    EXPECT_EQ(errors_[0].rfind(c.refusal, 0), 0u) << errors_[0];
}

// With Start 25 and Step 1, an End of 50.25 still gives 50 as the last point, so no set point
// changes. A Step of 0.5 gives 25.5 and 26.0, which one decimal carries exactly, while 0.25 gives
// 25.25, which it does not. The case names become test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Instrument, Sendable,
    ::testing::Values(SendableCase{"QuarterDegreeStep", "QVETempStep", 0.25, "Step 0.25 °C"},
                      SendableCase{"StartBetweenTenths", "QVETempStart", 25.25, "Start 25.25 °C"},
                      // End only bounds the programme: 25 ... 49 go out unchanged.
                      SendableCase{"EndBetweenTenths", "QVETempEnd", 49.95, nullptr},
                      SendableCase{"EndBetweenHundredths", "QVETempEnd", 50.25, nullptr},
                      SendableCase{"ParkBetweenTenths", "QVEPark", 37.55, "Park 37.55 °C"},
                      SendableCase{"WavelengthBetweenTenths", "QVEWL", 260.25, "WL 260.25 nm"},
                      SendableCase{"HalfDegreeStep", "QVETempStep", 0.5, nullptr},
                      SendableCase{"NegativeTenthsPark", "QVEPark", -5.1, nullptr},
                      SendableCase{"WavelengthInTenths", "QVEWL", 260.5, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A programme without points
// ------------------------------------------------------------------

// Such a programme is refused when the method is saved; it must not keep the page from being
// reset or from showing stored data.
class WithoutPoints : public PageFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    // Gives the page a programme that has no points, either by a step of 0 or by a Start of 60
    // above the End of 50. Every parameter other than StepZero takes the second way.
    void MakeUnderivable() {
        if (std::string(GetParam()) == "StepZero")
            Edit("QVETempStep", 0.0);
        else
            Edit("QVETempStart", 60.0);
    }
};

TEST_P(WithoutPoints, NothingThatResetsThePageOrShowsDataFails) {
    // The data is made from a programme of 25 to 30 and End then goes back to 50, so six rows in
    // the table can only come from the data.
    Edit("QVETempEnd", 30.0);
    auto method = NewMethod();
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    auto data = std::make_shared<workbench::AcqDataImpl>();
    data->InitFromMethod(*method);
    Edit("QVETempEnd", 50.0);
    AddSampleColumn("TR1", [](double t) { return t; });
    MakeUnderivable();

    EXPECT_NO_THROW(module_->ClearAcqData());
    EXPECT_EQ(Table().ColCount(), 1);
    // Without a programme there are no temperatures to list, so the table is left with no rows
    // instead of the call failing.
    EXPECT_EQ(Table().RowCount(), 0);

    EXPECT_EQ(module_->LoadAcqData(data), 0);
    EXPECT_EQ(Column(1), Range(25, 1, 6)) << "the data's own temperatures";

    // The entries still hold the programme without points here. The 26 rows expected below
    // therefore need the defaults, not the values left on the page.
    module_->ClearMethod();
    EXPECT_EQ(Entry("QVETempStep").Value(), Variant(1.0));
    EXPECT_EQ(Entry("QVETempStart").Value(), Variant(25.0));
    EXPECT_EQ(Column(1), Range(25, 1, 26)) << "one call resets";
}

// Each string both selects the branch in MakeUnderivable and names the test.
INSTANTIATE_TEST_SUITE_P(Programme, WithoutPoints, ::testing::Values("StepZero", "StartBeyondEnd"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace zuno::tempscan::testing
