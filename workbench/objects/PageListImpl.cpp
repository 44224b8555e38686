/*
 * Keeps the page texts in a vector behind 1-based positions that are checked before each access.
 */
#include "workbench/objects/PageListImpl.h"

#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {
namespace {
constexpr const char* kWhat = "the page list";
}  // namespace

void PageListImpl::SetCount(int32_t count) {
    ObjectChecks::CheckCount(count, kWhat);
    // Growing adds empty texts and shrinking drops the last ones. Without the check above, a
    // negative count would turn into a huge size_t.
    items_.resize(static_cast<size_t>(count));
}

void PageListImpl::SetItem(int32_t i, const std::string& text) {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    items_[static_cast<size_t>(i - 1)] = text;
}

std::string PageListImpl::Item(int32_t i) const {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    return items_[static_cast<size_t>(i - 1)];
}

}  // namespace zuno::workbench
