#include "workbench/server/ServerClock.h"

#include "platform/WireProtocol.h"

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
    if (offset < 0) offset = clock_.Now() > tick ? clock_.Now() - tick : 0;
    if (tick + offset > clock_.Now()) clock_.AdvanceTo(tick + offset);
}

}  // namespace zuno::workbench
