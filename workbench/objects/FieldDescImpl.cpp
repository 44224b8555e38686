/*
 * Builds descriptors and copies them through the FieldDesc interface, so the source may be any
 * implementation. CopyOf creates an empty descriptor and lets CopyFrom fill it, which makes
 * CopyFrom the one place that lists the properties to copy. A property added to the class must be
 * added there too.
 */
#include "workbench/objects/FieldDescImpl.h"

#include <utility>

#include "workbench/objects/ResultDefImpl.h"

namespace zuno::workbench {

// Range text and flag are not parameters; they start as empty and 0 and are set afterwards.
FieldDescImpl::FieldDescImpl(std::string id, ValueType type, std::string name, std::string unit,
                             std::string format)
    : id_(std::move(id)),
      name_(std::move(name)),
      unit_(std::move(unit)),
      format_(std::move(format)),
      type_(type) {}

std::shared_ptr<FieldDescImpl> FieldDescImpl::Make(const std::string& id, ValueType type,
                                                   const std::string& name, const std::string& unit,
                                                   const std::string& format) {
    return std::make_shared<FieldDescImpl>(id, type, name, unit, format);
}

std::shared_ptr<FieldDescImpl> FieldDescImpl::CopyOf(const FieldDesc& other) {
    auto copy = std::make_shared<FieldDescImpl>();
    copy->CopyFrom(other);
    return copy;
}

// Each call makes a new definition carrying this descriptor's ID and name.
ResultDefPtr FieldDescImpl::ValueTypeObject() const {
    // The definition keeps its own copy, so later edits of this descriptor do not change it.
    auto def = std::make_shared<ResultDefImpl>(id_, CopyOf(*this));
    def->SetName(name_);
    return def;
}

void FieldDescImpl::CopyFrom(const FieldDesc& other) {
    if (&other == this) return;
    id_ = other.ID();
    name_ = other.Name();
    unit_ = other.Unit();
    format_ = other.Format();
    range_ = other.RangeText();
    type_ = other.Type();
    flag_ = other.Flag();
}

}  // namespace zuno::workbench
