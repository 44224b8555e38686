#include "platform/Events.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno {

EventSink::~EventSink() = default;
ConnectionPointContainer::~ConnectionPointContainer() = default;

ConnectionPoint::ConnectionPoint() = default;
ConnectionPoint::~ConnectionPoint() = default;

uint32_t ConnectionPoint::Advise(std::shared_ptr<EventSink> sink) {
    if (!sink) zuno::Raise(ErrorNumbers::kObjectNotSet, "Advise: no event sink");
    const uint32_t cookie = nextCookie_++;
    if (nextCookie_ == 0) nextCookie_ = 1;
    sinks_.emplace_back(cookie, std::move(sink));
    return cookie;
}

bool ConnectionPoint::Unadvise(uint32_t cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->first == cookie) {
            sinks_.erase(it);
            return true;
        }
    }
    return false;
}

void ConnectionPoint::Raise(int32_t dispatchId, const std::vector<Variant>& args) {
    // A copy, so that a sink may advise or unadvise (or drop the source's last sink) while the
    // event is delivered.
    const auto sinks = sinks_;
    for (const auto& entry : sinks) {
        try {
            entry.second->Invoke(dispatchId, args);
        } catch (const RuntimeError&) {
            // The host's handler failed; the event source carries on, as the platform does.
        }
    }
}

}  // namespace zuno
