#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zuno::workbench {

// Number texts of the instrument's command language: always "." as decimal point, whatever the
// process locale.
namespace SimNumbers {

// The finite number that the whole text (blanks around it allowed) stands for, else nothing.
std::optional<double> Parse(std::string_view text);

// Fixed decimals ("36.20"), and the shortest text that reads back as the same value ("0.5").
std::string Fixed(double value, int decimals);
std::string Shortest(double value);

}  // namespace SimNumbers

}  // namespace zuno::workbench
