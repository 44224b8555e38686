// The workbench's files on the largest realistic content: loading a method must stay linear in
// the number of display values (each found by key as it is read); storing a day of 3D scans
// point by point must stay within a small factor of SQLite committing the same points once a
// scan.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/storage/DataFileFormat.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"
#include "workbench/storage/SqliteDatabase.h"

namespace zuno::benchmarks {
namespace {

using workbench::HostMethodImpl;
using workbench::MethodFile::Load;
using workbench::MethodFile::Save;

// A method with n display values, as a graph with many curves keeps one setting per curve.
std::string MethodWithDisplayValues(int64_t n) {
    HostMethodImpl method;
    method.SetModuleID("Tavorex3D");
    for (int64_t i = 0; i < n; ++i)
        method.SetDisplayValue("Curve" + std::to_string(i) + ".Color", ValueType::Long,
                               static_cast<int32_t>(i));
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zuno-bm-method-" + std::to_string(::getpid()) + ".json"))
                                 .string();
    Save(method, path);
    return path;
}

void BM_MethodFile_LoadDisplayValues(benchmark::State& state) {
    const std::string path = MethodWithDisplayValues(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Load(path));
    std::filesystem::remove(path);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MethodFile_LoadDisplayValues)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

constexpr int32_t kWavelengths = 911;  // 190 ... 1100 nm at 1 nm

std::string SeriesFile() {
    return (std::filesystem::temp_directory_path() /
            ("zuno-bm-series-" + std::to_string(::getpid()) + ".sqlite"))
        .string();
}

void RemoveSeriesFile(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path + suffix);
}

std::shared_ptr<workbench::AcqDataImpl> EmptySeries(int32_t scans) {
    HostMethodImpl method;
    method.SetDimCount(2);
    method.SetDimDescCount(1, 1);
    method.SetDimLength(1, kWavelengths);
    method.SetDimDesc(1, 1, workbench::FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm"));
    for (int32_t p = 1; p <= kWavelengths; ++p) method.SetDimValue(1, 1, p, 189.0 + p);
    method.SetDimDescCount(2, 1);
    method.SetDimLength(2, scans);
    method.SetDimDesc(2, 1,
                      workbench::FieldDescImpl::Make("Time", ValueType::Number, "Time", "min"));
    for (int32_t s = 1; s <= scans; ++s) method.SetDimValue(2, 1, s, s - 1.0);
    auto data = std::make_shared<workbench::AcqDataImpl>();
    data->InitFromMethod(method);
    data->AddResult(1, 1, "S1");
    return data;
}

// Every point of N scans stored as a module stores it, into the data with its store attached,
// and the store synced at the end.
void BM_DataStore_StoreSeries(benchmark::State& state) {
    const auto scans = static_cast<int32_t>(state.range(0));
    const std::string path = SeriesFile();
    workbench::DataVectorImpl one(std::vector<double>{0.0});
    for (auto _ : state) {
        auto data = EmptySeries(scans);
        auto store = workbench::DataStore::Create(path, data, "Tavorex3D");
        for (int32_t s = 1; s <= scans; ++s)
            for (int32_t p = 1; p <= kWavelengths; ++p) {
                one.SetItem(1, s * 0.001 + p * 1e-6);
                data->StorePoint(1, p, s, 1, one, 0);
            }
        store->Sync();
        state.PauseTiming();
        store.reset();
        RemoveSeriesFile(path);
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(scans) * kWavelengths;
}
BENCHMARK(BM_DataStore_StoreSeries)->Arg(180)->Arg(1440)->Unit(benchmark::kMillisecond);

// Its floor: the same points into a file of the same schema and settings, one transaction a
// scan, with nothing else.
void BM_DataStore_StoreSeries_Floor(benchmark::State& state) {
    const auto scans = static_cast<int32_t>(state.range(0));
    const std::string path = SeriesFile();
    for (auto _ : state) {
        {
            workbench::SqliteDatabase db(path, workbench::SqliteDatabase::Mode::Create);
            db.Exec(
                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                "PRAGMA wal_autocheckpoint=8192");
            db.Exec(workbench::DataFileFormat::Schema());
            for (int32_t s = 1; s <= scans; ++s) {
                workbench::SqliteDatabase::Transaction t(db);
                auto& insert = db.Cached("INSERT OR REPLACE INTO points VALUES(?, ?, ?, ?, ?)");
                for (int32_t p = 1; p <= kWavelengths; ++p)
                    insert.Bind(1, int64_t{1})
                        .Bind(2, p)
                        .Bind(3, s)
                        .Bind(4, s * 0.001 + p * 1e-6)
                        .Bind(5, (s - 1) * 60.0 + p * 0.03)
                        .Run();
                t.Commit();
            }
        }
        state.PauseTiming();
        RemoveSeriesFile(path);
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(scans) * kWavelengths;
}
BENCHMARK(BM_DataStore_StoreSeries_Floor)->Arg(180)->Arg(1440)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zuno::benchmarks
