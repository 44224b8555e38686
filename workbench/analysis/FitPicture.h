#pragma once

#include <string>
#include <vector>

namespace zuno::workbench::analysis {

// A fit drawn over its data: the measured points as dots, the fitted curve as a line, and
// below it the residuals (data minus fit) on their own scale around zero.
struct FitPicture {
    std::string title;
    std::string xLabel, yLabel;      // with units
    std::vector<double> x, y;        // the data
    std::vector<double> fitted;      // at x; empty when nothing was fitted
    std::vector<std::string> notes;  // result lines shown in the corner
};

// The picture as SVG text; labels are escaped for XML.
std::string FitSvg(const FitPicture& picture, int width = 900, int height = 640);

}  // namespace zuno::workbench::analysis
