#pragma once

#include <string>
#include <vector>

#include "host/PageList.h"

namespace zuno::workbench {

// The pages a module offers, one text each.
class PageListImpl : public Implements<PageList> {
  public:
    void SetCount(int32_t count) override;
    int32_t Count() const override { return static_cast<int32_t>(items_.size()); }
    void SetItem(int32_t i, const std::string& text) override;
    std::string Item(int32_t i) const override;

  private:
    std::vector<std::string> items_;
};

}  // namespace zuno::workbench
