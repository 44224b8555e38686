/*
 * Checks the store for measured data, a grid of points and scans for each result. A method object
 * gives the dimensions, InitFromMethod takes them over, and StorePoint then fills single cells
 * while ResultData reads them back as one curve per scan. Results are grouped by type and numbered
 * from 1 within it, and cells not yet stored read as missing. The last test covers the correction
 * records, which are kept apart from the results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "ErrorMatchers.h"
#include "host/MissingValues.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/CurveSetImpl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"

using namespace zuno;
using namespace zuno::workbench;

namespace {

// 3 wavelengths (400, 410, 420) x 2 scans (0 s, 60 s).
class AcqDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HostMethodImpl method;
        method.SetDimCount(2);
        method.SetDimDescCount(1, 1);
        method.SetDimDesc(1, 1, FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm"));
        method.SetDimLength(1, 3);
        // The values are 390 + 10 * k, so k = 1 to 3 gives 400, 410 and 420.
        for (int32_t k = 1; k <= 3; ++k) method.SetDimValue(1, 1, k, 390.0 + 10.0 * k);
        method.SetDimDescCount(2, 1);
        method.SetDimLength(2, 2);
        // Only the second scan gets a time; the first keeps the value it starts with.
        method.SetDimValue(2, 1, 2, 60.0);
        data.SetDataName("Run7");
        // Comes last, when the dimensions are complete. The method ends with this function, so the
        // data cannot go on referring to it.
        data.InitFromMethod(method);
    }

    // StorePoint takes a vector, so the single value is wrapped in one. The type is 3 unless a
    // test passes another.
    void Store(int32_t sample, int32_t point, int32_t scan, double value, ResType type = 3) {
        DataVectorImpl one({value});
        data.StorePoint(sample, point, scan, type, one, 0);
    }

    AcqDataImpl data;
};

}  // namespace

TEST_F(AcqDataTest, ResultDataGivesOneCurvePerScanOverTheWavelengths) {
    EXPECT_EQ(data.AddResult(3, 1, "Buffer"), 1);
    // Two of the six cells are filled, one in each scan. The other four must read
    // Missing::kNumber, so that a gap is not taken for a measured 0.
    Store(1, 1, 1, 0.5);
    Store(1, 3, 2, 0.7);
    data.SetMeasured(3, 1, true);

    DataVectorImpl x;
    CurveSetImpl curves;
    data.ResultData(3, 1, 1, x, curves);
    EXPECT_EQ(x.Values(), (std::vector<double>{400.0, 410.0, 420.0}));
    ASSERT_EQ(curves.Count(), 2);
    EXPECT_EQ(curves.Vector(1)->Values(),
              (std::vector<double>{0.5, Missing::kNumber, Missing::kNumber}));
    EXPECT_EQ(curves.Vector(2)->Values(),
              (std::vector<double>{Missing::kNumber, Missing::kNumber, 0.7}));

    DataVectorImpl px, py;
    data.ResultProfile(3, 1, 1, px, py);
    EXPECT_EQ(py.Values(), curves.Vector(1)->Values());
    EXPECT_TRUE(data.Measured(3, 1));
    // The mark is kept by type and number: setting it for (3, 1) leaves (1, 1) unmeasured.
    EXPECT_FALSE(data.Measured(1, 1));
    EXPECT_EQ(data.DimValue(2, 1, 2), 60.0);
}

TEST_F(AcqDataTest, AResultWithoutValuesReadsMissingEverywhereUntilOneIsStored) {
    data.AddResult(3, 1, "Buffer");
    data.AddResult(3, 2, "Later");
    // Goes to the first result; the second stays without storage, and its readers must cope with
    // that.
    Store(1, 2, 2, 0.25);
    const auto& later = data.Results()[1];
    EXPECT_TRUE(later.values.empty()) << "no room held for a sample still to come";
    EXPECT_EQ(later.At(3, 2), Missing::kNumber);
    // A missing time is NaN and needs isnan, while a missing value is an ordinary number that can
    // be compared.
    EXPECT_TRUE(std::isnan(later.TimeAt(3, 2)));
    DataVectorImpl x;
    CurveSetImpl curves;
    data.ResultData(3, 2, 1, x, curves);
    ASSERT_EQ(curves.Count(), 2);
    EXPECT_EQ(curves.Vector(2)->Values(), std::vector<double>(3, Missing::kNumber));

    // Removes the element that later refers to, so that reference must not be used from here on;
    // stored takes its place.
    EXPECT_TRUE(data.RemoveLastEmptyResult(3, 2));
    data.AddResult(3, 2, "Later");
    // The time arrives before any value. Making room for the first value, at point 3, must keep
    // the 12.5 at point 1, whose own value still reads missing.
    data.SetPointTime(3, 2, 1, 1, 12.5);
    Store(2, 3, 1, 0.5);
    const auto& stored = data.Results()[1];
    EXPECT_EQ(stored.At(3, 1), 0.5);
    EXPECT_EQ(stored.At(1, 1), Missing::kNumber);
    EXPECT_EQ(stored.TimeAt(1, 1), 12.5);
    EXPECT_EQ(data.Results()[0].At(2, 2), 0.25);
}

TEST_F(AcqDataTest, StoreOutsideTheGridRaises9AndWritesNothing) {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> stored;
    // Records each value that is stored, so an empty list after the refused calls shows that
    // nothing was written.
    data.SetStoreObserver([&](ResType, int32_t sample, int32_t point, int32_t scan, double) {
        stored.emplace_back(sample, point, scan);
    });
    // Each call is wrong in one place: point 4 of 3, point 0, scan 3 of 2, sample 0, and last a
    // vector without values. The error text has to name the part at fault.
    ExpectRaises(
        9, [&] { Store(1, 4, 1, 1.0); }, "position 4 of the points");
    ExpectRaises(
        9, [&] { Store(1, 0, 1, 1.0); }, "points");
    ExpectRaises(
        9, [&] { Store(1, 1, 3, 1.0); }, "position 3 of the scans");
    ExpectRaises(
        9, [&] { Store(0, 1, 1, 1.0); }, "sample number 0");
    DataVectorImpl none;
    ExpectRaises(
        9, [&] { data.StorePoint(1, 1, 1, 3, none, 0); }, "data vector");
    EXPECT_EQ(data.ResultCount(3), 0);  // no result was created by a bad store
    EXPECT_TRUE(stored.empty());

    // The first good store is for sample 2, type 1. The observer hears of it once, and the new
    // result is number 1 of its type although it is named after sample 2.
    Store(2, 2, 2, 0.25, 1);
    EXPECT_EQ(stored, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{2, 2, 2}}));
    ASSERT_EQ(data.ResultCount(1), 1);
    EXPECT_EQ(data.ResultName(1, 1), "Sample 2");  // made on demand
}

TEST_F(AcqDataTest, ResultsOfOneTypeKeepTheirOrderAndInfo) {
    // Results keep the order in which they were added, not that of their samples, and the result
    // of type 3 in between does not count for type 1.
    data.AddResult(1, 2, "Std B");
    data.AddResult(3, 1, "Sample A");
    data.AddResult(1, 1, "Std A");
    ASSERT_EQ(data.ResultCount(1), 2);
    EXPECT_EQ(data.ResultName(1, 1), "Std B");
    EXPECT_EQ(data.ResultName(1, 2), "Std A");
    ExpectRaises(
        9, [&] { data.ResultName(1, 3); }, "results of type 1");

    PropertyListImpl info;
    // The 2 counts within the type and so means Std A, whose sample number is 1.
    data.ResultInfo(1, 2, info);
    EXPECT_EQ(info.Value("SampleName"), Variant("Std A"));
    EXPECT_EQ(info.Value("SampleNo"), Variant(int32_t{1}));
    EXPECT_EQ(info.Value("ResType"), Variant(int32_t{1}));
}

TEST_F(AcqDataTest, OneDimensionalDataHasOneCurve) {
    HostMethodImpl method;
    method.SetDimCount(1);
    method.SetDimDescCount(1, 1);
    method.SetDimLength(1, 2);
    method.SetDimValue(1, 1, 1, 25.0);
    method.SetDimValue(1, 1, 2, 26.0);
    AcqDataImpl temp;
    temp.InitFromMethod(method);
    DataVectorImpl reading({0.9});
    // StoreValue takes no scan: 0.9 goes to point 2 of the only one there is, and naming scan 2
    // below is an error.
    temp.StoreValue(1, 2, 3, reading, 0);
    ExpectRaises(
        9, [&] { temp.StorePoint(1, 1, 2, 3, reading, 0); }, "scans");

    DataVectorImpl x;
    CurveSetImpl curves;
    temp.ResultData(3, 1, 1, x, curves);
    EXPECT_EQ(x.Values(), (std::vector<double>{25.0, 26.0}));
    ASSERT_EQ(curves.Count(), 1);
    EXPECT_EQ(curves.Vector(1)->Values(), (std::vector<double>{Missing::kNumber, 0.9}));
}

TEST_F(AcqDataTest, CorrectionRecordsSurviveGrowthAndStartWithTheMissingDate) {
    data.SetCorrectionCount(1);
    CorrectionDataPtr first = data.Correction(1);
    EXPECT_EQ(data.CorrectionTime(1), Missing::kDate);
    data.SetCorrectionTime(1, Date{45000.0});
    data.SetCorrectionCount(2);
    // Compares the pointers: growing must keep the record itself, as a caller may still hold it,
    // and not put a copy in its place.
    EXPECT_EQ(data.Correction(1), first);
    EXPECT_EQ(data.CorrectionTime(1), Date{45000.0});
    EXPECT_EQ(data.CorrectionTime(2), Missing::kDate);
    ExpectRaises(
        9, [&] { data.Correction(3); }, "correction records");
    // A negative count is a bad argument and raises 5, unlike the number out of range above, which
    // raises 9.
    ExpectRaises(5, [&] { data.SetCorrectionCount(-1); });
}
