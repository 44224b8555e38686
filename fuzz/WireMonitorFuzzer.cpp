// Both ends of the instrument monitor's wire: what the server reads from a monitor (each
// request and its arguments, dispatched to the server's monitor of its instrument) and what a
// monitor reads back (commands, settings). The input is one frame stream; the first frame is
// the greeting.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "fuzz/FuzzInput.h"
#include "fuzz/WireFrames.h"
#include "platform/wire/WireProtocol.h"
#include "workbench/server/MonitorStub.h"
#include "workbench/server/MonitorWire.h"
#include "workbench/server/ServedMonitor.h"
#include "workbench/services/VirtualClock.h"

namespace zuno::fuzz {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    workbench::VirtualClock clock;
    workbench::SimulatedInstrument instrument(clock);
    workbench::ServedMonitor monitor(instrument);
    workbench::MonitorStub stub(monitor);

    EachFrame(
        Text(data, size), [](const std::string& body) { (void)WireProtocol::DecodeHello(body); },
        [&](const std::string& body) {
            const WireRequest request = WireProtocol::DecodeRequest(body);
            (void)WireProtocol::Encode(stub.Dispatch(request));
            // The same bytes as a reply's results, read the way the monitor's client reads them.
            try {
                WireReader in(request.args);
                (void)std::remove_cvref_t<
                    decltype(workbench::MonitorWire::kCommandsFrom.results)>::Get(in);
            } catch (const RuntimeError&) {
            }
            try {
                WireReader in(request.args);
                (void)workbench::MonitorWire::Settings::Get(in);
            } catch (const RuntimeError&) {
            }
        });
    return 0;
}

}  // namespace zuno::fuzz
