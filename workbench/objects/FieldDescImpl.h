/*
 * Holds the properties of one value and hands them out by copy, while the descriptor itself is
 * shared through pointers. A setter therefore affects everyone holding the same pointer, and code
 * that needs independence takes a CopyOf. The setters store what they are given without checking
 * it, and no property is derived from another.
 */
#pragma once

#include <memory>
#include <string>

#include "host/FieldDesc.h"

namespace zuno::workbench {

// The host's descriptor of one value: plain properties, copied on request.
class FieldDescImpl : public Implements<FieldDesc> {
  public:
    // Leaves the type Empty, the flag 0 and all texts blank, ready for CopyFrom or the setters.
    FieldDescImpl() = default;
    FieldDescImpl(std::string id, ValueType type, std::string name = {}, std::string unit = {},
                  std::string format = {});

    // Takes the same arguments as the constructor but returns a shared pointer, the form that
    // lists and grids hold.
    static std::shared_ptr<FieldDescImpl> Make(const std::string& id, ValueType type,
                                               const std::string& name = {},
                                               const std::string& unit = {},
                                               const std::string& format = {});
    // A new descriptor with every property of other.
    static std::shared_ptr<FieldDescImpl> CopyOf(const FieldDesc& other);

    std::string ID() const override { return id_; }
    void SetID(const std::string& id) override { id_ = id; }
    // Returned as stored: a blank name does not fall back to the ID.
    std::string Name() const override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }
    std::string Unit() const override { return unit_; }
    void SetUnit(const std::string& unit) override { unit_ = unit; }
    std::string Format() const override { return format_; }
    void SetFormat(const std::string& format) override { format_ = format; }
    std::string RangeText() const override { return range_; }
    void SetRangeText(const std::string& range) override { range_ = range; }
    ValueType Type() const override { return type_; }
    void SetType(ValueType type) override { type_ = type; }
    int32_t Flag() const override { return flag_; }
    void SetFlag(int32_t flag) override { flag_ = flag; }
    ResultDefPtr ValueTypeObject() const override;
    // Overwrites every property, including with blank texts, so nothing of the old content is
    // merged.
    void CopyFrom(const FieldDesc& other) override;

  private:
    std::string id_;
    std::string name_;
    std::string unit_;
    std::string format_;
    std::string range_;
    ValueType type_ = ValueType::Empty;
    int32_t flag_ = 0;
};

}  // namespace zuno::workbench
