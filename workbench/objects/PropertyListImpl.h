#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/PropertyList.h"

namespace zuno::workbench {

// An ordered list of (descriptor, value) fields; keys are descriptor IDs, compared without
// regard to case. Descriptors handed in are kept as given (shared); Assign copies them.
class PropertyListImpl : public Implements<PropertyList> {
  public:
    struct Field {
        FieldDescPtr desc;
        Variant value;
    };

    int32_t Count() const override { return static_cast<int32_t>(fields_.size()); }
    FieldDescPtr Desc(int32_t i) const override;
    Variant ItemValue(int32_t i) const override;
    void SetItemValue(int32_t i, const Variant& value) override;
    int32_t IndexOf(const std::string& key) const override;
    Variant Value(const std::string& key) const override;
    void AddField(const FieldDescPtr& desc, const Variant& value) override;
    void Clear() override { fields_.clear(); }
    void Assign(const PropertyList& other) override;
    void SaveTo(DataBuffer& buffer, int32_t flags) const override;
    void LoadFrom(DataBuffer& buffer, int32_t flags) override;

    // Updates the value under key, or appends a field with a plain descriptor (ID and name key).
    void Set(const std::string& key, const Variant& value, ValueType type);
    void SetDesc(int32_t i, const FieldDescPtr& desc);  // raises 9 outside 1..Count
    // Drops fields beyond count; new positions get an empty descriptor and no value.
    void SetCount(int32_t count);
    const std::vector<Field>& Fields() const { return fields_; }

  private:
    const Field& At(int32_t i) const;

    std::vector<Field> fields_;
};

using PropertyListImplPtr = std::shared_ptr<PropertyListImpl>;

}  // namespace zuno::workbench
