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
    // The fitted model drawn as a curve (densely, between and beyond the measured x); without
    // it the line joins the fitted values at x.
    std::vector<double> curveX, curveY;
    std::string residualName = "residual";  // the lower panel's title, in the user's language
    char decimalSeparator = '.';            // of the tick labels, the user's
};

// The points of a model over [from, to], for FitPicture's curve.
template <typename Model>
void DrawModel(FitPicture& picture, double from, double to, Model model, int points = 400) {
    picture.curveX.clear();
    picture.curveY.clear();
    for (int i = 0; i < points; ++i) {
        const double x = from + (to - from) * i / (points - 1);
        picture.curveX.push_back(x);
        picture.curveY.push_back(model(x));
    }
}

// The picture as SVG text; labels are escaped for XML.
std::string FitSvg(const FitPicture& picture, int width = 900, int height = 640);

}  // namespace zuno::workbench::analysis
