#pragma once

#include <memory>
#include <vector>

#include "host/ResultDefList.h"

namespace zuno::workbench {

// The result definitions of a method. The method uses the same object for its positional
// access (SetCount, SetItem), so ResultDefs and ResultValueType always agree.
class ResultDefListImpl : public Implements<ResultDefList> {
  public:
    void Clear() override { items_.clear(); }
    int32_t Count() const override { return static_cast<int32_t>(items_.size()); }
    ResultDefPtr Item(int32_t i) const override;
    void Add(const ResultDefPtr& def) override;

    void SetCount(int32_t count);  // new positions hold no definition until set
    void SetItem(int32_t i, const ResultDefPtr& def);

  private:
    std::vector<ResultDefPtr> items_;
};

}  // namespace zuno::workbench
