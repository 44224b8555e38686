// Test helper: stores the points of a 911 x 200 run one by one into a data file, so a test can
// kill it mid-run.
//   zuno-store-writer [--commit-every N | --pause-after N] <data file>
// It prints "stored N" after each point. With --commit-every it commits every N points, as a
// host does before it hears of new data, and prints "committed N" after each commit; with
// --pause-after it stops storing after N points, prints "paused N" and waits to be killed.
// Point p of scan s holds s * 10000 + p + 0.25.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/Error.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/storage/DataStore.h"

using namespace zuno;
using namespace zuno::workbench;

int main(int argc, char** argv) {
    long commitEvery = 0, pauseAfter = 0;
    const bool option = argc == 4 && (std::strcmp(argv[1], "--commit-every") == 0 ||
                                      std::strcmp(argv[1], "--pause-after") == 0);
    if (argc != 2 && !option) {
        std::fprintf(stderr, "usage: %s [--commit-every N | --pause-after N] <data file>\n",
                     argv[0]);
        return 2;
    }
    if (option)
        (std::strcmp(argv[1], "--commit-every") == 0 ? commitEvery : pauseAfter) =
            std::strtol(argv[2], nullptr, 10);
    const char* path = argv[argc - 1];
    constexpr int32_t kPoints = 911;
    constexpr int32_t kScans = 200;
    try {
        HostMethodImpl method;
        method.SetDimCount(2);
        method.SetDimDescCount(1, 1);
        method.SetDimLength(1, kPoints);
        method.SetDimDesc(1, 1, FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm"));
        for (int32_t p = 1; p <= kPoints; ++p) method.SetDimValue(1, 1, p, 190.0 + p);
        method.SetDimDescCount(2, 1);
        method.SetDimLength(2, kScans);
        method.SetDimDesc(2, 1, FieldDescImpl::Make("Time", ValueType::Number, "Time", "s"));
        for (int32_t s = 1; s <= kScans; ++s) method.SetDimValue(2, 1, s, (s - 1) * 10.0);

        auto data = std::make_shared<AcqDataImpl>();
        data->SetDataName("killed run");
        data->InitFromMethod(method);
        data->AddResult(1, 1, "Sample 1");
        auto store = DataStore::Create(path, data, "Tavorex3D");
        DataVectorImpl value(std::vector<double>{0.0});
        long stored = 0;
        for (int32_t s = 1; s <= kScans; ++s) {
            for (int32_t p = 1; p <= kPoints; ++p) {
                value.SetItem(1, s * 10000.0 + p + 0.25);
                data->StorePoint(1, p, s, 1, value, 0);
                std::printf("stored %ld\n", ++stored);
                if (commitEvery > 0 && stored % commitEvery == 0 && store->Commit())
                    std::printf("committed %ld\n", stored);
                std::fflush(stdout);
                if (stored == pauseAfter) {
                    std::printf("paused %ld\n", stored);
                    std::fflush(stdout);
                    for (;;) ::pause();
                }
            }
        }
        data->SetMeasured(1, 1, true);
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "error %d: %s\n", e.Number(), e.Text().c_str());
        return 1;
    }
    return 0;
}
