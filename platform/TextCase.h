#pragma once

#include <string>
#include <string_view>

#include "platform/Export.h"

namespace zuno {

// Keys, IDs and commands are compared without regard to letter case, ASCII only, so that the
// comparison never depends on the process locale.
ZUNO_API bool EqualsNoCase(std::string_view a, std::string_view b);
ZUNO_API std::string ToLowerAscii(std::string_view text);

}  // namespace zuno
