/*
 * Stores result definitions, filled either by appending with Add or by SetCount and then SetItem
 * for the positions.
 */
#include "workbench/objects/ResultDefListImpl.h"

#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {
namespace {
constexpr const char* kWhat = "the result-definition list";
}  // namespace

// Gives a null pointer for a position that SetCount made and SetItem has not filled yet.
ResultDefPtr ResultDefListImpl::Item(int32_t i) const {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    return items_[static_cast<size_t>(i - 1)];
}

void ResultDefListImpl::Add(const ResultDefPtr& def) {
    // Unlike SetCount, Add leaves no gaps: an empty reference is refused.
    ObjectChecks::CheckObject(def.get(), "definition added to " + std::string(kWhat));
    items_.push_back(def);
}

void ResultDefListImpl::SetCount(int32_t count) {
    ObjectChecks::CheckCount(count, kWhat);
    items_.resize(static_cast<size_t>(count));
}

void ResultDefListImpl::SetItem(int32_t i, const ResultDefPtr& def) {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    items_[static_cast<size_t>(i - 1)] = def;
}

}  // namespace zuno::workbench
