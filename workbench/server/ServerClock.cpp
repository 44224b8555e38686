#include "workbench/server/ServerClock.h"

#include <limits>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/wire/WireProtocol.h"

namespace zuno::workbench {

void ServerClock::Follow(int64_t& offset, int64_t tick) {
    if (tick < 0) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started_);
        clock_.AdvanceTo(elapsed.count() / 10);
        return;
    }
    // How far the server is ahead of this connection's client, fixed at its first request. Each
    // connection only brings the clock up to its own client's time on the server, never adds
    // to it: the several connections of one host (its modules' objects, its monitor) move the
    // clock once between them, not once each.
    const int64_t now = clock_.Now();
    const int64_t lead = offset >= 0 ? offset : (now > tick ? now - tick : 0);
    // The clock is shared: a tick that would carry it further than the bound in one step (or
    // past the end of its range) is refused and moves nothing, so it cannot stop anybody's time.
    if (tick > std::numeric_limits<int64_t>::max() - lead || tick + lead - now > kMaxStep)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "Invalid procedure call: the client's clock tick " + std::to_string(tick) +
                  " would move the server's clock from " + std::to_string(now) +
                  " by more than the bound of " + std::to_string(kMaxStep) + " ticks");
    offset = lead;
    if (tick + lead > now) clock_.AdvanceTo(tick + lead);
}

}  // namespace zuno::workbench
