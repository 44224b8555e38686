/*
 * Checks the graph control: its curves and their data, the selection, the count of redraws, the
 * axis settings and the menu. Curves are made with AddCurve, which returns the number that
 * SetCurveData and the readers then take. The axes supply the captions, units and number formats
 * of the copied text. Menu commands and user requests end in the same handlers, which the tests
 * count.
 */
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "host/ProgIds.h"
#include "platform/Services.h"
#include "tests/workbench/controls/ControlsFixture.h"
#include "workbench/controls/QVGraphControl.h"

namespace zuno::workbench {
namespace {

// Creates the vector by its ProgId, so the class must be registered before a test calls this.
DataVectorPtr Vec(std::vector<double> values) {
    DataVectorPtr v = New<DataVector>(ProgIds::kDataVector);
    v->Assign(std::move(values));
    return v;
}

using GraphTest = ControlsTest;

TEST_F(GraphTest, CurvesAreNumberedFromOneAndPairToTheShorterVector) {
    QVGraphControl graph;
    EXPECT_EQ(graph.AddCurve("Sample 1"), 1);
    EXPECT_EQ(graph.AddCurve("Sample 2"), 2);
    // Three X values meet two Y values: the surplus 420 is dropped and the curve has two points.
    graph.SetCurveData(2, *Vec({400, 410, 420}), *Vec({0.5, 0.6}));
    EXPECT_EQ(graph.CurveAt(2).XValues(), (std::vector<double>{400, 410}));
    EXPECT_EQ(graph.CurveAt(2).YValues(), (std::vector<double>{0.5, 0.6}));
    EXPECT_EQ(graph.CurveName(2), "Sample 2");

    EXPECT_EQ(ErrorOf([&] { graph.SetCurveData(3, *Vec({1}), *Vec({1})); }),
              ErrorNumbers::kSubscriptOutOfRange);
    // Numbers start at 1, so 0 is refused like the missing curve 3.
    EXPECT_EQ(ErrorOf([&] { graph.CurveName(0); }), ErrorNumbers::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { graph.SetAxisMin(3, 0); }), ErrorNumbers::kSubscriptOutOfRange);

