// The temperature scan module's host calls on the largest realistic data, each beside its
// floor: the cost of only moving the same numbers into the same headless table and graph.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/ModuleOnHost.h"
#include "host/DataVector.h"
#include "host/ProgIds.h"
#include "tempscan/UCTempScan.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/HostMethodImpl.h"

namespace zuno::benchmarks {
namespace {

using tempscan::UCTempScan;
using workbench::AcqDataImpl;

constexpr int32_t kProgrammePoints = 2000;

class TempPage : public ModuleOnHost<UCTempScan> {
  public:
    TempPage(double start, double end, double step, double equil) {
        Edit("QVEOrdinate", "A");
        Edit("QVETempStart", start);
        Edit("QVETempEnd", end);
        Edit("QVETempStep", step);
        Edit("QVEEquilTime", equil);
    }
    // 0.0 .. 199.9 °C in steps of 0.1: 2000 points.
    TempPage() : TempPage(0.0, 199.9, 0.1, 0.0) {
        if (Table().RowCount() != kProgrammePoints)
            throw std::runtime_error("the programme does not have 2000 points");
    }

    std::shared_ptr<workbench::HostMethodImpl> Method() {
        auto method = std::make_shared<workbench::HostMethodImpl>();
        Check(M().UpdateMethod(method), "UpdateMethod");
        return method;
    }

    // `curves` measured samples over the whole programme.
    std::shared_ptr<AcqDataImpl> Measured(int32_t curves) {
        auto data = std::make_shared<AcqDataImpl>();
        data->SetDataName("Melt");
        data->InitFromMethod(*Method());
        workbench::DataVectorImpl value({0.0});
        for (int32_t j = 1; j <= curves; ++j) {
            data->AddResult(3, j, "Sample " + std::to_string(j));
            for (int32_t p = 1; p <= data->DimLength(1); ++p) {
                value.SetItem(1, 0.1 * j + 0.0005 * p);
                data->StoreValue(j, p, 3, value, 0);
            }
        }
        return data;
    }

