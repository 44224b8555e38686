/*
 * Moves simulated time forward, stopping at each due action to set the clock before running it. In
 * real-time mode SleepFor waits out the gaps in slices, calling the idle hook after each one.
 */
#include "workbench/services/VirtualClock.h"

#include <chrono>
#include <thread>

namespace zuno::workbench {

void VirtualClock::AdvanceTo(int64_t target) {
    if (advanceHook_) advanceHook_();
    while (true) {
        auto next = actions_.begin();
        if (next == actions_.end() || next->first > target) break;
        // Time must not run backwards: an action scheduled for 300 when the clock shows 500 runs
        // at 500.
        int64_t at = next->first > now_ ? next->first : now_;
        if (realTime_ && at > now_) SleepFor(at - now_);
        now_ = at;
        auto action = std::move(next->second);
        // Removed before it runs, since the action may itself schedule more or clear the schedule.
        actions_.erase(next);
        action();
    }
    if (target > now_) {
        if (realTime_) SleepFor(target - now_);
        now_ = target;
    }
}

void VirtualClock::SleepFor(int64_t ticks) {
    constexpr int64_t kSlice = 10;  // a tenth of a second
    while (ticks > 0) {
        const int64_t slice = ticks < kSlice ? ticks : kSlice;
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * slice));
        ticks -= slice;
        if (idleHook_) idleHook_();
    }
}

void VirtualClock::Schedule(int64_t at, std::function<void()> action) {
    actions_.emplace(at, std::move(action));
}

}  // namespace zuno::workbench
