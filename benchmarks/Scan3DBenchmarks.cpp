// The 3D scan module's host calls on the largest realistic data, each beside its floor: the
// cost of only moving the same numbers into the same headless table and graph.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/ModuleOnHost.h"
#include "benchmarks/ServerProcessOnHost.h"
#include "host/DataVector.h"
#include "host/ProgIds.h"
#include "scan3d/UCScan3D.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/HostMethodImpl.h"

namespace zuno::benchmarks {
namespace {

using scan3d::UCScan3D;
using workbench::AcqDataImpl;
using workbench::DataVectorImpl;

class Scan3DPage : public ModuleOnHost<UCScan3D> {
  public:
    // 190-1100 nm at 1 nm (911 wavelengths) and one time region of `scans` points, 1 min apart.
    explicit Scan3DPage(int32_t scans, double step = 1) {
        Edit("QVEWLHigh", 1100.0);
        Edit("QVEWLLow", 190.0);
        Edit("QVEWLStep", step);
        Edit("QVEWLSpeed", 2880.0);
        Edit("QVETimeUnit", "min");
        workbench::QVSpreadControl& regions = Get<workbench::QVSpreadControl>("QVSScan");
        regions.SetRowCount(1);
        regions.SetCell(1, 1, Variant(0.0));
        regions.SetCell(2, 1, Variant(static_cast<double>(scans - 1)));
        regions.SetCell(3, 1, Variant(1.0));
        M().ClearAcqData();
    }

    std::shared_ptr<workbench::HostMethodImpl> Method() {
        auto method = std::make_shared<workbench::HostMethodImpl>();
        Check(M().UpdateMethod(method), "UpdateMethod");
        return method;
    }

