/*
 * Keeps the fields in one vector and reaches them by 1-based position or by a linear search for
 * the descriptor ID. Set updates or appends by key, while AddField appends without looking for a
 * duplicate. SaveTo and LoadFrom share one order, the header and then descriptor and value per
 * field, so they must change together.
 */
#include "workbench/objects/PropertyListImpl.h"

#include "platform/TextCase.h"
#include "workbench/objects/BufferLayout.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {
namespace {
constexpr const char* kTag = "PropertyList.1";
constexpr const char* kWhat = "the property list";
}  // namespace

const PropertyListImpl::Field& PropertyListImpl::At(int32_t i) const {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    return fields_[static_cast<size_t>(i - 1)];
}

FieldDescPtr PropertyListImpl::Desc(int32_t i) const { return At(i).desc; }

Variant PropertyListImpl::ItemValue(int32_t i) const { return At(i).value; }

void PropertyListImpl::SetItemValue(int32_t i, const Variant& value) {
    ObjectChecks::CheckPosition(i, Count(), kWhat);
    fields_[static_cast<size_t>(i - 1)].value = value;
}

// The first match wins: of two fields with the same ID, the later one is reachable by position
// only.
int32_t PropertyListImpl::IndexOf(const std::string& key) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (EqualsNoCase(fields_[i].desc->ID(), key)) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

Variant PropertyListImpl::Value(const std::string& key) const {
    int32_t i = IndexOf(key);
    // An unknown key gives an empty Variant, just like a field that holds none; IndexOf tells the
    // two apart.
    return i > 0 ? fields_[static_cast<size_t>(i - 1)].value : Variant();
}

void PropertyListImpl::AddField(const FieldDescPtr& desc, const Variant& value) {
    ObjectChecks::CheckObject(desc.get(), "descriptor of a new field of " + std::string(kWhat));
    fields_.push_back({desc, value});
}

void PropertyListImpl::Assign(const PropertyList& other) {
    // Assigning a list to itself would otherwise swap its descriptors for copies and end the
    // sharing with their other holders.
    if (&other == this) return;
    std::vector<Field> copy;
    copy.reserve(static_cast<size_t>(other.Count()));
    for (int32_t i = 1; i <= other.Count(); ++i) {
        FieldDescPtr desc = other.Desc(i);
        // A source field without a descriptor gets a blank one here, so the copy has an object at
        // each position.
        copy.push_back({desc ? FieldDescImpl::CopyOf(*desc) : std::make_shared<FieldDescImpl>(),
                        other.ItemValue(i)});
    }
    // Replaced only after the last field is copied, so an error on the way keeps the old fields.
    fields_ = std::move(copy);
}

void PropertyListImpl::SaveTo(DataBuffer& buffer, int32_t /*flags*/) const {
    BufferLayout::WriteHeader(buffer, kTag, Count());
    for (const Field& f : fields_) {
        BufferLayout::WriteDesc(buffer, *f.desc);
        buffer.WriteValue(f.value);
    }
}

void PropertyListImpl::LoadFrom(DataBuffer& buffer, int32_t /*flags*/) {
    int32_t n = BufferLayout::ReadHeader(buffer, kTag, kWhat);
    std::vector<Field> loaded;
    for (int32_t i = 1; i <= n; ++i) {
        // Names the place for error texts, such as "the property list, field 2 value".
        std::string what = std::string(kWhat) + ", field " + std::to_string(i);
        auto desc = BufferLayout::ReadDesc(buffer, what);
        Variant value = BufferLayout::ReadValue(buffer, what + " value");
        loaded.push_back({desc, value});
    }
    // An error while reading, say in field 3 of 5, never gets here and leaves the current list as
    // it was.
    fields_ = std::move(loaded);
}

void PropertyListImpl::Set(const std::string& key, const Variant& value, ValueType type) {
    int32_t i = IndexOf(key);
    if (i > 0) {
        // Only the value changes; the descriptor stays, and type matters for a new field alone.
        fields_[static_cast<size_t>(i - 1)].value = value;
        return;
    }
    fields_.push_back({FieldDescImpl::Make(key, type, key), value});
}

void PropertyListImpl::SetDesc(int32_t i, const FieldDescPtr& desc) {
    At(i);  // checks the position
    fields_[static_cast<size_t>(i - 1)].desc = desc;
}

void PropertyListImpl::SetCount(int32_t count) {
    ObjectChecks::CheckCount(count, kWhat);
    size_t n = static_cast<size_t>(count);
    // Only shrinks. Growing is left to the loop, because resize would give new fields a null
    // descriptor, which IndexOf dereferences.
    if (n < fields_.size()) fields_.resize(n);
    while (fields_.size() < n) fields_.push_back({std::make_shared<FieldDescImpl>(), Variant()});
}

}  // namespace zuno::workbench
