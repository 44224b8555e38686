#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Unknown.h"

namespace zuno {

// Text helpers of the host's base library. A list text is items in braces separated by ";"
// ("{%T;A}"); positions count from 1.
class ZUNO_API TextUtil : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"TextUtil.1"};
    ~TextUtil() override;

    // Position of value in the list (exact text), 0 when it is not there. A text without braces
    // is no list: raises invalid procedure call (5).
    virtual int32_t ListIndex(const std::string& value, const std::string& list) const = 0;
    // The item at position i; "" for a position outside the list.
    virtual std::string ListItem(int32_t i, const std::string& list) const = 0;
    // The text before the first separator; `text` keeps the rest. Without a separator the whole
    // text is returned and the rest is empty.
    virtual std::string NextToken(std::string& text, const std::string& separator) const = 0;
    // The parts between separators; element 0 is part 1. An empty text gives no parts.
    virtual std::vector<std::string> SplitList(const std::string& text,
                                               const std::string& separator) const = 0;
};

using TextUtilPtr = std::shared_ptr<TextUtil>;

}  // namespace zuno
