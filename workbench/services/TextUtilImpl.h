#pragma once

#include <string>
#include <vector>

#include "host/TextUtil.h"

namespace zuno::workbench {

// List texts and tokens as the host's base library handles them.
class TextUtilImpl : public Implements<TextUtil> {
  public:
    int32_t ListIndex(const std::string& value, const std::string& list) const override;
    std::string ListItem(int32_t i, const std::string& list) const override;
    std::string NextToken(std::string& text, const std::string& separator) const override;
    std::vector<std::string> SplitList(const std::string& text,
                                       const std::string& separator) const override;

    // The items of a list text "{a;b}"; "{}" has none. A text without braces raises 5.
    static std::vector<std::string> ListItems(const std::string& list);
};

}  // namespace zuno::workbench
