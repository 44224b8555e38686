/*
 * Plays the user on the setup page of the 3D scan module and compares the page's views with each
 * other after each step. An edit goes in through a control and is then looked for in the region
 * grid, the data table, the graph axes and the instrument panel, which can also be the source of a
 * change. A test starts on a page that already holds the default setup, with one region from 0 to
 * 120 in steps of 10. Saving is tested by writing that valid setup into a method first and then
 * updating the method from an edited page.
 */
#include "platform/Services.h"
#include "tests/scan3d/page/PageFixture.h"

namespace zuno::scan3d::testing {
namespace {

// The default region ends at 120, so the added one starts there. Points 0 to 120 in steps of 10
// make 13 columns. The new region has 11 points, but 120 is already there, which leaves 10 more
// and 23 in total.
TEST_F(PageTest, AddRegionContinuesTheLastRegionAndResizesThePanels) {
    ASSERT_TRUE(Button(1).UserClick());
    QVSpreadControl& grid = Regions();
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(1, 2).AsDouble(), 120);
    EXPECT_EQ(grid.Cell(2, 2).AsDouble(), 220);
    EXPECT_EQ(grid.Cell(3, 2).AsDouble(), 10);
    EXPECT_FALSE(m_->RegionUpdating());
    EXPECT_EQ(ScanColumnIds().size(), 23u);  // 13 + 10, 120 once

    // Both panels are fetched before the third region is added, because the second one has to move
    // down when the first one grows.
    auto first = Get<Control>("PnlSetupScan1");
    auto second = Get<Control>("PnlSetupScan2");
    ASSERT_TRUE(Button(1).UserClick());
    EXPECT_EQ(grid.Height(), 1075);
    EXPECT_EQ(first->Height(), 1360);
    EXPECT_EQ(second->Top(), first->Top() + 1360 + 15);
    EXPECT_EQ(m_->SetupHeight(), second->Height() + 1360 + 45);

    // Delete is offered only with a selected row, and taken away after use.
    EXPECT_FALSE(Button(2).Enabled());
    // Rows are deleted from the bottom up, so the row numbers still to be selected stay valid.
    // Each deletion needs a fresh selection.
    ASSERT_TRUE(grid.UserSelectRow(3));
    EXPECT_TRUE(Button(2).Enabled());
    ASSERT_TRUE(Button(2).UserClick());
    ASSERT_TRUE(grid.UserSelectRow(2));
    ASSERT_TRUE(Button(2).UserClick());
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_FALSE(Button(2).Enabled());
    // Two rows fewer take 510 off the grid height, 1075 to 565. The same cut would bring the panel
    // from 1360 to 850, so its height of 1070 shows that the lower limit holds.
    EXPECT_EQ(grid.Height(), 565);
    EXPECT_EQ(first->Height(), 1070);  // the 980 minimum applies
}

// With the only region deleted there is no End to continue from. The row is still added, but the
// grid keeps its height, and the updating flag must be down again on this path too.
TEST_F(PageTest, AddRegionWithoutAPreviousRowEndsWithoutResizing) {
    QVSpreadControl& grid = Regions();
    ASSERT_TRUE(grid.UserSelectRow(1));
    ASSERT_TRUE(Button(2).UserClick());
    ASSERT_EQ(grid.RowCount(), 0);
    const int32_t height = grid.Height();
    ASSERT_TRUE(Button(1).UserClick());
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Height(), height);
    EXPECT_FALSE(m_->RegionUpdating());
}