    // The selection holds curve numbers, so its first entry is 2. Clearing the curves must clear
    // it too, or it would name curves that are gone.
    EXPECT_TRUE(graph.UserSelectCurves({2}));
    EXPECT_EQ(graph.SelectedCurveCount(), 1);
    EXPECT_EQ(graph.SelectedCurve(1), 2);
    graph.ClearCurves();
    EXPECT_EQ(graph.CurveCount(), 0);
    EXPECT_EQ(graph.SelectedCurveCount(), 0);
}

// A scan being measured is handed over again at every read; whatever changed between two
// updates shows, to the bit, however much of the curve stayed the same.
TEST_F(GraphTest, CurveDataHandedAgainShowsExactlyTheNewValues) {
    QVGraphControl graph;
    const int32_t c = graph.AddCurve("Scan");
    const std::vector<double> x{400, 401, 402, 403, 404};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> updates{
        {0.5, 0.25},                    // first values
        {0.5, 0.25, 0.125, 1},          // more of the scan
        {0.5, 0.75, 0.125, 1, 2},       // a value before the end changed
        {0.5, 0.75, -0.0, 1e-17, nan},  // -0, a value no decimal holds, NaN
        {0.5, 0.75, 0.0, 1e-17, 3},     // -0 back to 0, NaN replaced
        {0.5},                          // shorter again
    };
    // The updates go to one curve in turn, so each of them meets what the one before left behind.
    // X keeps its five values, and the shorter Y sets the length.
    for (const std::vector<double>& y : updates) {
        graph.SetCurveData(c, *Vec(x), *Vec(y));
        const std::vector<double> shown = graph.CurveAt(c).YValues();
        // Stops on a wrong count, as the loop below indexes shown up to the size of y.
        ASSERT_EQ(shown.size(), y.size());
        // Compares bits, because NaN does not equal itself and -0 equals 0: with == the NaN would
        // fail and a lost sign would go unnoticed.
        for (size_t i = 0; i < y.size(); ++i)
            EXPECT_EQ(std::bit_cast<uint64_t>(shown[i]), std::bit_cast<uint64_t>(y[i]))
                << "update of " << y.size() << " values, value " << i;
    }
}

TEST_F(GraphTest, CurvesDrawnWithRedrawOffCostOneRedraw) {
    QVGraphControl graph;
    graph.SetAxisMax(1, 700);
    EXPECT_EQ(graph.RedrawCount(), 1);

    // Three curves, their data and a caption make seven changes. The count stays at 1 through all
    // of them and goes up by one when redraw is switched on again.
    graph.SetRedraw(false);
    for (int i = 1; i <= 3; ++i) {
        int32_t c = graph.AddCurve("c" + std::to_string(i));
        graph.SetCurveData(c, *Vec({1, 2}), *Vec({3, 4}));
    }
    graph.SetAxisCaption(2, "Abs");
    EXPECT_EQ(graph.RedrawCount(), 1);
    graph.SetRedraw(true);
    EXPECT_EQ(graph.RedrawCount(), 2);
    graph.SetRedraw(true);
    EXPECT_EQ(graph.RedrawCount(), 2) << "already on: nothing to draw";
}

TEST_F(GraphTest, FormatAndClipboardUseTheAxes) {
    QVGraphControl graph;
    // The digit at the end of the name picks the axis.
    graph.InvokeByName("axiscaption1", CallKind::PropertyPut, {Variant("Wl")});
    graph.InvokeByName("AxisUnit1", CallKind::PropertyPut, {Variant("nm")});
    graph.InvokeByName("axisformat2", CallKind::PropertyPut, {Variant("0.00")});
    graph.InvokeByName("axismin1", CallKind::PropertyPut, {Variant("400")});
    EXPECT_EQ(graph.AxisMin(1), 400);
    // The new minimum of 400 leaves the maximum at 100: the two limits are not checked against
    // each other.
    EXPECT_EQ(graph.Format()->Describe(),
              "axis1 caption=\"Wl\" unit=\"nm\" format=\"\" min=400 max=100 automax=0 grid=0; "
              "axis2 caption=\"\" unit=\"\" format=\"0.00\" min=0 max=100 automax=0 grid=0");

    int32_t c = graph.AddCurve("S1");
    graph.SetCurveData(c, *Vec({400, 500}), *Vec({0.125, 1}));
    graph.CopyToClipboard();
    // Axis 1 has no format, so 400 stays plain; "0.00" on axis 2 makes 0.13 of 0.125, the half
    // going up. Axis 2 has neither caption nor unit, so its heading is empty, but the tab before
    // it stays.
    EXPECT_EQ(PlatformServices::GetClipboard().Text(), "S1\nWl [nm]\t\n400\t0.13\n500\t1.00\n");
}

TEST_F(GraphTest, MenuCommandsRaiseTheirRequests) {
    QVGraphControl graph;
    int table = 0, print = 0, copy = 0;
    graph.SetOnShowTableRequest([&] { ++table; });
    graph.SetOnPrintRequest([&] { ++print; });
    graph.SetOnCopyRequest([&] { ++copy; });
    // "Zoom" has no handler among the three: it moves no counter but is still recorded as the last
    // command.
    for (std::string command : {"Table", "print", "Copy", "Zoom"}) graph.HandleMenu(command);
    EXPECT_EQ(table, 1);
    EXPECT_EQ(print, 1);
    EXPECT_EQ(copy, 1);
    EXPECT_EQ(graph.LastMenuCommand(), "Zoom");
    EXPECT_TRUE(graph.UserRequestTable());
    EXPECT_EQ(table, 2);
}

}  // namespace
}  // namespace zuno::workbench
