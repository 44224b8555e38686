#pragma once

#include <string>

#include "workbench/controls/QVGraphControl.h"

namespace zuno::workbench {

// The result graph as an SVG picture: both axes with captions, units and tick labels in the
// axis's number format, every curve in its own colour with its name in a legend. Points that
// hold the missing marker break the curve. The axes span the graph's range, widened to the data
// where it lies outside; a y range the data fills only a sliver of is narrowed to the data.
std::string GraphToSvg(const QVGraphControl& graph, const std::string& title, int width = 900,
                       int height = 560);

// Writes the picture; raises 75 naming the file when it cannot be written.
void WriteGraphSvg(const QVGraphControl& graph, const std::string& title, const std::string& path);

}  // namespace zuno::workbench
