#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    // Nothing here registers a library, but a stray registration must not reach the user's own
    // registry file.
    if (!std::getenv("ZUNO_REGISTRY")) {
        const std::string path =
            (std::filesystem::temp_directory_path() / "zuno-benchmarks.registry").string();
        setenv("ZUNO_REGISTRY", path.c_str(), 0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
