#pragma once

#include <string>

#include "host/AcqModule.h"

namespace zuno::workbench {

// The whole page of a module's user control as a user sees it, as an SVG picture at the
// control's size (1 px = 15 twips): panels in their colours, labels, entries with caption, value
// and unit, picture buttons, grids, the result graph and the instrument panel's settings.
// Controls that are hidden, or sit in a hidden container, are left out; disabled ones are
// greyed. Numbers are written with decimalSeparator, as the chosen language shows them. The
// same page gives the same text.
std::string PageToSvg(const UserControl& page, char decimalSeparator = '.');

// Writes the picture; raises 75 naming the file when it cannot be written.
void WritePageSvg(const UserControl& page, const std::string& path, char decimalSeparator = '.');

}  // namespace zuno::workbench
