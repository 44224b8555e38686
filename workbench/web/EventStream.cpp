/*
 * Numbers each published event, keeps its wire text in a bounded queue and hands a reader what
 * lies past the number it last saw. One mutex guards queue, numbering, last JSON per type and
 * closed flag; readers blocked in Next are woken through the condition variable.
 */
#include "workbench/web/EventStream.h"

#include <chrono>

#include "workbench/web/WebEvents.h"

namespace zuno::workbench {

void EventStream::Publish(const std::string& type, const std::string& json) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++last_;
        // JSON as nlohmann writes it has no line breaks, so one data line carries it.
        events_.push_back({last_, "id: " + std::to_string(last_) + "\nevent: " + type +
                                      "\ndata: " + json + "\n\n"});
        while (events_.size() > kKept) events_.pop_front();
        // Held apart from the queue, so a type's last JSON outlives the dropping of its event.
        lastOf_[type] = json;
    }
    wake_.notify_all();
}

int64_t EventStream::Last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

std::string EventStream::LastOf(const std::string& type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lastOf_.find(type);
    return it == lastOf_.end() ? std::string() : it->second;
}

std::string EventStream::Next(int64_t& after, int waitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(waitMs),
                   [&] { return closed_ || last_ > after; });
    if (closed_ || last_ <= after) return "";
    // With events 5 to 2004 kept, a reader at 3 lacks 4, and 5 > 4 puts the reload first; a reader
    // at 4 has missed nothing.
    std::string text;
    // Some were dropped: the page loads afresh.
    if (events_.empty() || events_.front().id > after + 1)
        text = std::string("event: ") + WebEvents::kReload + "\ndata: {}\n\n";
    for (const Event& e : events_)
        if (e.id > after) text += e.text;
    after = last_;
    return text;
}

void EventStream::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    wake_.notify_all();
}

bool EventStream::Closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

}  // namespace zuno::workbench
