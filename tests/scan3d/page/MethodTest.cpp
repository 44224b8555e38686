/*
 * Checks how the page's entries, region grid, graph and panel become a host method and how a
 * method fills the page again. Most tests edit the page, call WrittenMethod and read the result by
 * dimension or by key; the loading tests pass a method to LoadMethod or ReadSetup and look at the
 * page. Page and method do not share one vocabulary for units and ordinates, so both directions
 * are checked. The last tests expect methods or entries that cannot be used to be refused with a
 * code, without a half-done change.
 */
#include "tests/scan3d/page/PageFixture.h"

namespace zuno::scan3d::testing {
namespace {

TEST_F(PageTest, WrittenGridListsWavelengthsAndSharedScanPointsOnce) {
    SetRegions({{0, 120, 10}, {120, 300, 30}});
    HostMethodPtr method = WrittenMethod();
    EXPECT_EQ(method->DimCount(), 2);
    EXPECT_EQ(method->DimDesc(1, 1)->ID(), "Wl");
    EXPECT_EQ(method->DimDesc(1, 1)->Unit(), "nm");
    EXPECT_EQ(Dim(*method, 1),
              (std::vector<double>{400, 410, 420, 430, 440, 450, 460, 470, 480, 490, 500}));
    EXPECT_EQ(method->DimDescCount(2), 1);
    EXPECT_EQ(method->DimDesc(2, 1)->ID(), "Time");
    // The first region gives 13 points (0 to 120 by 10) and the second 7 (120 to 300 by 30). The
    // shared 120 counts once, so 19 remain, with 120 at index 12 and 150 right after it.
    EXPECT_EQ(method->DimLength(2), 19);
    EXPECT_EQ(Dim(*method, 2)[12], 120);
    EXPECT_EQ(Dim(*method, 2)[13], 150);

    // A step of 30 does not divide 0 to 100 evenly: the region's end is still written after 90,
    // and the next region goes on from there.
    SetRegions({{0, 100, 30}, {100, 200, 50}});
    method = WrittenMethod();
    EXPECT_EQ(Dim(*method, 2), (std::vector<double>{0, 30, 60, 90, 100, 150, 200}));
    EXPECT_EQ(method->ModuleID(), "Tavorex3D");
    EXPECT_EQ(method->VersionText(), "ZUNOScan3D:1.00.00");
    EXPECT_EQ(method->InstrumentCount(), 1);
    EXPECT_EQ(method->Name(), "New Tavorex 3D");
    EXPECT_EQ(method->OnlineResultCount(), 1);
}

TEST_F(PageTest, TemperatureRegionsCarryTheirEquilibrationTimes) {
    ASSERT_TRUE(E("QVEScanParam").UserEdit(Variant("Temp")));
    SetRegions({{20, 40, 10, 60}, {40, 60, 20, 300}});
    HostMethodPtr method = WrittenMethod();
    ASSERT_EQ(method->DimDescCount(2), 2);
    EXPECT_EQ(method->DimDesc(2, 1)->ID(), "Temp");
    EXPECT_EQ(method->DimDesc(2, 1)->Unit(), "°C");
    EXPECT_EQ(method->DimDesc(2, 2)->ID(), "EquilTime");
    EXPECT_EQ(Dim(*method, 2, 1), (std::vector<double>{20, 30, 40, 60}));
    // Both dimension descriptions run in parallel, one time per temperature. The shared 40 keeps
    // the 60 of the region that reaches it first; only 60 degrees takes the second region's 300.
    EXPECT_EQ(Dim(*method, 2, 2), (std::vector<double>{60, 60, 60, 300}));
    EXPECT_EQ(method->GetParam("ScanParam", Variant()).AsText(), "Temp");
    EXPECT_EQ(method->GetParam("EquilTime2", Variant()).AsDouble(), 300);
}

TEST_F(PageTest, MinutesLoadAsMin) {
    ASSERT_TRUE(E("QVETimeUnit").UserEdit(Variant("min")));
    HostMethodPtr method = WrittenMethod();
    EXPECT_EQ(method->DimDesc(2, 1)->Unit(), "m");

    // Moves the page off minutes first, so the "min" found after loading can only come from the
    // method's "m".
    ASSERT_TRUE(E("QVETimeUnit").UserEdit(Variant("hour")));
    ASSERT_EQ(m_->LoadMethod(method), 0);
    EXPECT_EQ(E("QVETimeUnit").Value().AsText(), "min");
    for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(Regions().ColDesc(c)->Unit(), "m");
    // The method written before keeps its own unit whatever the page does later.
    EXPECT_EQ(method->DimDesc(2, 1)->Unit(), "m");
}

TEST_F(PageTest, RegionKeysAreNeverZeroPadded) {
    std::vector<RegionRow> rows;
    // Ten regions are the fewest that give a two-digit key, where padding would turn "ScanStart1"
    // into "ScanStart01". ParamIndex answers 0 for a key the method lacks.
    for (int i = 0; i < 10; ++i) rows.push_back({i * 10.0, i * 10.0 + 10, 5});
    SetRegions(rows);
    HostMethodPtr method = WrittenMethod();
    EXPECT_EQ(method->GetParam("NrScanRegs", Variant()).AsLong(), 10);
    EXPECT_GT(method->ParamIndex("ScanStart1"), 0);
    EXPECT_GT(method->ParamIndex("ScanEnd10"), 0);
    EXPECT_EQ(method->ParamIndex("ScanStart01"), 0);
    EXPECT_EQ(method->GetParam("ScanStart10", Variant()).AsDouble(), 90);
}

TEST_F(PageTest, WrittenMethodLoadsBack) {
    SetWavelengths(600, 300, 5);
    SetRegions({{0, 60, 10}, {60, 120, 20}});
    ASSERT_TRUE(E("QVEOrdinate").UserEdit(Variant("A")));
    Graph().SetAxisMin(2, -0.5);
    HostMethodPtr method = WrittenMethod();

    // Clears the page and resets the axis, so that the values checked below must come from the
    // method.
    m_->ClearMethod();
    Graph().SetAxisMin(2, 0);
    ASSERT_EQ(m_->LoadMethod(method), 0);
    EXPECT_EQ(E("QVEWLHigh").Value().AsDouble(), 600);
    EXPECT_EQ(E("QVEWLStep").Value().AsDouble(), 5);
    EXPECT_EQ(E("QVEOrdinate").Value().AsText(), "A");
    EXPECT_EQ(Graph().AxisMin(2), -0.5);
    ASSERT_EQ(Regions().RowCount(), 2);
    EXPECT_EQ(Regions().Cell(3, 2).AsDouble(), 20);
    // 600 down to 300 by 5 makes 61 rows. The scan columns are 7 (0 to 60 by 10) plus 80, 100 and
    // 120.
    EXPECT_EQ(Table().RowCount(), 61);
    EXPECT_EQ(ScanColumnIds().size(), 10u);
}

// The panel's settings are merged into the method after the entries, so "Ordinate" holds the
// instrument's word, which the entry's list "{%T;A}" does not contain: it is stored translated by
// position and read back in either vocabulary.
TEST_F(PageTest, OrdinateIsStoredInTheInstrumentsWordsAndReadInBoth) {
    HostMethodPtr method = WrittenMethod();
    EXPECT_EQ(method->GetParam("Ordinate", Variant()).AsText(), "T");

    struct Case {
        const char* stored;
        const char* shown;
    };
    // "T" is matched by position to "%T", while "X" belongs to neither vocabulary and leaves the
    // "A" that was set before the load.
    for (const Case& c : {Case{"T", "%T"}, Case{"%T", "%T"}, Case{"A", "A"}, Case{"X", "A"}}) {
        E("QVEOrdinate").SetValue(Variant("A"));
        Panel().SetSetting("Ordinate", Variant("A"));
        method->SetParam("Ordinate", ValueType::Text, Variant(c.stored));
        ASSERT_EQ(m_->LoadMethod(method), 0) << c.stored;
        EXPECT_EQ(E("QVEOrdinate").Value().AsText(), c.shown) << c.stored;
        EXPECT_EQ(m_->OrdinateFieldIndex(), std::string(c.shown) == "A" ? 2 : 1) << c.stored;
    }
}

TEST_F(PageTest, MethodsMissingKeysLoadWithTheDefaults) {
    SetWavelengths(600, 300, 5);
    Graph().SetAxisMin(2, -5);
    Graph().SetShowGrid(1, true);
    HostMethodPtr empty = NewMethod();
    ASSERT_EQ(m_->ReadSetup(*empty), 0);
    // Keys absent from the method leave the wavelengths, axis and grid lines as the page had them;
    // only the regions fall back to a single unfilled row, which yields no scan columns.
    EXPECT_EQ(E("QVEWLLow").Value().AsDouble(), 300);
    EXPECT_EQ(E("QVEWLStep").Value().AsDouble(), 5);
    EXPECT_EQ(E("QVEScanParam").Value().AsText(), "Time");
    EXPECT_EQ(Graph().AxisMin(2), -5);
    EXPECT_TRUE(Graph().ShowGrid(1));
    ASSERT_EQ(Regions().RowCount(), 1);
    EXPECT_TRUE(ModMain::Num().IsMissing(Regions().Cell(1, 1)));
    EXPECT_EQ(ScanColumnIds().size(), 0u);
    // Such a page cannot be saved until the region is filled in.
    EXPECT_EQ(m_->UpdateMethod(NewMethod()), InvalidEntry());
}

TEST_F(PageTest, AbsurdRegionCountsAreRefusedBeforeTheGridGrows) {
    SetRegions({{0, 60, 10}, {60, 120, 20}});
    struct Case {
        Variant count;
        double end;
    };
    // The first three counts are themselves out of range. The last is a plausible 2, but its first
    // region runs from 0 to 1e9 by 1, about a billion scan points.
    for (const Case& c : {Case{Variant(-1), 10}, Case{Variant(1001), 10}, Case{Variant(2e9), 10},
                          Case{Variant(2), 1e9}}) {
        HostMethodPtr method = NewMethod();
        method->SetParam("NrScanRegs", ValueType::Long, c.count);
        method->SetParam("ScanStart1", ValueType::Number, Variant(0.0));
        method->SetParam("ScanEnd1", ValueType::Number, Variant(c.end));
        method->SetParam("ScanStep1", ValueType::Number, Variant(1.0));
        const int32_t code = m_->LoadMethod(method);
        EXPECT_EQ(code, 5) << c.count.AsText();
        EXPECT_EQ(Regions().RowCount(), 2) << c.count.AsText();
    }
}

class UnconfiguredPageTest : public PageTest {
  protected:
    // GoogleTest constructs the fixture before calling SetUp, so the flag is already off by then.
    UnconfiguredPageTest() { showConfig_ = false; }
};

// Without the instrument's ranges the entries accept anything; a zero step used to pass and
// then divide by zero halfway through writing.
TEST_F(UnconfiguredPageTest, ZeroWavelengthStepIsRefusedBeforeAnythingIsWritten) {
    SetWavelengths(500, 400, 0);
    HostMethodPtr method = NewMethod();
    EXPECT_EQ(m_->UpdateMethod(method), InvalidEntry());
    // No parameter, dimension or table row may exist after the refusal, which shows that the step
    // is checked ahead of the first write.
    EXPECT_EQ(method->ParamCount(), 0);
    EXPECT_EQ(method->DimCount(), 0);
    EXPECT_EQ(Table().RowCount(), 0);
}

}  // namespace
}  // namespace zuno::scan3d::testing
