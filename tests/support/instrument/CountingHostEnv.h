#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/HostEnv.h"

namespace zuno::fakes {

// A host environment for tests: every pause is recorded and advances its tick count at once;
// the stop request can be set after a given number of pauses, and a hook runs after each pause
// (to place the pause in a server's log or to raise the user's abort).
class CountingHostEnv : public Implements<HostEnv> {
  public:
    // Registers the stop reason ("Host", "TestStop") with messages.
    explicit CountingHostEnv(MessageRegistry& messages);

    int32_t TickCount() const override { return ticks_; }
    void WaitUntil(int32_t tick) override;
    void Pause(double seconds) override;

    bool StopRequested() const override { return stop_; }
    void ResetStopRequest() override { stop_ = false; }
    MessageRef StopReason() const override { return stop_ ? stopReason_ : 0; }

    void ShowStatus(const std::string& text) override { status_ = text; }
    void ShowError(const std::string& text) override { error_ = text; }

    FieldDescPtr NewField(const std::string& key, ValueType type, const std::string& caption,
                          const std::string& unit, int32_t kind, const std::string& format,
                          const std::string& text1, const std::string& text2, int32_t flag1,
                          int32_t flag2, int32_t flag3) override;
    FieldDescPtr NewCurveDesc(const ResultDefPtr& def, const FieldDescPtr& second) override;

    void RequestStop() { stop_ = true; }
    // The stop request is set by the n-th pause (0: never).
    void StopAfterPauses(int n) { stopAfter_ = n; }
    void OnPause(std::function<void(int pauseNo, double seconds)> hook) {
        onPause_ = std::move(hook);
    }

    const std::vector<double>& Pauses() const { return pauses_; }
    MessageRef StopReasonRef() const { return stopReason_; }
    const std::string& Status() const { return status_; }

  private:
    int32_t ticks_ = 0;
    bool stop_ = false;
    int stopAfter_ = 0;
    MessageRef stopReason_ = 0;
    std::vector<double> pauses_;
    std::function<void(int, double)> onPause_;
    std::string status_, error_;
};

}  // namespace zuno::fakes
