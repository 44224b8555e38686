#include "workbench/services/VirtualClock.h"

#include <chrono>
#include <thread>

namespace zuno::workbench {

void VirtualClock::AdvanceTo(int64_t target) {
    while (true) {
        auto next = actions_.begin();
        if (next == actions_.end() || next->first > target) break;
        int64_t at = next->first > now_ ? next->first : now_;
        if (realTime_ && at > now_) std::this_thread::sleep_for(std::chrono::milliseconds(10 * (at - now_)));
        now_ = at;
        auto action = std::move(next->second);
        actions_.erase(next);
        action();
    }
    if (target > now_) {
        if (realTime_) std::this_thread::sleep_for(std::chrono::milliseconds(10 * (target - now_)));
        now_ = target;
    }
}

void VirtualClock::Schedule(int64_t at, std::function<void()> action) {
    actions_.emplace(at, std::move(action));
}

}  // namespace zuno::workbench
