#pragma once

#include <string>

#include "workbench/controls/QVGraphControl.h"

namespace zuno::workbench {

// What a picture of a graph says besides the graph's own content.
struct PlotLabels {
    std::string title;
    // In place of the graph's y caption and unit when set ("Absorbance [A]").
    std::string yTitle;
    // A line under the legend, e.g. that the graph shows only some of the measured samples.
    std::string note;
    // The legend's "and 12 more curves" when not every curve has room in it; "%d" is the count.
    std::string moreCurves = "+ %d more curves";
    // Under the legend of a graph with too many curves to read: how many of how many it draws.
    std::string chosenCurves = "%d of %d curves shown";
    char decimalSeparator = '.';
};

// A graph of more curves than this is drawn with kChosenCurves of them, spread evenly from the
// first to the last, since a thousand curves on top of each other show nothing.
constexpr int kMostCurves = 48;
constexpr int kChosenCurves = 12;

// The result graph as an SVG picture: both axes with captions, units and five to eight round
// tick labels with the decimals their spacing needs, in the user's decimal separator; every
// curve in its own colour with its name in a legend, which says how many curves it leaves out
// (of a graph of more than kMostCurves curves, a choice of kChosenCurves, as it says).
// A unit "#" marks a quantity without unit and is not shown. Points that hold the missing
// marker break the curve; a curve without any point is left out. The axes span the graph's
// range, widened to the data where it lies outside; a y range the data fills only a sliver of
// is narrowed to the data.
std::string GraphToSvg(const QVGraphControl& graph, const PlotLabels& labels, int width = 900,
                       int height = 560);

// Writes the picture; raises 75 naming the file when it cannot be written.
void WriteGraphSvg(const QVGraphControl& graph, const PlotLabels& labels, const std::string& path);

// "Temp [°C]", "Intensity" (a unit "#" or none adds nothing).
std::string AxisTitle(const std::string& caption, const std::string& unit);

}  // namespace zuno::workbench
