/*
 * Keeps shared descriptors in order of adding and saves them as a header with the count, then one
 * descriptor after another. Loading reads the same layout and replaces the list rather than adding
 * to it.
 */
#include "workbench/objects/FieldListImpl.h"

#include "platform/TextCase.h"
#include "workbench/objects/BufferLayout.h"
#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {
namespace {
constexpr const char* kTag = "FieldList.1";
constexpr const char* kWhat = "the field list";
}  // namespace

void FieldListImpl::Add(const FieldDescPtr& desc) {
    ObjectChecks::CheckObject(desc.get(), "descriptor added to " + std::string(kWhat));
    items_.push_back(desc);
}

FieldDescPtr FieldListImpl::Item(int32_t i) const {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    return items_[static_cast<size_t>(i - 1)];
}

// Gives the position from 1, or 0 when no ID matches. Add does not refuse repeated IDs, so the
// first of several wins.
int32_t FieldListImpl::IndexOf(const std::string& id) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (EqualsNoCase(items_[i]->ID(), id)) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

void FieldListImpl::SaveTo(DataBuffer& buffer, int32_t /*flags*/) const {
    BufferLayout::WriteHeader(buffer, kTag, Count());
    // Entries are dereferenced without a null check, which relies on the check in Add.
    for (const FieldDescPtr& d : items_) BufferLayout::WriteDesc(buffer, *d);
}

void FieldListImpl::LoadFrom(DataBuffer& buffer, int32_t /*flags*/) {
    int32_t n = BufferLayout::ReadHeader(buffer, kTag, kWhat);
    std::vector<FieldDescPtr> loaded;
    for (int32_t i = 1; i <= n; ++i)
        loaded.push_back(
            BufferLayout::ReadDesc(buffer, std::string(kWhat) + ", item " + std::to_string(i)));
    // Replaced only after all items were read, so a failed load keeps the old list.
    items_ = std::move(loaded);
}

}  // namespace zuno::workbench