    // A measured sample: every point of every scan stored as the run stores it.
    std::shared_ptr<AcqDataImpl> Measured(int32_t scans) {
        auto method = Method();
        auto data = std::make_shared<AcqDataImpl>();
        data->SetDataName("D1");
        data->InitFromMethod(*method);
        if (data->DimLength(1) != 911 || data->DimLength(2) != scans)
            throw std::runtime_error("the method's grid is not 911 x scans");
        data->AddResult(3, 1, "S1");
        DataVectorImpl value({0.0});
        for (int32_t k = 1; k <= scans; ++k)
            for (int32_t p = 1; p <= data->DimLength(1); ++p) {
                value.SetItem(1, 0.25 + 0.001 * p + 0.01 * k);
                data->StorePoint(1, p, k, 3, value, 0);
            }
        return data;
    }
};

void BM_Scan3D_LoadAcqData(benchmark::State& state) {
    const auto scans = static_cast<int32_t>(state.range(0));
    Scan3DPage page(scans);
    auto data = page.Measured(scans);
    for (auto _ : state) page.Check(page.M().LoadAcqData(data), "LoadAcqData");
    if (page.Table().ColCount() != scans + 1 || page.Graph().CurveCount() != scans)
        state.SkipWithError("LoadAcqData did not show every scan");
    state.SetComplexityN(scans);
}

// The same numbers, already at hand, into the same table and graph: rows, the wavelength
// column, one column and one curve per scan.
void BM_Scan3D_LoadAcqData_Floor(benchmark::State& state) {
    const auto scans = static_cast<int32_t>(state.range(0));
    Scan3DPage page(scans);
    auto data = page.Measured(scans);
    page.Check(page.M().LoadAcqData(data), "LoadAcqData");
    workbench::QVSpreadControl& table = page.Table();
    workbench::QVGraphControl& graph = page.Graph();
    std::vector<FieldDescPtr> columns;
    std::vector<std::string> names;
    for (int32_t k = 1; k <= scans; ++k) {
        columns.push_back(table.ColDesc(k + 1));
        names.push_back(graph.CurveName(k));
    }
    auto x = New<DataVector>(ProgIds::kDataVector);
    auto set = New<CurveSet>(ProgIds::kCurveSet);
    data->ResultData(3, 1, 1, *x, *set);
    const int32_t rows = data->DimLength(1);

    for (auto _ : state) {
        graph.SetRedraw(false);
        graph.ClearCurves();
        table.SetRowCount(0);
        table.SetColCount(1);
        table.SetRowCount(rows);
        for (int32_t r = 1; r <= rows; ++r) table.SetCell(1, r, Variant(x->Item(r)));
        for (int32_t k = 1; k <= scans; ++k) {
            const DataVector& y = *set->Vector(k);
            graph.SetCurveData(graph.AddCurve(names[static_cast<size_t>(k - 1)]), *x, y);
            const int32_t c = table.AddColumn(columns[static_cast<size_t>(k - 1)], 1300);
            for (int32_t r = 1; r <= rows; ++r) table.SetCell(c, r, Variant(y.Item(r)));
        }
        graph.SetRedraw(true);
    }
    state.SetComplexityN(scans);
}

void BM_Scan3D_ClearAcqData(benchmark::State& state) {
    const auto scans = static_cast<int32_t>(state.range(0));
    Scan3DPage page(scans);
    for (auto _ : state) page.M().ClearAcqData();
    if (page.Table().ColCount() != scans + 1 || page.Table().RowCount() != 911)
        state.SkipWithError("ClearAcqData did not lay out every scan column");
    state.SetComplexityN(scans);
}

// The empty table of the same setup: the wavelength rows and one captioned column per scan.
void BM_Scan3D_ClearAcqData_Floor(benchmark::State& state) {
    const auto scans = static_cast<int32_t>(state.range(0));
    Scan3DPage page(scans);
    workbench::QVSpreadControl& table = page.Table();
    workbench::QVGraphControl& graph = page.Graph();
    std::vector<FieldDescPtr> columns;
    for (int32_t k = 1; k <= scans; ++k) columns.push_back(table.ColDesc(k + 1));
    std::vector<double> wavelengths;
    for (int32_t r = 1; r <= table.RowCount(); ++r)
        wavelengths.push_back(table.Cell(1, r).AsDouble());
    const auto rows = static_cast<int32_t>(wavelengths.size());

    for (auto _ : state) {
        table.SetRowCount(0);
        table.SetColCount(1);
        table.SetRowCount(rows);
        for (int32_t r = 1; r <= rows; ++r)
            table.SetCell(1, r, Variant(wavelengths[static_cast<size_t>(r - 1)]));
        for (const FieldDescPtr& column : columns) table.AddColumn(column, 1300);
        graph.ClearCurves();
        graph.SetAxisMin(1, 190);
        graph.SetAxisMax(1, 1100);
    }
    state.SetComplexityN(scans);
}

// A whole series on the simulated instrument in virtual time: InitMeasurement, the background
// when one is due, the sample, ExitMeasurement.
void BM_Scan3D_WholeRun(benchmark::State& state) {
    const auto scans = static_cast<int32_t>(state.range(0));
    Scan3DPage page(scans);
    auto method = page.Method();
    page.TimeWholeRun(state, method);
}

// The same series over the instrument server process, its clock following the host's; the
// in-process run is timed once beside it for the ratio.
void BM_Scan3D_WholeRun_ServerProcess(benchmark::State& state) {
    const auto scans = static_cast<int32_t>(state.range(0));
    Scan3DPage page(scans);
    auto method = page.Method();
    page.RunOnce(method);  // warm, as the iterations of the in-process benchmark are
    const double inProcess = page.RunOnce(method).real;
    ServerProcessOnHost process(page.Host().Services());
    page.Check(page.M().SetInstrument(1, page.Host().InstrumentInfo()), "SetInstrument");
    const double overServer = page.TimeWholeRun(state, method);
    state.counters["in_process_ms"] = inProcess * 1e3;
    state.counters["ratio"] = overServer / inProcess;
}

BENCHMARK(BM_Scan3D_LoadAcqData)
    ->ArgsProduct({{25, 50, 100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Scan3D_LoadAcqData_Floor)
    ->ArgsProduct({{25, 50, 100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Scan3D_ClearAcqData)
    ->ArgsProduct({{125, 250, 500, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Scan3D_ClearAcqData_Floor)
    ->ArgsProduct({{125, 250, 500, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Scan3D_WholeRun)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan3D_WholeRun_ServerProcess)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zuno::benchmarks
