// The workbench's method files on the largest realistic method: loading must stay linear in
// the number of display values (each found by key as it is read).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "workbench/objects/HostMethodImpl.h"
#include "workbench/storage/MethodFile.h"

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

}  // namespace
}  // namespace zuno::benchmarks
