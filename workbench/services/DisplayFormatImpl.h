#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/ResultDefList.h"

namespace zuno::workbench {

// A graph's display format: named settings (axis titles, units, number formats) in the order
// they were first set, described as "name=value;name=value".
class DisplayFormatImpl : public Implements<DisplayFormat> {
  public:
    std::string Describe() const override;

    // Sets or replaces a setting; names are compared without regard to case.
    void Set(const std::string& name, const std::string& value);
    std::string Get(const std::string& name) const;  // "" when not set
    const std::vector<std::pair<std::string, std::string>>& Settings() const { return settings_; }

  private:
    std::vector<std::pair<std::string, std::string>> settings_;
};

}  // namespace zuno::workbench
