/*
 * Checks how measured data appears on the page: the columns and curves of the result table and
 * graph, the background record, and the results reported for selected curves. ResultsTest builds
 * data from the current page with Measured, so a test sets its regions first, then measures, then
 * loads. Some tests change the regions between measuring and loading to show that the data's own
 * points count. SelectedCurvesTest repeats one check with a graph that returns shortened curve
 * names.
 */
#include <set>

#include "platform/ComponentRuntime.h"
#include "tests/scan3d/page/PageFixture.h"
#include "workbench/objects/CurveInfoImpl.h"
#include "workbench/objects/DataVectorImpl.h"

namespace zuno::scan3d::testing {
namespace {

using workbench::AcqDataImpl;

// The stored values encode their place: 204 is scan 2, point 4. They are the same for every
// sample, so only the curve names tell which result is on display.
class ResultsTest : public PageTest {
  protected:
    // Data measured with the current page: every scan k holds 100 * k + point at each point.
    std::shared_ptr<AcqDataImpl> Measured(
        const std::vector<std::pair<ResType, std::string>>& results) {
        // The page is read here, so later changes to it don't alter the data.
        HostMethodPtr method = WrittenMethod();
        auto data = std::make_shared<AcqDataImpl>();
        data->SetDataName("D1");
        data->InitFromMethod(*method);
        int32_t sample = 0;
        for (const auto& [type, name] : results) {
            // Samples are numbered from 1 in the order given, across all result types.
            data->AddResult(type, ++sample, name);
            for (int32_t k = 1; k <= data->DimLength(2); ++k)
                for (int32_t p = 1; p <= data->DimLength(1); ++p)
                    data->StorePoint(sample, p, k, type, workbench::DataVectorImpl({100.0 * k + p}),
                                     0);
        }
        return data;
    }
    std::vector<std::string> CurveNames() {
        std::vector<std::string> names;
        for (int32_t c = 1; c <= Graph().CurveCount(); ++c) names.push_back(Graph().CurveName(c));
        return names;
    }
};

// A column ID is "T" and the number of the region its point came from. For 0 to 60 by 10 and 60 to
// 120 by 20, the shared 60 stays with region 1, which gives seven "T1" and three "T2" for 80, 100
// and 120. An empty list leaves no scan columns.
TEST_F(ResultsTest, ScanColumnsFollowTheRegionList) {
    struct Case {
        std::vector<RegionRow> regions;
        std::vector<std::string> ids;
        std::string lastCaption;
    };
    const Case cases[] = {
        {{{0, 60, 10}, {60, 120, 20}},
         {"T1", "T1", "T1", "T1", "T1", "T1", "T1", "T2", "T2", "T2"},
         "T(120s)"},
        {{{0, 60, 10}, {70, 120, 10}},
         {"T1", "T1", "T1", "T1", "T1", "T1", "T1", "T2", "T2", "T2", "T2", "T2", "T2"},
         "T(120s)"},
        {{{0, 100, 30}, {100, 200, 50}}, {"T1", "T1", "T1", "T1", "T2", "T2", "T2"}, "T(200s)"},
        {{}, {}, ""},
    };
    for (const Case& c : cases) {
        SetRegions(c.regions);
        EXPECT_EQ(ScanColumnIds(), c.ids);
        if (!c.ids.empty()) {
            EXPECT_EQ(Table().ColDesc(Table().ColCount())->Name(), c.lastCaption);
        }
    }
    SetRegions({{0, 100, 30}, {100, 200, 50}});
    // Column 1 holds wavelengths, so column 5 is the fourth scan point: 0, 30, 60, then 90. Region
    // 2 begins in the next column with 100, which is no repeat of 90.
    EXPECT_EQ(Table().ColDesc(5)->Name(), "T(90s)");
    EXPECT_EQ(Table().ColDesc(6)->Name(), "T(100s)");
}

TEST_F(ResultsTest, LoadShowsTheLastResultSamplesBeforeStandards) {
    SetRegions({{0, 20, 10}});
    auto standards = Measured({{1, "Std1"}, {1, "Std2"}});
    ASSERT_EQ(m_->LoadAcqData(standards), 0);
    // Reloaded curves carry the point value without a unit.
    EXPECT_EQ(CurveNames(), (std::vector<std::string>{"Std2(0)", "Std2(10)", "Std2(20)"}));
    ASSERT_EQ(Table().RowCount(), 11);
    EXPECT_EQ(Table().Cell(1, 11).AsDouble(), 500);
    // Column 3 is the second scan and row 4 the fourth wavelength, hence 100 * 2 + 4.
    EXPECT_EQ(Table().Cell(3, 4).AsDouble(), 204);

    // Std3 was added last, but a result of type 3 goes before those of type 1, and among type 3
    // the later S2 wins.
    auto mixed = Measured({{1, "Std1"}, {3, "S1"}, {3, "S2"}, {1, "Std3"}});
    ASSERT_EQ(m_->LoadAcqData(mixed), 0);
    EXPECT_EQ(CurveNames().front(), "S2(0)");

    // Data without results draws no curves, yet the columns for its three scan points remain.
    ASSERT_EQ(m_->LoadAcqData(Measured({})), 0);
    EXPECT_EQ(Graph().CurveCount(), 0);
    EXPECT_EQ(ScanColumnIds().size(), 3u);
}

// The columns of stored data used to come from the page's regions, so data measured with other
// regions was shown under the wrong captions or ran past the columns.
TEST_F(ResultsTest, ReloadedColumnsFollowTheDatasOwnScanPoints) {
    SetRegions({{0, 20, 10}});
    auto data = Measured({{3, "S1"}});
    // The page now has 19 scan points while the data has 3, so columns taken from the page would
    // be easy to tell apart.
    SetRegions({{0, 120, 10}, {120, 300, 30}});
    ASSERT_EQ(m_->LoadAcqData(data), 0);
    ASSERT_EQ(Table().ColCount(), 4);
    EXPECT_EQ(Table().ColDesc(4)->Name(), "T(20s)");
    // Column 4 is scan 3 and row 1 its first point, hence 301.
    EXPECT_EQ(Table().Cell(4, 1).AsDouble(), 301);
    EXPECT_EQ(Graph().CurveCount(), 3);

    // The same points as the page keep the page's region keys.
    SetRegions({{0, 10, 10}, {10, 20, 10}});
    ASSERT_EQ(m_->LoadAcqData(data), 0);
    // The data was measured with one region but has the points 0, 10 and 20 of the page's two. The
    // shared 10 counts to region 1, so only 20 gets "T2".
    EXPECT_EQ(ScanColumnIds(), (std::vector<std::string>{"T1", "T1", "T2"}));
}

// The background record runs from the highest wavelength down; it used to be shown reversed.
TEST_F(ResultsTest, ReloadedBackgroundLinesUpWithItsWavelengths) {
    auto data = Measured({{3, "S1"}});
    data->SetCorrectionCount(1);
    CorrectionDataPtr record = data->Correction(1);
    const int32_t n = data->DimLength(1);
    record->SetLength(n);
    // The index is mirrored: position 1 takes the last wavelength, 500, with the value 1500, and
    // position n takes 400 with 1400. Each value names its own wavelength, so a mix-up shows in
    // the table.
    for (int32_t i = 1; i <= n; ++i) {
        record->XValues()->SetItem(i, data->DimValue(1, 1, n - i + 1));
        record->YValues()->SetItem(i, 1000.0 + data->DimValue(1, 1, n - i + 1));
    }
    ASSERT_EQ(m_->LoadAcqData(data), 0);
    // Taken while the background is still off, so the comparison below finds exactly one added
    // column.
    const int32_t withoutBackground = Table().ColCount();

    ASSERT_TRUE(E("QVEShowCorr").UserEdit(Variant(true)));
    ASSERT_EQ(Table().ColCount(), withoutBackground + 1);
    const int32_t column = Table().ColCount();
    EXPECT_EQ(Table().ColDesc(column)->ID(), "TBase");
    // The table runs upwards, so row 1 at 400 must show 1400. In reversed order only the middle
    // row, 450, would still match.
    for (int32_t r = 1; r <= n; ++r)
        EXPECT_EQ(Table().Cell(column, r).AsDouble(), 1000.0 + Table().Cell(1, r).AsDouble());
    // The background is the first curve in the graph, though its column is the last in the table.
    EXPECT_EQ(CurveNames().front(), "Background");
}

TEST_F(ResultsTest, SelectedCurvesReportTheirResults) {
    SetRegions({{0, 20, 10}});
    auto data = Measured({{1, "Std1"}, {3, "S1"}});
    ASSERT_EQ(m_->LoadAcqData(data), 0);
    const int32_t curve = Graph().AddCurve("s1");  // names compare without letter case
    // Curve 1 is the loaded "S1(0)" and the other is the added "s1". Both lead to the same result,
    // which must be reported once, so the counts below are 1 and not 2.
    ASSERT_TRUE(Graph().UserSelectCurves({1, curve}));

    auto info = std::make_shared<workbench::CurveInfoImpl>();
    auto curves = std::make_shared<workbench::CurveInfoImpl>();
    m_->GetSelectedCurves(info, curves);
    ASSERT_EQ(info->Count(), 1);
    EXPECT_EQ(info->Key(1), "1");
    ASSERT_EQ(curves->Count(), 1);
    auto record = Query<CorrectionData>(curves->Item(1));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ID(), "S1");
    EXPECT_EQ(record->XDesc()->ID(), "Time");
    EXPECT_EQ(record->YValues()->Count(), 11);
}

// Whether the graph's CurveName hands back a curve's whole name or its base name (the name
// without the scan value in parentheses) is the control library's; this one hands back the base.
class BaseNameGraph : public workbench::QVGraphControl {
  public:
    std::string CurveName(int32_t curve) const override {
        const std::string name = QVGraphControl::CurveName(curve);
        // The last parenthesis is the one that opens the scan value, so a name with earlier ones
        // keeps them: "A(1)(10)" becomes "A(1)". A name without any is returned whole.
        const size_t open = name.rfind('(');
        return open == std::string::npos ? name : name.substr(0, open);
    }
};

// The parameter chooses the graph: false keeps the page from the base SetUp, true builds it again
// with BaseNameGraph.
class SelectedCurvesTest : public ResultsTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ResultsTest::SetUp();
        if (!GetParam()) return;
        // The control again, its form built with the other graph.
        m_->ReleaseExtender();
        // Must come before the new control is set up, since the form creates its graph from the
        // class registered at that time.
        ComponentRuntime::RegisterClass(
            ProgIds::kQVGraph, []() -> UnknownPtr { return std::make_shared<BaseNameGraph>(); });
        m_ = Make<UCScan3D>();
        SetUpModule(*m_, true);
        ASSERT_EQ(m_->UpdateConfigDisplay(), 0);
        m_->DisplayPage(1, false);
        m_->ClearMethod();
    }
};

