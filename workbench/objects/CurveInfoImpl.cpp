/*
 * Appends pairs in the order reported and reads them back by position, with no lookup by key.
 */
#include "workbench/objects/CurveInfoImpl.h"

#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {

void CurveInfoImpl::Add(const std::string& key, const UnknownPtr& item) {
    items_.emplace_back(key, item);
}

std::string CurveInfoImpl::Key(int32_t i) const {
    // Positions run from 1 to Count(), so the check must precede the subtraction below.
    ObjectChecks::CheckPosition(i, Count(), "the curve information");
    return items_[static_cast<size_t>(i - 1)].first;
}

UnknownPtr CurveInfoImpl::Item(int32_t i) const {
    ObjectChecks::CheckPosition(i, Count(), "the curve information");
    return items_[static_cast<size_t>(i - 1)].second;
}

}  // namespace zuno::workbench
