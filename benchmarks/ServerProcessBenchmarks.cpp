// One poll of a started command's state, the call the proxy makes every 0.1 s while a command
// runs: over the socket to the server process, beside the same call on the in-process
// simulator, reported as their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "benchmarks/ServerProcessOnHost.h"
#include "host/ProgIds.h"
#include "host/Server.h"
#include "workbench/refhost/WorkbenchHost.h"
#include "workbench/simulator/SimulatedServer.h"

namespace zuno::benchmarks {
namespace {

// Seconds per PollCommand of `server`, over `n` calls.
double PerPoll(Server& server, int n) {
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(server.PollCommand(answer));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}

void BM_Server_PollRoundTrip(benchmark::State& state) {
    workbench::WorkbenchHost host([](const std::string&) {});
    workbench::SimulatedServer local(host.Instrument());
    ServerProcessOnHost process(host.Services());
    auto remote = New<Server>(ProgIds::kServer);
    const double inProcess = PerPoll(local, 100000);
    std::string answer;
    for (auto _ : state) benchmark::DoNotOptimize(remote->PollCommand(answer));
    const double overSocket = PerPoll(*remote, 2000);
    state.counters["in_process_us"] = inProcess * 1e6;
    state.counters["socket_us"] = overSocket * 1e6;
    state.counters["ratio"] = overSocket / inProcess;
}

BENCHMARK(BM_Server_PollRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zuno::benchmarks
