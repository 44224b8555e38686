#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "host/HostEnv.h"
#include "workbench/services/VirtualClock.h"

namespace zuno::workbench {

// The host's environment over the virtual clock: waits advance simulated time, the status line
// and errors go to observers (the terminal, traces), and the stop request is set by the host.
class HostEnvImpl : public Implements<HostEnv> {
  public:
    using TextObserver = std::function<void(const std::string&)>;

    // Registers the default stop reason "Stopped by user" (section "Host") with messages.
    HostEnvImpl(VirtualClock& clock, MessageRegistry& messages);

    // Low 32 bits of start offset + clock time: it wraps as a 32-bit counter does.
    int32_t TickCount() const override;
    void WaitUntil(int32_t tick) override;
    void Pause(double seconds) override;

    bool StopRequested() const override { return stopRequested_; }
    void ResetStopRequest() override;
    MessageRef StopReason() const override { return stopRequested_ ? stopReason_ : 0; }

    void ShowStatus(const std::string& text) override;
    void ShowError(const std::string& text) override;

    FieldDescPtr NewField(const std::string& key, ValueType type, const std::string& caption,
                          const std::string& unit, int32_t kind, const std::string& format,
                          const std::string& text1, const std::string& text2, int32_t flag1,
                          int32_t flag2, int32_t flag3) override;
    FieldDescPtr NewCurveDesc(const ResultDefPtr& def, const FieldDescPtr& second) override;

    // Makes TickCount read `tick` now (a test starts just before the counter wraps).
    void SetStartTick(uint32_t tick);
    // The stop request; reason 0 stands for the default reason.
    void RequestStop(MessageRef reason = 0);
    MessageRef DefaultStopReason() const { return defaultStopReason_; }

    const std::string& Status() const { return status_; }
    const std::string& LastError() const { return lastError_; }
    // Observers are told every status text and error; the id removes one again.
    int AddStatusObserver(TextObserver observer);
    int AddErrorObserver(TextObserver observer);
    void RemoveObserver(int id);

    VirtualClock& Clock() { return clock_; }

  private:
    VirtualClock& clock_;
    int64_t startOffset_ = 0;
    bool stopRequested_ = false;
    MessageRef stopReason_ = 0;
    MessageRef defaultStopReason_ = 0;
    std::string status_;
    std::string lastError_;
    int nextObserverId_ = 1;
    std::map<int, TextObserver> statusObservers_;
    std::map<int, TextObserver> errorObservers_;
};

}  // namespace zuno::workbench
