#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace zuno::workbench {

// Simulated time in hundredths of a second. Waiting advances it at once, running every action
// scheduled up to the new time in order (scheduled stop requests, aborts, faults), so an
// hour-long programme runs in milliseconds. In real-time mode waiting sleeps for real as well.
// Single-threaded, like the host.
class VirtualClock {
  public:
    // Ticks since the clock started; never wraps (the host's 32-bit TickCount is derived).
    int64_t Now() const { return now_; }

    // Advances to `target` (nothing when it has passed), running the due actions in time order.
    // An action may schedule further actions; those due by `target` run too.
    void AdvanceTo(int64_t target);
    void Advance(int64_t ticks) { AdvanceTo(now_ + ticks); }

    // Runs `action` when the clock reaches `at` (at once on the next advance if already passed).
    void Schedule(int64_t at, std::function<void()> action);
    void ClearSchedule() { actions_.clear(); }

    void SetRealTime(bool on) { realTime_ = on; }
    bool RealTime() const { return realTime_; }
    // Called about ten times a second while a real-time wait sleeps: the host's chance to notice
    // the user (an interrupt that becomes its stop request).
    void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
    // Called at every advance, in simulated time as in real time: a run that does not wait for
    // real notices the user there.
    void SetAdvanceHook(std::function<void()> hook) { advanceHook_ = std::move(hook); }

  private:
    void SleepFor(int64_t ticks);

    int64_t now_ = 0;
    std::function<void()> idleHook_;
    std::function<void()> advanceHook_;
    bool realTime_ = false;
    std::multimap<int64_t, std::function<void()>> actions_;
};

}  // namespace zuno::workbench
