/*
 * Copies the instrument's log into a bounded queue and hands out ranges of it by absolute command
 * number.
 */
#include "workbench/server/ServedMonitor.h"

namespace zuno::workbench {

void ServedMonitor::Keep() {
    for (const CommandRecord& r : instrument_.CommandLog()) kept_.push_back(r);
    while (kept_.size() > kKept) {
        kept_.pop_front();
        ++first_;
    }
}

std::vector<CommandRecord> ServedMonitor::CommandsFrom(uint64_t& from) {
    if (from < first_) from = first_;
    if (from > CommandEnd()) from = CommandEnd();
    // With first_ at 100 and from at 103, the copy starts at index 3.
    std::vector<CommandRecord> records(kept_.begin() + static_cast<std::ptrdiff_t>(from - first_),
                                       kept_.end());
    from = CommandEnd();
    return records;
}

}  // namespace zuno::workbench
