#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Export.h"

namespace zuno {

// A class identity, written as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in the registry file.
struct ZUNO_API Guid {
    std::array<uint8_t, 16> bytes{};

    static std::optional<Guid> Parse(const std::string& text);  // braces optional, any case
    std::string ToString() const;                                // upper case, with braces
    bool operator==(const Guid&) const = default;
};

}  // namespace zuno