// Nothing is edited first, so these are the values the fixture leaves on the page. The sizes
// follow from them: (500 - 400) / 10 + 1 = 11 table rows and 120 / 10 + 1 = 13 scan columns.
TEST_F(PageTest, DefaultsAfterClearMethod) {
    EXPECT_EQ(m_->ModuleTitle(), "New Tavorex 3D");
    EXPECT_EQ(E("QVEWLHigh").Value().AsDouble(), 500);
    EXPECT_EQ(E("QVEWLLow").Value().AsDouble(), 400);
    EXPECT_EQ(E("QVEWLStep").Value().AsDouble(), 10);
    EXPECT_EQ(E("QVEWLSpeed").Value().AsDouble(), 480);
    EXPECT_EQ(E("QVEOrdinate").Value().AsText(), "%T");
    EXPECT_EQ(E("QVEScanParam").Value().AsText(), "Time");
    EXPECT_FALSE(E("QVEShowCorr").Value().AsBool());
    EXPECT_FALSE(m_->ShowBackground());
    EXPECT_EQ(E("QVESlit").Value(), Panel().Setting("Slit"));  // so the new method can be saved
    EXPECT_EQ(E("QVETimeUnit").Value().AsText(), "sec");
    EXPECT_EQ(m_->ScanParamIdx(), 1);
    ASSERT_EQ(Regions().RowCount(), 1);
    EXPECT_EQ(Regions().Cell(1, 1).AsDouble(), 0);
    EXPECT_EQ(Regions().Cell(2, 1).AsDouble(), 120);
    EXPECT_EQ(Regions().Cell(3, 1).AsDouble(), 10);
    EXPECT_EQ(Graph().AxisMax(2), 100);
    EXPECT_EQ(Table().RowCount(), 11);
    EXPECT_EQ(ScanColumnIds().size(), 13u);
}

// As on the panel itself, a slit outside the instrument's list never reaches the panel.
TEST_F(PageTest, ASlitOutsideTheInstrumentsListIsRefusedNamingTheEntry) {
    const Variant before = Panel().Setting("Slit");
    // The edit itself succeeds as a user action. The refusal shows afterwards, when the entry is
    // back at the panel's old value.
    ASSERT_TRUE(E("QVESlit").UserEdit(Variant(3.0)));
    EXPECT_EQ(Panel().Setting("Slit"), before);
    EXPECT_EQ(E("QVESlit").Value(), before);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with this text. What follows it is left open.
    EXPECT_EQ(
        host_->Services().env->LastError().rfind("Slit 3 nm is outside the instrument's range", 0),
        0u)
        << host_->Services().env->LastError();
}

