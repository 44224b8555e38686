// The setup page: registration, instrument ranges, re-gridding on programme edits, the
// direction pair, the ordinate and the instrument panel's coupling.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/MethodEntries.h"
#include "platform/Services.h"
#include "tests/tempscan/page/PageFixture.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"

namespace zuno::tempscan::testing {
namespace {

// Edits the setup page as a user or the instrument panel would and checks what follows in the
// table, the graph, the method and the clipboard. Tests act through Edit or ChangeOnPanel, then
// read back through Entry, Panel, Graph and Column. Table column 1 holds the temperatures of the
// programme, and AddSampleColumn puts a column computed from them beside it and returns its
// number. Unless a test changes it, the programme is 25 to 50 in steps of 1, which is 26 rows.
// Edits build on one another within a test, so their order matters.
class TempScanPage : public PageFixture {};

TEST_F(TempScanPage, RegistersTheEightEntriesInOrder) {
    const char* keys[] = {"IntTime",  "TempStart", "TempEnd", "TempStep",
                          "TempPark", "TempEquil", "TempUp",  "TempDown"};
    ASSERT_EQ(MethodEntries::EntryCount(), 8);
    // Entry numbers count from 1 while the array counts from 0, hence keys[i - 1]: "IntTime" must
    // be found as 1 and "TempDown" as 8.
    for (int32_t i = 1; i <= 8; ++i)
        EXPECT_EQ(MethodEntries::FindEntry(keys[i - 1]), i) << keys[i - 1];
    // These three are settings of the method or the page too, but a lookup among the registered
    // entries must answer -1.
    for (const char* unregistered : {"Slit", "Wl", "Ordinate"})
        EXPECT_EQ(MethodEntries::FindEntry(unregistered), -1) << unregistered;
}

TEST_F(TempScanPage, NewMethodDefaults) {
    const struct {
        const char* entry;
        Variant value;
    } defaults[] = {{"QVEIntTime", 1.0},    {"QVEOrdinate", "%T"}, {"QVETempStart", 25.0},
                    {"QVETempEnd", 50.0},   {"QVETempStep", 1.0},  {"QVEPark", 25.0},
                    {"QVEEquilTime", 60.0}, {"QVETempUp", true},   {"QVETempDown", false}};
    for (const auto& d : defaults) EXPECT_EQ(Entry(d.entry).Value(), d.value) << d.entry;
    // Ordinate positions count from 1: "%T" is 1 and "A" is 2. The field shown for "%T" has the ID
    // "T", without the percent sign.
    EXPECT_EQ(module_->OrdinateIndex(), 1);
    EXPECT_EQ(module_->ShownOrdinateField()->ID(), "T");
    ASSERT_EQ(MethodEntries::ResultDefList()->Count(), 1);
    EXPECT_EQ(MethodEntries::ResultDefList()->Item(1)->ID(), "T");
    // Both ends count: (50 - 25) / 1 + 1 = 26 temperatures.
    EXPECT_EQ(Column(1), Range(25, 1, 26));
    EXPECT_EQ(Table().ColCount(), 1);
}

// Runs without the fixture, whose module already has ordinate 1 selected, so that the state
// straight after Make can be seen.
TEST(TempScanPageCreation, OrdinateStartsUnselected) {
    // The inner block ends the lifetime of the local module and host before the services are
    // released the second time.
    ModMain::ReleaseServices();
    {
        workbench::WorkbenchHost host([](const std::string&) {});
        auto module = UCTempScan::Make();
        EXPECT_EQ(module->OrdinateIndex(), -1);
        EXPECT_EQ(module->OrdinateFieldIndex(), -1);
        module->ReleaseExtender();
    }
    ModMain::ReleaseServices();
}

TEST_F(TempScanPage, RangesComeFromTheInstrumentsSetupDescription) {
    auto setup = module_->SetupDesc();
    // The positions are passed to Item below, so a key found at no position from 1 upwards must
    // end the test here.
    for (const char* key : {"IntTime", "Slit", "Wl"}) ASSERT_GE(setup->IndexOf(key), 1) << key;
    EXPECT_EQ(Entry("QVEIntTime").RangeText(), setup->Item(setup->IndexOf("IntTime"))->RangeText());
    EXPECT_EQ(Entry("QVESlit").RangeText(), setup->Item(setup->IndexOf("Slit"))->RangeText());
    EXPECT_EQ(Entry("QVEWL").RangeText(), setup->Item(setup->IndexOf("Wl"))->RangeText());
}

TEST_F(TempScanPage, DecreasingReversesRowsAndValuesFollowTheirTemperatures) {
    const int32_t c = AddSampleColumn("TR1", [](double t) { return 2 * t + 1; });
    Edit("QVETempDown", true);
    EXPECT_EQ(Entry("QVETempUp").Value(), Variant(false));
    const std::vector<double> down = Column(1);
    ASSERT_EQ(down.size(), 26u);
    EXPECT_EQ(down.front(), 50);
    EXPECT_EQ(down.back(), 25);
    // At 50 the value must be 101. Had only the temperature column been turned round, the first
    // row would still hold 51, the value for 25.
    for (size_t r = 0; r < down.size(); ++r) EXPECT_EQ(Column(c)[r], 2 * down[r] + 1) << r;
}

TEST_F(TempScanPage, DirectionPairNeverLeavesBothUnchecked) {
    const struct {
        const char* entry;
        bool value;
        bool up, down;
    } steps[] = {
        {"QVETempUp", false, true, false},    // unchecking re-checks it
        {"QVETempDown", true, false, true},   // checking the other one moves the choice
        {"QVETempDown", false, false, true},  // and it cannot be cleared either
        {"QVETempUp", true, true, false},
    };
    // The steps run on one page, each starting from the state the previous one left, so they can't
    // be reordered freely. The first relies on the default, with Up checked.
    for (const auto& s : steps) {
        Edit(s.entry, s.value);
        EXPECT_EQ(Entry("QVETempUp").Value(), Variant(s.up)) << s.entry << " " << s.value;
        EXPECT_EQ(Entry("QVETempDown").Value(), Variant(s.down)) << s.entry << " " << s.value;
    }
}

TEST_F(TempScanPage, HalfStepsInterpolateNewRowsAndKeepOldOnes) {
    // A square is curved, so interpolated values differ from computed ones: at 25.5 the mean of
    // 625 and 676 is 650.5, while 25.5 squared is 650.25. A straight line could not tell the two
    // apart.
    const int32_t c = AddSampleColumn("TR1", [](double t) { return t * t; });
    Edit("QVETempStep", 0.5);
    const std::vector<double> temps = Column(1);
    ASSERT_EQ(temps.size(), 51u);
    EXPECT_EQ(temps, Range(25, 0.5, 51));
    for (size_t r = 0; r < temps.size(); ++r) {
        const double t = temps[r];
        // Even rows are the old temperatures and keep their values exactly. Odd rows lie halfway
        // between two old ones, at t - 0.5 and t + 0.5, and get the mean of both.
        const double expected =
            r % 2 == 0 ? t * t : ((t - 0.5) * (t - 0.5) + (t + 0.5) * (t + 0.5)) / 2;
        EXPECT_DOUBLE_EQ(Column(c)[r], expected) << t;
    }
}

TEST_F(TempScanPage, CoarserStepsKeepTheOldValuesAtTheTemperaturesLeft) {
    const int32_t c = AddSampleColumn("TR1", [](double t) { return t * t; });
    Edit("QVETempStep", 2.0);
    const std::vector<double> temps = Column(1);
    // Steps of 2 from 25 reach 49 but not 50, so the programme ends at 49: 12 whole steps and the
    // start make 13 rows.
    ASSERT_EQ(temps.size(), 13u);
    for (size_t r = 0; r < temps.size(); ++r) EXPECT_EQ(Column(c)[r], temps[r] * temps[r]) << r;
    Edit("QVETempStep", 1.0);  // back: the rows in between are interpolated from those left
    ASSERT_EQ(Column(1), Range(25, 1, 26));
    // Row 1 is 26 again, but its old value 676 went with the coarser step. It now holds the mean
    // of 625 and 729, which is 677.
    EXPECT_EQ(Column(c)[1], (25.0 * 25.0 + 27.0 * 27.0) / 2);
}

TEST_F(TempScanPage, TemperaturesOutsideTheOldRangeAreMissing) {
    const int32_t c = AddSampleColumn("TR1", [](double t) { return t; });
    Edit("QVETempStart", 20.0);
    EXPECT_EQ(Graph().AxisMin(1), 20);
    Edit("QVETempEnd", 55.0);
    EXPECT_EQ(Graph().AxisMax(1), 55);
    const std::vector<double> temps = Column(1), values = Column(c);
    // 20 to 55 in steps of 1 gives 36 rows, 26 of them from the old range.
    ASSERT_EQ(temps, Range(20, 1, 36));
    for (size_t r = 0; r < temps.size(); ++r) {
        const bool inside = temps[r] >= 25 && temps[r] <= 50;
        // Nothing is extrapolated: 20 to 24 and 51 to 55 get the missing marker, while 25 and 50
        // themselves still count as inside.
        EXPECT_EQ(values[r], inside ? temps[r] : Missing()) << temps[r];
    }
}

TEST_F(TempScanPage, ProgrammeWithoutPointsKeepsTheTable) {
    const int32_t c = AddSampleColumn("TR1", [](double t) { return t; });
    // Zero and a negative step never lead from 25 up to 50, and 0.0001 would need 250,001 points.
    // All three must leave the table as it was, one after the other on the same page.
    for (const Variant& step : {Variant(0.0), Variant(-1.0), Variant(0.0001)}) {
        Edit("QVETempStep", step);
        EXPECT_EQ(Column(1), Range(25, 1, 26)) << step.AsText();
        EXPECT_EQ(Column(c), Range(25, 1, 26)) << step.AsText();
    }
    // Start and End show the failure of their own steps only; re-gridding stays silent.
    Edit("QVETempStep", 0.0);
    Edit("QVETempStart", 30.0);
    EXPECT_TRUE(errors_.empty());
    // The axis follows the new Start although the step is still 0, while the table keeps the 26
    // rows of the last programme that had points.
    EXPECT_EQ(Graph().AxisMin(1), 30);
    EXPECT_EQ(Table().RowCount(), 26);
}

TEST_F(TempScanPage, LongProgrammeRegridsEveryColumn) {
    // 2000 points with 100 sample columns: every cell must come out as the plain interpolation.
    Edit("QVETempEnd", 25.0 + 1999 * 0.5);
    // End is now 1024.5, so this step gives 999.5 / 0.5 + 1 = 2000 rows. The sample columns are
    // added afterwards and are filled at all of these temperatures.
    Edit("QVETempStep", 0.5);
    ASSERT_EQ(Table().RowCount(), 2000);
    // Column 1 is the temperature, so the column for k is number k + 2. Its values t * k lie on a
    // straight line, which makes interpolation give t * k at new temperatures too.
    for (int k = 0; k < 100; ++k)
        AddSampleColumn("TR" + std::to_string(k + 1), [k](double t) { return t * k; });
    Edit("QVETempDown", true);
    Edit("QVETempStep", 0.25);  // 3999 rows, from End downwards
    const std::vector<double> temps = Column(1);
    ASSERT_EQ(temps.size(), 3999u);
    // End is unchanged: 25 + 3998 * 0.25 is again 1024.5, now in the first row.
    EXPECT_EQ(temps.front(), 25 + 3998 * 0.25);
    for (int k : {0, 1, 57, 99}) {
        const std::vector<double> values = Column(k + 2);
        // A stride of 97 is odd, so the rows looked at alternate between old temperatures (even
        // rows) and interpolated ones (odd rows).
        for (size_t r = 0; r < temps.size(); r += 97) EXPECT_DOUBLE_EQ(values[r], temps[r] * k);
    }
}

TEST_F(TempScanPage, AbsorbanceDropsSampleColumnsAndTellsThePanel) {
    AddSampleColumn("TR1", [](double t) { return t; });
    Edit("QVEOrdinate", "A");
    EXPECT_EQ(Panel().Setting("Ordinate"), Variant("A"));
    EXPECT_EQ(module_->OrdinateIndex(), 2);
    // The transmittance column is gone, but the temperature column and its 26 rows stay.
    EXPECT_EQ(Table().ColCount(), 1);
    EXPECT_EQ(Table().RowCount(), 26);
    const FieldDescPtr shown = module_->ShownOrdinateField();
    EXPECT_EQ(shown->ID(), "A");
    EXPECT_EQ(shown->Unit(), "#");
    EXPECT_EQ(shown->Format(), "0.00000");
    EXPECT_EQ(MethodEntries::ResultDefList()->Item(1)->ID(), "A");

    // The ordinate already shown leaves the table alone, but the panel is still told.
    AddSampleColumn("AR1", [](double t) { return t; });
    // Puts the panel out of step with the entry, which still shows "A". Without this the last
    // check would pass even if the panel were told nothing.
    Panel().SetSetting("Ordinate", "T");
    Edit("QVEOrdinate", "A");
    EXPECT_EQ(Table().ColCount(), 2);
    EXPECT_EQ(Panel().Setting("Ordinate"), Variant("A"));
}

TEST_F(TempScanPage, PanelOrdinateIsTranslatedByPosition) {
    // The panel speaks "T"/"A", the entry "%T"/"A".
    ChangeOnPanel("Ordinate", "A");
    EXPECT_EQ(Entry("QVEOrdinate").Value(), Variant("A"));
    EXPECT_EQ(module_->OrdinateIndex(), 2);
    ChangeOnPanel("Ordinate", "T");
    EXPECT_EQ(Entry("QVEOrdinate").Value(), Variant("%T"));
    EXPECT_EQ(module_->OrdinateIndex(), 1);
    EXPECT_EQ(module_->ShownOrdinateField()->ID(), "T");
}

TEST_F(TempScanPage, PanelSettingsReachTheInstrumentEntries) {
    ChangeOnPanel("IntTime", 2.0);
    EXPECT_EQ(Entry("QVEIntTime").Value(), Variant(2.0));
    // Only the integration time was changed on the panel, yet the wavelength and slit entries must
    // agree with it as well.
    EXPECT_EQ(Entry("QVEWL").Value(), Panel().Setting("Wl"));
    EXPECT_EQ(Entry("QVESlit").Value(), Panel().Setting("Slit"));
    // And the integration time goes the other way when the user edits it on the page.
    Edit("QVEIntTime", 0.5);
    EXPECT_EQ(Panel().Setting("IntTime"), Variant(0.5));
}

// A new method once showed Slit and WL empty and invalid, while a run used the panel's values.
TEST_F(TempScanPage, ANewMethodShowsTheSlitAndWavelengthARunUses) {
    module_->ClearMethod();
    for (const auto& [entry, setting] : {std::pair{"QVESlit", "Slit"}, std::pair{"QVEWL", "Wl"}}) {
        // Needed beside the comparison below, which would also pass if entry and panel were both
        // empty.
        EXPECT_FALSE(Entry(entry).Value().IsEmpty()) << entry;
        EXPECT_EQ(Entry(entry).Value(), Panel().Setting(setting)) << entry;
    }
}

// The page once showed WL 600 while the method stored the panel's 500 and the run measured there.
TEST_F(TempScanPage, SlitAndWavelengthEditsReachThePanelAndTheMethod) {
    Edit("QVEWL", 600.0);
    Edit("QVESlit", 1.0);
    EXPECT_EQ(Panel().Setting("Wl"), Variant(600.0));
    EXPECT_EQ(Panel().Setting("Slit"), Variant(1.0));
    auto method = NewMethod();
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    // The empty Variant is what GetParam falls back to, so a parameter that was not stored fails
    // the comparison.
    EXPECT_EQ(method->GetParam("Wl", Variant()), Variant(600.0));
    EXPECT_EQ(method->GetParam("Slit", Variant()), Variant(1.0));
}

// The panel's own edit refuses a value outside the instrument's range; the page's entries, which
// reach the panel from code, once let Wl 5000 nm into the method.
TEST_F(TempScanPage, WavelengthAndSlitOutsideTheInstrumentsRangeAreRefusedNamingTheEntry) {
    const struct {
        const char* entry;
        const char* setting;
        Variant value;
        const char* refusal;
    } cases[] = {{"QVEWL", "Wl", Variant(5000.0), "WL 5000 nm is outside the instrument's range"},
                 {"QVESlit", "Slit", Variant(3.0), "Slit 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case must raise exactly one message, so those of the case before have to go first.
        errors_.clear();
        // Taken from the panel before the edit: this is the value that panel, entry and method
        // must all still have afterwards.
        const Variant before = Panel().Setting(c.setting);
        Edit(c.entry, c.value);
        EXPECT_EQ(Panel().Setting(c.setting), before);
        EXPECT_EQ(Entry(c.entry).Value(), before) << "the entry shows the panel's value again";
        ASSERT_EQ(errors_.size(), 1u);
        // rfind with position 0 looks only at the start of the text, so the message must begin
        // with the expected words and may go on after them.
        EXPECT_EQ(errors_[0].rfind(c.refusal, 0), 0u) << errors_[0];
        auto method = NewMethod();
        ASSERT_EQ(module_->UpdateMethod(method), 0);
        EXPECT_EQ(method->GetParam(c.setting, Variant()), before);
    }
}

// The measurement always runs the stepped programme: the scan mode is shown, not edited.
TEST_F(TempScanPage, TheScanModeTakesNoEdit) {
    // A false result means the edit was refused, and the value below shows that nothing was taken
    // over.
    EXPECT_FALSE(Entry("QVEScanMode").UserEdit("Ramp"));
    EXPECT_EQ(Entry("QVEScanMode").Value(), Variant("Exact"));
}

TEST_F(TempScanPage, CopyMethodFromThePopupMenuPutsTheParametersOnTheClipboard) {
    auto& popup = Get<workbench::MenuItemControl>("mnuPopUp");
    auto copy = Query<workbench::MenuItemControl>(module_->FindControl("mnuCopyMethod", -1));
    auto& page = Get<workbench::PanelControl>("PnlScan");
    Clipboard& clipboard = PlatformServices::GetClipboard();
    // Whatever text is found later can then only come from the menu item.
    clipboard.Clear();

    // Button 1 must not open the menu; only button 2 does, further down.
    ASSERT_TRUE(page.UserMouseDown(1, 100, 100));
    EXPECT_EQ(popup.PopupCount(), 0);

    // A programme that saving would refuse still has its parameters copied.
    Edit("QVETempStep", 0.0);
    // The choice has to be set before the click, because the menu opens while the click is being
    // handled.
    popup.ChooseOnNextPopup(copy);
    ASSERT_TRUE(page.UserMouseDown(2, 100, 100));
    EXPECT_EQ(popup.PopupCount(), 1);
    const std::string text = clipboard.Text();
    EXPECT_EQ(text.rfind("Parameter:\n", 0), 0u) << text;
    // The line breaks on both sides make this match a whole line of name, tab and value, so a step
    // of 0.5 would not pass for 0.
    EXPECT_NE(text.find("\nTemp.Step\t0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nWavelength\t500\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace zuno::tempscan::testing
