/*
 * Offers descriptors by position or by ID; the two combine, since IndexOf returns a position that
 * Item accepts.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/FieldList.h"

namespace zuno::workbench {

// An ordered list of descriptors found by ID (without regard to case).
class FieldListImpl : public Implements<FieldList> {
  public:
    void Add(const FieldDescPtr& desc) override;
    int32_t Count() const override { return static_cast<int32_t>(items_.size()); }
    FieldDescPtr Item(int32_t i) const override;
    // Test the result for 0 before passing it to Item, whose positions start at 1.
    int32_t IndexOf(const std::string& id) const override;
    void Clear() override { items_.clear(); }
    void SaveTo(DataBuffer& buffer, int32_t flags) const override;
    void LoadFrom(DataBuffer& buffer, int32_t flags) override;

    // The reference is to the live list, so Add, Clear or LoadFrom can invalidate iterators over
    // it.
    const std::vector<FieldDescPtr>& Items() const { return items_; }

  private:
    std::vector<FieldDescPtr> items_;
};

}  // namespace zuno::workbench
