#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/UserObjects.h"

namespace zuno::workbench {

// The curves a module reports for the host's selection: an ordered (key, item) list. A key may
// repeat (a type-1 and a type-3 result of the same number), so nothing reported is refused.
class CurveInfoImpl : public Implements<CurveInfo> {
  public:
    void Add(const std::string& key, const UnknownPtr& item) override;
    int32_t Count() const override { return static_cast<int32_t>(items_.size()); }
    std::string Key(int32_t i) const override;
    UnknownPtr Item(int32_t i) const override;

  private:
    std::vector<std::pair<std::string, UnknownPtr>> items_;
};

}  // namespace zuno::workbench
