#pragma once

#include <string>

#include "platform/Error.h"
#include "platform/wire/WireProtocol.h"

namespace zuno::fuzz {

// Splits the input into frames as a reader of the wire does and hands the first (the
// handshake) to `first`, every later one to `rest`. Malformed input raises a run-time error,
// which ends the connection: the expected outcome, so it ends the input quietly.
template <class First, class Rest>
void EachFrame(const std::string& input, First first, Rest rest) {
    FrameAssembler frames;
    frames.Feed(input);
    std::string body;
    try {
        bool greeted = false;
        while (frames.Next(body)) {
            if (!greeted) {
                first(body);
                greeted = true;
            } else {
                rest(body);
            }
        }
    } catch (const RuntimeError&) {
    }
}

}  // namespace zuno::fuzz
