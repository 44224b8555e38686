// What the instrument server reads from a client: the greeting, the frames requests arrive in,
// each request and its arguments (buffer states included), dispatched to a client of the
// simulated instrument. The input is one frame stream.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzInput.h"
#include "fuzz/WireFrames.h"
#include "host/ProgIds.h"
#include "host/wire/ServerStub.h"
#include "platform/wire/WireProtocol.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/services/VirtualClock.h"
#include "workbench/simulator/SimulatedInstrument.h"
#include "workbench/simulator/SimulatedServer.h"

namespace zuno::fuzz {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (workbench::RegisterHostObjectClasses(), true);
    (void)registered;
    workbench::VirtualClock clock;
    workbench::SimulatedInstrument instrument(clock);
    auto server = std::make_shared<workbench::SimulatedServer>(instrument);
    ServerStub stub(server, [] { return New<DataBuffer>(ProgIds::kDataBuffer); });

    EachFrame(
        Text(data, size), [](const std::string& body) { (void)WireProtocol::DecodeHello(body); },
        [&](const std::string& body) {
            const WireRequest request = WireProtocol::DecodeRequest(body);
            // The server follows a client's clock only forwards; within reason here.
            if (request.tick > clock.Now() && request.tick < clock.Now() + 360000)
                clock.AdvanceTo(request.tick);
            (void)WireProtocol::Encode(stub.Dispatch(request));
        });
    return 0;
}

}  // namespace zuno::fuzz
