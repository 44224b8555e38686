#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Variant.h"

namespace zuno::workbench {

// Design properties that a control keeps without acting on them (fonts, colours, styles).
// Names are matched ignoring case; the first spelling set is the one listed. Insertion order is
// kept so a page picture lists them as they were set.
class PropertyBag {
  public:
    bool Has(const std::string& name) const;
    Variant Get(const std::string& name) const;  // empty when never set
    void Set(const std::string& name, const Variant& value);
    const std::vector<std::pair<std::string, Variant>>& Items() const { return items_; }

  private:
    std::vector<std::pair<std::string, Variant>> items_;
};

}  // namespace zuno::workbench
