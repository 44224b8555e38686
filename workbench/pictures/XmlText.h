#pragma once

#include <string>
#include <string_view>

// Text for the content and attribute values of the workbench's SVG pictures. Names come from
// users and files, so the result must be well-formed XML whatever they hold: markup characters
// become entities, control characters (which XML forbids) show as visible escapes ("\n",
// "\x1b"), and bytes that are no UTF-8 become U+FFFD.
namespace zuno::workbench::XmlText {

std::string Escape(std::string_view text);

// A coordinate with at most two decimals and no trailing zeros, independent of the locale; a
// value that is not finite is 0.
std::string Coordinate(double v);

}  // namespace zuno::workbench::XmlText