TEST_F(PageTest, EntriesAreRegisteredInOrderWithTheirRanges) {
    const char* ids[] = {"Ordinate", "WLStart", "WLEnd",     "WLStep",
                         "WLSpeed",  "Slit",    "ScanParam", "ShowCorrction"};
    // The loop would not notice a ninth entry, so the count is checked separately. Entry positions
    // start at 1, which is why index i must be found at i + 1.
    ASSERT_EQ(MethodEntries::EntryCount(), 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(MethodEntries::FindEntry(ids[i]), i + 1) << ids[i];
    // Square brackets hold a lowest and a highest value, braces a list of the permitted values.
    EXPECT_EQ(E("QVEWLHigh").RangeText(), "[190;1100]");
    EXPECT_EQ(E("QVEWLStep").RangeText(), "[0.1;10]");
    EXPECT_EQ(E("QVEWLSpeed").RangeText(), "{7.5;15;30;60;120;240;480;960;1920;2880}");
    EXPECT_FALSE(E("QVESlit").RangeText().empty());
}

TEST_F(PageTest, TemperatureShowsEquilibrationAndHidesTheTimeUnit) {
    // Changing the unit relabels the column and leaves the numbers alone: an End of 120 seconds
    // becomes 120 minutes.
    ASSERT_TRUE(E("QVETimeUnit").UserEdit(Variant("min")));
    EXPECT_EQ(Regions().ColDesc(1)->Unit(), "m");
    EXPECT_EQ(Regions().Cell(2, 1).AsDouble(), 120);  // numbers are not converted

    ASSERT_TRUE(E("QVEScanParam").UserEdit(Variant("Temp")));
    EXPECT_EQ(m_->ScanParamIdx(), 2);
    EXPECT_TRUE(Regions().ColVisible(4));
    EXPECT_FALSE(E("QVETimeUnit").Visible());
    for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(Regions().ColDesc(c)->Unit(), "°C");

    ASSERT_TRUE(E("QVEScanParam").UserEdit(Variant("Time")));
    EXPECT_FALSE(Regions().ColVisible(4));
    EXPECT_TRUE(E("QVETimeUnit").Visible());
    // The minutes chosen before the switch to temperature are still in force after switching back.
    EXPECT_EQ(Regions().ColDesc(3)->Unit(), "m");
}

TEST_F(PageTest, OrdinateGoesToThePanelInThePanelsWords) {
    // The page starts in %T, so absorbance comes first to make both edits real changes. The
    // entry's "%T" is "T" on the panel, while "A" is the same on both sides.
    ASSERT_TRUE(E("QVEOrdinate").UserEdit(Variant("A")));
    EXPECT_EQ(Panel().Setting("Ordinate").AsText(), "A");
    EXPECT_EQ(Graph().AxisMax(2), 3);
    EXPECT_EQ(Graph().AxisUnit(2), "#");
    EXPECT_EQ(ScanColumnIds().front(), "A1");
    ASSERT_TRUE(E("QVEOrdinate").UserEdit(Variant("%T")));
    EXPECT_EQ(Panel().Setting("Ordinate").AsText(), "T");
    EXPECT_EQ(Graph().AxisMax(2), 100);
}

TEST_F(PageTest, WavelengthEntriesMoveTheAxisAndThePanel) {
    // High is the wavelength the panel follows. Raising it to 600 gives (600 - 400) / 10 + 1 = 21
    // rows, whereas a new Low moves the axis and leaves the panel at 600.
    ASSERT_TRUE(E("QVEWLHigh").UserEdit(Variant(600.0)));
    EXPECT_EQ(Panel().Setting("Wl").AsDouble(), 600);
    EXPECT_EQ(Graph().AxisMax(1), 600);
    EXPECT_EQ(Table().RowCount(), 21);
    ASSERT_TRUE(E("QVEWLLow").UserEdit(Variant(300.0)));
    EXPECT_EQ(Graph().AxisMin(1), 300);
    EXPECT_EQ(Panel().Setting("Wl").AsDouble(), 600);
}

// The panel says "T"; copying it into the entry used to find no position in "{%T;A}" and so
// switched the page to absorbance.
TEST_F(PageTest, PanelChangesReachThePageInItsOwnWords) {
    ASSERT_TRUE(Get<workbench::QVPicButtonControl>("QVPShowDetails")->UserClick());
    ASSERT_TRUE(Panel().UserChangeSetting("Ordinate", Variant("A")));
    EXPECT_EQ(E("QVEOrdinate").Value().AsText(), "A");
    EXPECT_EQ(Graph().AxisMax(2), 3);
    ASSERT_TRUE(Panel().UserChangeSetting("Ordinate", Variant("T")));
    EXPECT_EQ(E("QVEOrdinate").Value().AsText(), "%T");
    // Positions in the entry's list start at 1, so "%T" must be found at 1.
    EXPECT_EQ(m_->OrdinateFieldIndex(), 1);
    EXPECT_EQ(Graph().AxisMax(2), 100);
    ASSERT_TRUE(Panel().UserChangeSetting("Wl", Variant(550.0)));
    EXPECT_EQ(E("QVEWLHigh").Value().AsDouble(), 550);
}

TEST_F(PageTest, ValidationRefusesBadRegionsAndWavelengthSteps) {
    struct Case {
        const char* what;
        std::vector<RegionRow> regions;
        double high, low, step;
        bool valid;
    };
    // The order matters for the case that follows the 10,000,001 point region: it proves that an
    // ordinary list is accepted again afterwards. The last two cases have no whole number of
    // steps, 100 / 3 = 33.3 and 25 / 10 = 2.5.
    const Case cases[] = {
        {"touching regions", {{0, 120, 10}, {120, 220, 10}}, 500, 400, 10, true},
        {"gap between regions", {{0, 60, 10}, {70, 120, 10}}, 500, 400, 10, true},
        {"no regions", {}, 500, 400, 10, true},
        {"fine step", {{0, 120, 10}}, 500, 400, 0.5, true},
        {"overlapping regions", {{0, 120, 10}, {100, 200, 10}}, 500, 400, 10, false},
        {"empty region", {{50, 50, 10}}, 500, 400, 10, false},
        {"reversed region", {{120, 0, 10}}, 500, 400, 10, false},
        {"region step 0", {{0, 120, 0}}, 500, 400, 10, false},
        {"negative region step", {{0, 120, -10}}, 500, 400, 10, false},
        {"too many scan points", {{0, 1e7, 1}}, 500, 400, 10, false},
        {"region list after one too long to lay out", {{0, 120, 10}}, 500, 400, 10, true},
        {"step that does not divide the range", {{0, 120, 10}}, 500, 400, 3, false},
        {"quotient 2.5", {{0, 120, 10}}, 425, 400, 10, false},
    };
    for (const Case& c : cases) {
        m_->ClearMethod();
        // The method is written from the default page before the case's values go in. Only then
        // can the checks below tell a refused update from one that was partly written.
        HostMethodPtr method = WrittenMethod();
        SetWavelengths(c.high, c.low, c.step);
        SetRegions(c.regions);
        const int32_t code = m_->UpdateMethod(method);
        if (c.valid) {
            EXPECT_EQ(code, 0) << c.what;
            continue;
        }
        EXPECT_EQ(code, InvalidEntry()) << c.what;
        EXPECT_EQ(ModMain::Messages().MessageText(code), "Invalid entry detected");
        // The method keeps what it had.
        EXPECT_EQ(method->GetParam("NrScanRegs", Variant()).AsLong(), 1) << c.what;
        EXPECT_EQ(method->GetParam("WLStep", Variant()).AsDouble(), 10) << c.what;
        // Dimension 2 holds the scan points, 13 for the default region from 0 to 120.
        EXPECT_EQ(method->DimLength(2), 13) << c.what;
    }
}

// 100 / 3 is rounded to 33 steps, which gives 34 rows. Counted up from Low, the last is 400 + 33 x
// 3 = 499, so High itself is never reached.
TEST_F(PageTest, StepThreeShowsTheRoundedGridThatSavingRefuses) {
    SetWavelengths(500, 400, 3);
    ASSERT_EQ(Table().RowCount(), 34);
    EXPECT_EQ(Table().Cell(1, 34).AsDouble(), 499);
    EXPECT_EQ(m_->ValidateSetup(), InvalidEntry());
    SetWavelengths(500, 400, 1);
    ASSERT_EQ(Table().RowCount(), 101);
    EXPECT_EQ(Table().Cell(1, 1).AsDouble(), 400);
    EXPECT_EQ(Table().Cell(1, 101).AsDouble(), 500);
    EXPECT_EQ(m_->ValidateSetup(), 0);
}

TEST_F(PageTest, CopyMethodFromThePopupMenuPutsTheParametersOnTheClipboard) {
    auto popup = Get<workbench::MenuItemControl>("mnuPopUp");
    auto copy = Get<workbench::MenuItemControl>("mnuCopyMethod");
    auto page = Get<workbench::PanelControl>("PnlSetupScan1");
    Clipboard& clipboard = PlatformServices::GetClipboard();
    // Emptied first, so that the text read later can only come from this copy.
    clipboard.Clear();

    ASSERT_TRUE(page->UserMouseDown(1, 100, 100));
    EXPECT_EQ(popup->PopupCount(), 0);

    // An overlapping region list that saving would refuse is still copied.
    SetRegions({{0, 120, 10}, {100, 200, 10}});
    // The choice has to be lined up before the mouse goes down, since the menu opens and is
    // answered within that call.
    popup->ChooseOnNextPopup(copy);
    ASSERT_TRUE(page->UserMouseDown(2, 100, 100));
    EXPECT_EQ(popup->PopupCount(), 1);
    const std::string text = clipboard.Text();
    EXPECT_EQ(text.rfind("Parameter:\n", 0), 0u) << text;
    EXPECT_NE(text.find("WL Start\t"), std::string::npos) << text;
    EXPECT_NE(text.find("NrScanRegs\t2"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace zuno::scan3d::testing
