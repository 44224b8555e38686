/*
 * Raises uniform errors for bad positions, counts and references. Each check returns silently when
 * its argument is valid, so callers put it before the access it guards.
 */
#include "workbench/objects/ObjectChecks.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::workbench::ObjectChecks {

void CheckPosition(int32_t i, int32_t count, const std::string& what) {
    if (i >= 1 && i <= count) return;
    // Position 4 of 3 reports "1..3"; with a count of 0 no position is valid, and the text says
    // so.
    std::string range = count >= 1 ? "1.." + std::to_string(count) : "none (it is empty)";
    RaiseAbout(ErrorNumbers::kSubscriptOutOfRange,
               "position " + std::to_string(i) + " of " + what + "; valid positions: " + range);
}

void CheckCount(int32_t count, const std::string& what) {
    if (count >= 0) return;
    Raise(ErrorNumbers::kInvalidProcedureCall,
          "Invalid procedure call: negative count " + std::to_string(count) + " for " + what);
}

void CheckObject(const void* object, const std::string& what) {
    if (object) return;
    RaiseAbout(ErrorNumbers::kObjectNotSet, what);
}

}  // namespace zuno::workbench::ObjectChecks
