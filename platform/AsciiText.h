#pragma once

#include <string>
#include <string_view>

#include "platform/Export.h"

namespace zuno {

// The small text kit for keys, commands and file formats: ASCII only, so that reading a text
// never depends on the process locale (a Turkish locale must not change how "ID" compares).
// Letter case lives beside it in TextCase.h.
namespace AsciiText {
inline constexpr std::string_view kBlanks = " \t";          // what a person types around a value
inline constexpr std::string_view kWhiteSpace = " \t\r\n";  // also the ends of a line

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text without the given characters at either end; a view into the argument.
ZUNO_API std::string_view Trim(std::string_view text, std::string_view blanks = kBlanks);
ZUNO_API bool StartsWithNoCase(std::string_view text, std::string_view prefix);
}  // namespace AsciiText

}  // namespace zuno
