#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/FieldDesc.h"
#include "host/MessageRegistry.h"
#include "platform/Variant.h"

namespace zuno {

// The host's environment: its clock, its responsive waits, its stop request, its status line
// and its field factory. All calls on the user-interface thread.
class ZUNO_API HostEnv : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"HostEnv.1"};
    ~HostEnv() override;

    // Hundredths of a second; a 32-bit counter that wraps, so compare ticks by difference.
    virtual int32_t TickCount() const = 0;
    // Waits while the host stays responsive; the host may set its stop request or the user's
    // abort meanwhile. WaitUntil returns at once for a target already passed.
    virtual void WaitUntil(int32_t tick) = 0;
    virtual void Pause(double seconds) = 0;

    virtual bool StopRequested() const = 0;
    virtual void ResetStopRequest() = 0;
    virtual MessageRef StopReason() const = 0;

    virtual void ShowStatus(const std::string& text) = 0;  // "" clears the status line
    virtual void ShowError(const std::string& text) = 0;

    // A new descriptor: key, value type, caption, unit, control kind, number format, two texts
    // of the host's own, and three flags.
    virtual FieldDescPtr NewField(const std::string& key, ValueType type,
                                  const std::string& caption, const std::string& unit,
                                  int32_t kind, const std::string& format,
                                  const std::string& text1, const std::string& text2,
                                  int32_t flag1, int32_t flag2, int32_t flag3) = 0;
    // The descriptor of curve values of a result definition (second may be empty).
    virtual FieldDescPtr NewCurveDesc(const ResultDefPtr& def, const FieldDescPtr& second) = 0;
};

using HostEnvPtr = std::shared_ptr<HostEnv>;

}  // namespace zuno
