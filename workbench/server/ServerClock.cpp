#include "workbench/server/ServerClock.h"

#include "platform/WireProtocol.h"

namespace zuno::workbench {

void ServerClock::Follow(int64_t& last, int64_t tick) {
    if (tick < 0) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started_);
        clock_.AdvanceTo(elapsed.count() / 10);
        return;
    }
    if (last < 0) {
        clock_.AdvanceTo(tick);
    } else if (tick > last) {
        clock_.Advance(tick - last);
    }
    last = tick;
}

}  // namespace zuno::workbench
