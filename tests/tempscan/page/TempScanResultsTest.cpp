// Stored acquisition data shown in the table and the graph, and the curves reported to the host.

#include <cstdint>
#include <string>
#include <vector>

#include "host/CorrectionData.h"
#include "host/DataVector.h"
#include "tests/tempscan/page/PageFixture.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/CurveInfoImpl.h"

namespace zuno::tempscan::testing {
namespace {

// Acquisition data whose stored curves end early, as an interrupted sample's may.
class ShortCurveData : public workbench::AcqDataImpl {
  public:
    // Lets the base class deliver the full curve and then cuts x and y to the same length, so the
    // two stay paired while the programme itself keeps all its points.
    void ResultProfile(ResType type, int32_t i, int32_t dimension, DataVector& x,
                       DataVector& y) const override {
        AcqDataImpl::ResultProfile(type, i, dimension, x, y);
        x.SetCount(keep);
        y.SetCount(keep);
    }
    int32_t keep = 3;
};

// Builds acquisition data from the page's own method, so each test sets the page first and calls
// MakeData after. Data made earlier keeps the programme it was made with.
class TempScanResults : public PageFixture {
  protected:
    // Data over the page's current programme with the given results; values are
    // 100 x sample number + point.
    template <class Data = workbench::AcqDataImpl>
    std::shared_ptr<Data> MakeData(const std::vector<std::pair<ResType, std::string>>& results,
                                   const std::string& name = "Run7") {
        auto method = NewMethod();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has to
        // return the data.
        EXPECT_EQ(module_->UpdateMethod(method), 0);
        auto data = std::make_shared<Data>();
        data->SetDataName(name);
        data->InitFromMethod(*method);
        // One vector of length 1 is reused for each reading; only its single item changes between
        // the calls to StoreValue.
        auto value = New<DataVector>(ProgIds::kDataVector);
        value->SetCount(1);
        int32_t sample = 0;
        for (const auto& [type, sampleName] : results) {
            // Samples are numbered across all result types in the order given, not per type.
            data->AddResult(type, ++sample, sampleName);
            for (int32_t p = 1; p <= data->DimLength(1); ++p) {
                // Sample 2, point 3 gives 203. With 26 points the samples cover 101 to 126, 201 to
                // 226 and so on without overlap, so a value tells which sample and row it came
                // from.
                value->SetItem(1, 100.0 * sample + p);
                data->StoreValue(sample, p, type, *value, 0);
            }
        }
        return data;
    }
    void KeepResults() {
        host_->UserConfig()->SetAutoClearResults(false);
        // The changed setting reaches the module through SetupModule, so the set-up is run again
        // before KeepResults is asked.
        ASSERT_EQ(module_->SetupModule(host_->UserConfig(), host_->UserRights()), 0);
        ASSERT_TRUE(module_->KeepResults());
    }
};

TEST_F(TempScanResults, ColumnsOfBothResultTypesInOrder) {
    Edit("QVEOrdinate", "A");
    // The type 3 result is added first but must come last in the table: columns are ordered by
    // type, and within type 1 by the order of adding.
    auto data = MakeData({{3, "Sample 1"}, {1, "Std 1"}, {1, "Std 2"}});
    ASSERT_EQ(module_->LoadAcqData(data), 0);

    const char* ids[] = {"Temp", "AR1", "AR2", "AS1"};
    // The temperature column's caption is not checked, so its place holds nullptr and the loop
    // skips it.
    const char* captions[] = {nullptr, "A(Std 1)", "A(Std 2)", "A(Sample 1)"};
    ASSERT_EQ(Table().ColCount(), 4);
    for (int32_t c = 1; c <= 4; ++c) {
        EXPECT_EQ(Table().ColDesc(c)->ID(), ids[c - 1]);
        if (c > 1) {
            EXPECT_EQ(Table().ColDesc(c)->Name(), captions[c - 1]);
            EXPECT_EQ(Table().ColDesc(c)->Format(), "0.00000");
        }
    }
    EXPECT_EQ(Column(1), Range(25, 1, 26));
    EXPECT_EQ(Column(2), Range(201, 1, 26));  // sample 2 was the first type-1 result
    EXPECT_EQ(Column(4), Range(101, 1, 26));

    // Curves count without the temperature column, so curve 1 belongs to table column 2.
    ASSERT_EQ(Graph().CurveCount(), 3);
    EXPECT_EQ(Graph().CurveName(1), "Std 1");
    EXPECT_EQ(Graph().CurveName(3), "Sample 1");
    EXPECT_EQ(Graph().CurveAt(1).YValues(), Range(201, 1, 26));
    EXPECT_TRUE(Graph().Redraw());
}

TEST_F(TempScanResults, KeptResultsCarryTheDataName) {
    KeepResults();
    auto data = MakeData({{1, "Buffer"}}, "Run7");
    ASSERT_EQ(module_->LoadAcqData(data), 0);
    // With results kept, the data name and a dot stand before the sample name in both caption and
    // curve name. The column ID stays as it is without them.
    EXPECT_EQ(Table().ColDesc(2)->Name(), "T(Run7.Buffer)");
    EXPECT_EQ(Table().ColDesc(2)->ID(), "TR1");
    EXPECT_EQ(Graph().CurveName(1), "Run7.Buffer");
}

TEST_F(TempScanResults, TheDatasTemperaturesNotThePagesAreShown) {
    Edit("QVETempEnd", 30.0);
    auto data = MakeData({});
    // The data was made with End at 30 and holds 6 temperatures. Setting the page back to 50 makes
    // the two differ, so loading has to shrink the table from 26 rows to 6.
    Edit("QVETempEnd", 50.0);
    ASSERT_EQ(Table().RowCount(), 26);
    ASSERT_EQ(module_->LoadAcqData(data), 0);
    EXPECT_EQ(Table().ColCount(), 1);
    EXPECT_EQ(Column(1), Range(25, 1, 6));
    EXPECT_EQ(Graph().CurveCount(), 0);
}

// A curve shorter than the temperature column used to be read past its end.
TEST_F(TempScanResults, ShortCurveLeavesTheRestMissing) {
    auto data = MakeData<ShortCurveData>({{1, "Aborted"}});
    ASSERT_EQ(module_->LoadAcqData(data), 0);
    const std::vector<double> values = Column(2);
    // The column keeps the full length of the programme; only the first three rows, 101 to 103,
    // have values.
    ASSERT_EQ(values.size(), 26u);
    EXPECT_EQ(values[0], 101);
    EXPECT_EQ(values[2], 103);
    for (size_t r = 3; r < values.size(); ++r) EXPECT_EQ(values[r], Missing()) << r;
}

TEST_F(TempScanResults, SelectedCurvesAreReportedWithTheirRecords) {
    KeepResults();
    auto data = MakeData({{1, "Buffer"}, {1, "DNA"}});
    ASSERT_EQ(module_->LoadAcqData(data), 0);
    ASSERT_TRUE(Graph().UserSelectCurves({2}));
    auto info = std::make_shared<workbench::CurveInfoImpl>();
    auto curves = std::make_shared<workbench::CurveInfoImpl>();
    // Both collections go in empty and are filled by the call, under the same keys.
    module_->GetSelectedCurves(info, curves);

    ASSERT_EQ(info->Count(), 1);
    // The key is the curve's number as text, here the second curve, not a count of the selected
    // ones.
    EXPECT_EQ(info->Key(1), "2");
    ASSERT_EQ(curves->Count(), 1);
    EXPECT_EQ(curves->Key(1), "2");
    auto record = Query<CorrectionData>(curves->Item(1));
    ASSERT_TRUE(record);
    // Data name and sample name together, as in the curve names when results are kept.
    EXPECT_EQ(record->ID(), "Run7.DNA");
    EXPECT_EQ(record->XDesc()->ID(), "Temp");
    EXPECT_EQ(record->XDesc()->Unit(), "°C");
    EXPECT_EQ(record->XValues()->Values(), Range(25, 1, 26));
    EXPECT_EQ(record->YValues()->Values(), Range(201, 1, 26));
}

TEST_F(TempScanResults, NothingIsReportedWithoutData) {
    auto info = std::make_shared<workbench::CurveInfoImpl>();
    auto curves = std::make_shared<workbench::CurveInfoImpl>();
    // No data was loaded before this call, so it must return normally and add nothing.
    module_->GetSelectedCurves(info, curves);
    EXPECT_EQ(info->Count(), 0);
    EXPECT_EQ(curves->Count(), 0);
}

}  // namespace
}  // namespace zuno::tempscan::testing
