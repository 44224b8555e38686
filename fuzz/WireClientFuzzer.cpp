// What a client reads from a local server: the welcome, the frames a reply arrives in, a reply
// and the buffer journal it carries, replayed on a buffer. The input is one frame stream.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzInput.h"
#include "fuzz/WireFrames.h"
#include "host/wire/DataBufferWire.h"
#include "platform/wire/WireProtocol.h"
#include "workbench/objects/DataBufferImpl.h"

namespace zuno::fuzz {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EachFrame(
        Text(data, size), [](const std::string& body) { (void)WireProtocol::DecodeWelcome(body); },
        [](const std::string& body) {
            const WireReply reply = WireProtocol::DecodeReply(body);
            workbench::DataBufferImpl buffer;
            buffer.WriteText("entry");
            buffer.WriteLong(7);
            WireReader in(reply.results);
            DataBufferWire::ApplyJournal(in, buffer);
            if (!in.AtEnd()) (void)in.GetText();
        });
    return 0;
}

}  // namespace zuno::fuzz
