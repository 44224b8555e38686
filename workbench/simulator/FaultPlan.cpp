/*
 * Builds planned faults and decides, call by call, which one strikes. Check and CheckCall differ
 * only in the test they hand to Count, which keeps a call counter per entry; a fault is therefore
 * advanced by one of the two and never by both.
 */
#include "workbench/simulator/FaultPlan.h"

#include "platform/AsciiText.h"
#include "platform/TextCase.h"

namespace zuno::workbench {

Fault Fault::FailWith(std::string target, std::string status) {
    Fault f;
    f.target = std::move(target);
    f.kind = Kind::Fail;
    f.text = std::move(status);
    return f;
}

Fault Fault::Garbage(std::string target, std::string answer) {
    Fault f;
    f.target = std::move(target);
    f.kind = Kind::Garbage;
    f.text = std::move(answer);
    return f;
}

Fault Fault::Raise(std::string target, int32_t number, std::string text) {
    Fault f;
    f.target = std::move(target);
    f.kind = Kind::Raise;
    f.number = number;
    f.text = std::move(text);
    return f;
}

Fault Fault::StayBusy(std::string target, int64_t until) {
    Fault f;
    f.target = std::move(target);
    f.kind = Kind::StayBusy;
    f.until = until;
    return f;
}

bool Fault::Matches(const std::string& name) const {
    if (anyCall) return false;  // counted per server call by CheckCall, never by name
    return prefix ? AsciiText::StartsWithNoCase(name, target) : EqualsNoCase(name, target);
}

void FaultPlan::Add(const Fault& fault) { entries_.push_back({fault, 0, 0}); }

std::optional<Fault> FaultPlan::Check(const std::string& name) {
    return Count([&](const Fault& f) { return f.Matches(name); });
}

std::optional<Fault> FaultPlan::CheckCall() {
    return Count([](const Fault& f) { return f.anyCall; });
}

template <class Pred>
std::optional<Fault> FaultPlan::Count(Pred&& concerns) {
    std::optional<Fault> hit;
    for (auto& e : entries_) {
        if (!concerns(e.fault)) continue;
        // Counted even when an earlier entry has already hit, so that each fault's first and times
        // refer to all the calls it concerns.
        int32_t call = ++e.calls;
        // With first 3 and times 2, calls 3 and 4 give differences 0 and 1 and apply; call 5 gives
        // 2 and does not. A negative times has no end.
        bool applies =
            call >= e.fault.first && (e.fault.times < 0 || call - e.fault.first < e.fault.times);
        // When several apply, the one added first wins; the others have used up this call without
        // being marked as applied.
        if (applies && !hit) {
            ++e.applied;
            hit = e.fault;
        }
    }
    return hit;
}

// Positions count from the last Clear, which drops the counters with the entries.
int32_t FaultPlan::Applied(size_t i) const { return i < entries_.size() ? entries_[i].applied : 0; }

}  // namespace zuno::workbench