    // The result table with `curves` sample columns over the programme, as a run leaves it.
    void FillColumns(int32_t curves) {
        workbench::QVSpreadControl& table = Table();
        for (int32_t j = 1; j <= curves; ++j) {
            auto column = New<FieldDesc>(ProgIds::kFieldDesc);
            column->CopyFrom(*M().ShownOrdinateField());
            column->SetID("AS" + std::to_string(j));
            const int32_t c = table.AddColumn(column, 1300);
            for (int32_t r = 1; r <= table.RowCount(); ++r)
                table.SetCell(c, r, Variant(0.1 * j + 0.01 * table.Cell(1, r).AsDouble()));
        }
    }
};

void BM_TempScan_LoadAcqData(benchmark::State& state) {
    const auto curves = static_cast<int32_t>(state.range(0));
    TempPage page;
    auto data = page.Measured(curves);
    for (auto _ : state) page.Check(page.M().LoadAcqData(data), "LoadAcqData");
    if (page.Table().ColCount() != curves + 1 || page.Graph().CurveCount() != curves)
        state.SkipWithError("LoadAcqData did not show every curve");
    state.SetComplexityN(curves);
}

// The same numbers, already at hand, into the same table and graph: the temperature column,
// one column and one curve per sample.
void BM_TempScan_LoadAcqData_Floor(benchmark::State& state) {
    const auto curves = static_cast<int32_t>(state.range(0));
    TempPage page;
    auto data = page.Measured(curves);
    page.Check(page.M().LoadAcqData(data), "LoadAcqData");
    workbench::QVSpreadControl& table = page.Table();
    workbench::QVGraphControl& graph = page.Graph();
    std::vector<FieldDescPtr> columns;
    std::vector<std::string> names;
    std::vector<DataVectorPtr> xs, ys;
    for (int32_t j = 1; j <= curves; ++j) {
        columns.push_back(table.ColDesc(j + 1));
        names.push_back(graph.CurveName(j));
        xs.push_back(New<DataVector>(ProgIds::kDataVector));
        ys.push_back(New<DataVector>(ProgIds::kDataVector));
        data->ResultProfile(3, j, 1, *xs.back(), *ys.back());
    }
    const int32_t rows = data->DimLength(1);

    for (auto _ : state) {
        graph.SetRedraw(false);
        graph.ClearCurves();
        table.SetColCount(1);
        table.SetRowCount(rows);
        for (int32_t r = 1; r <= rows; ++r) table.SetCell(1, r, Variant(xs[0]->Item(r)));
        for (size_t j = 0; j < columns.size(); ++j) {
            graph.SetCurveData(graph.AddCurve(names[j]), *xs[j], *ys[j]);
            const int32_t c = table.AddColumn(columns[j], 1300);
            for (int32_t r = 1; r <= rows; ++r) table.SetCell(c, r, Variant(ys[j]->Item(r)));
        }
        graph.SetRedraw(true);
    }
    state.SetComplexityN(curves);
}

// The user reverses the programme's direction: the table is re-gridded, every sample column
// interpolated at the new temperatures.
void BM_TempScan_RegridResults(benchmark::State& state) {
    const auto curves = static_cast<int32_t>(state.range(0));
    TempPage page;
    page.FillColumns(curves);
    bool down = false;
    for (auto _ : state) {
        down = !down;
        page.Edit(down ? "QVETempDown" : "QVETempUp", true);
    }
    if (page.Table().ColCount() != curves + 1 || page.Table().RowCount() != kProgrammePoints)
        state.SkipWithError("the re-gridded table lost columns or rows");
    state.SetComplexityN(curves);
}

// The user changes Step (0.1 to 0.2 and back): the table is re-gridded to 1000 and 2000 rows.
void BM_TempScan_RegridResults_Step(benchmark::State& state) {
    const auto curves = static_cast<int32_t>(state.range(0));
    TempPage page;
    page.FillColumns(curves);
    bool coarse = false;
    for (auto _ : state) {
        coarse = !coarse;
        page.Edit("QVETempStep", coarse ? 0.2 : 0.1);
    }
    state.SetComplexityN(curves);
}

// Every cell of the re-gridded table written once, the numbers already at hand.
void BM_TempScan_RegridResults_Floor(benchmark::State& state) {
    const auto curves = static_cast<int32_t>(state.range(0));
    TempPage page;
    page.FillColumns(curves);
    workbench::QVSpreadControl& table = page.Table();
    const int32_t rows = table.RowCount(), cols = table.ColCount();
    std::vector<std::vector<double>> values(static_cast<size_t>(cols));
    for (int32_t c = 1; c <= cols; ++c)
        for (int32_t r = 1; r <= rows; ++r)
            values[static_cast<size_t>(c - 1)].push_back(table.Cell(c, r).AsDouble());

    for (auto _ : state) {
        table.SetRowCount(rows);
        for (int32_t c = 1; c <= cols; ++c) {
            const std::vector<double>& column = values[static_cast<size_t>(c - 1)];
            for (int32_t r = 1; r <= rows; ++r)
                table.SetCell(c, r, Variant(column[static_cast<size_t>(r - 1)]));
        }
    }
    state.SetComplexityN(curves);
}

// The least a re-grid through the table's interface does: every cell read once (the module
// keeps no copy of what the table shows) and every cell written once.
void BM_TempScan_RegridResults_ReadWriteFloor(benchmark::State& state) {
    const auto curves = static_cast<int32_t>(state.range(0));
    TempPage page;
    page.FillColumns(curves);
    QVSpread& table = page.Table();
    const int32_t rows = table.RowCount(), cols = table.ColCount();
    std::vector<double> column(static_cast<size_t>(rows));

    for (auto _ : state) {
        table.SetRowCount(rows);
        for (int32_t c = 1; c <= cols; ++c) {
            for (int32_t r = 1; r <= rows; ++r)
                column[static_cast<size_t>(r - 1)] = table.Cell(c, r).AsDouble();
            // Reversed, as reversing the direction does.
            for (int32_t r = 1; r <= rows; ++r)
                table.SetCell(c, r, Variant(column[static_cast<size_t>(rows - r)]));
        }
    }
    state.SetComplexityN(curves);
}

// A whole programme on the simulated instrument in virtual time: InitMeasurement, the
// autozero when one is due, the sample at every point, ExitMeasurement.
void BM_TempScan_WholeRun(benchmark::State& state) {
    const auto points = static_cast<int32_t>(state.range(0));
    TempPage page(25.0, 25.0 + (points - 1), 1.0, 60.0);
    auto method = page.Method();
    if (method->DimLength(1) != points) throw std::runtime_error("the programme has other points");
    page.TimeWholeRun(state, method);
}

BENCHMARK(BM_TempScan_LoadAcqData)
    ->ArgsProduct({{25, 50, 75, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TempScan_LoadAcqData_Floor)
    ->ArgsProduct({{25, 50, 75, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TempScan_RegridResults)
    ->ArgsProduct({{25, 50, 75, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TempScan_RegridResults_Step)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TempScan_RegridResults_Floor)
    ->ArgsProduct({{25, 50, 75, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TempScan_RegridResults_ReadWriteFloor)
    ->ArgsProduct({{25, 50, 75, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TempScan_WholeRun)->Arg(71)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zuno::benchmarks
