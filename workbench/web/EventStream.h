#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace zuno::workbench {

// What the live hosts tell the browser as it happens, as server-sent events: each event has a
// number, a type and JSON data. The last events are kept, so a reader that fell behind for a
// moment still gets them in order; one that fell further behind is told to load the page anew.
class EventStream {
  public:
    // From any thread.
    void Publish(const std::string& type, const std::string& json);
    // The number of the last event published (0 before the first).
    int64_t Last() const;
    // The JSON of the last event of a type, "" before one.
    std::string LastOf(const std::string& type) const;
    // The server-sent-events text of every event after `after`, waiting at most `waitMs` for
    // one; `after` moves to the last one returned. "" when none came or the stream closed.
    std::string Next(int64_t& after, int waitMs);
    // Wakes every reader for good (the server shuts down).
    void Close();
    bool Closed() const;

  private:
    struct Event {
        int64_t id;
        std::string text;  // as written on the wire
    };
    static constexpr size_t kKept = 2000;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Event> events_;
    std::map<std::string, std::string> lastOf_;
    int64_t last_ = 0;
    bool closed_ = false;
};

}  // namespace zuno::workbench
