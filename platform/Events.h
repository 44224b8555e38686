#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Unknown.h"
#include "platform/Variant.h"

namespace zuno {

// The host's side of an event interface: each event arrives as its dispatch identifier with the
// event's arguments.
class ZUNO_API EventSink : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"EventSink.1"};
    ~EventSink() override;
    virtual void Invoke(int32_t dispatchId, const std::vector<Variant>& args) = 0;
};

// The source side: sinks are advised and unadvised by cookie; Raise calls every advised sink in
// the order of advising. A sink that raises an error does not stop delivery to the others.
class ZUNO_API ConnectionPoint {
public:
    ConnectionPoint();
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    uint32_t Advise(std::shared_ptr<EventSink> sink);  // cookie, never 0
    bool Unadvise(uint32_t cookie);                   // false for an unknown cookie
    void Raise(int32_t dispatchId, const std::vector<Variant>& args = {});
    int SinkCount() const { return static_cast<int>(sinks_.size()); }

private:
    std::vector<std::pair<uint32_t, std::shared_ptr<EventSink>>> sinks_;
    uint32_t nextCookie_ = 1;
};

// An object that raises events offers its connection point through this interface.
class ZUNO_API ConnectionPointContainer : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"ConnectionPointContainer.1"};
    ~ConnectionPointContainer() override;
    virtual ConnectionPoint& Events() = 0;
};

}  // namespace zuno