// A run names its curves "S1(0s)", reloaded data "S1(0)": both find their result "S1".
TEST_P(SelectedCurvesTest, CurvesOfARunAndOfReloadedDataFindTheirResults) {
    SetRegions({{0, 20, 10}});
    auto data = Measured({{1, "Std1"}, {3, "S1"}});
    ASSERT_EQ(m_->LoadAcqData(data), 0);
    EXPECT_EQ(Graph().CurveName(1), GetParam() ? "S1" : "S1(0)");
    const int32_t run = Graph().AddCurve("Std1(10s)");
    const int32_t other = Graph().AddCurve("S2(0s)");
    // Curve 2 is a loaded curve of S1, the second has the run's form of name, and S2 has no result
    // in the data. Three curves are selected, so two results are expected, and the unknown one is
    // skipped without an error.
    ASSERT_TRUE(Graph().UserSelectCurves({2, run, other}));

    auto info = std::make_shared<workbench::CurveInfoImpl>();
    auto curves = std::make_shared<workbench::CurveInfoImpl>();
    m_->GetSelectedCurves(info, curves);
    ASSERT_EQ(curves->Count(), 2);
    EXPECT_EQ(info->Count(), 2);
    // A set is used because the order of the reported results is not part of the check.
    std::set<std::string> found;
    for (int32_t i = 1; i <= curves->Count(); ++i)
        found.insert(Query<CorrectionData>(curves->Item(i))->ID());
    EXPECT_EQ(found, (std::set<std::string>{"Std1", "S1"}));
}

// Both graphs run the same test, and the suffix in the test name tells which one failed.
INSTANTIATE_TEST_SUITE_P(Graphs, SelectedCurvesTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "BaseNames" : "WholeNames");
});

}  // namespace
}  // namespace zuno::scan3d::testing
