/*
 * Draws the curves of a graph control as an SVG line plot with ticks, axis titles and a legend.
 * AxisRange settles both axes first, since the coordinates of ticks and curves depend on them.
 * GraphToSvg then picks the curves that have points, thins them when there are too many, works out
 * how many legend lines fit, and draws curves and legend entries in one pass. WriteGraphSvg puts
 * the text into a file, and AxisTitle also serves callers that title their own axes. Curves and
 * axes are counted from 1, points from 0.
 */
#include "workbench/pictures/SvgPlot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "host/MissingValues.h"
#include "platform/Error.h"
#include "workbench/pictures/AxisTicks.h"
#include "workbench/pictures/XmlText.h"
#include "workbench/services/ShownValue.h"

namespace zuno::workbench {
namespace {

constexpr const char* kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                    "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};

std::string Num(double v) { return XmlText::Coordinate(v); }

bool Usable(double v) { return std::isfinite(v) && v != Missing::kNumber; }

struct Range {
    double lo, hi;
};

// The axis range the module set, widened to the data when the data lies outside it (or the
// axis has an automatic maximum), so that nothing measured is cut off.
Range AxisRange(const QVGraphControl& graph, int axis) {
    // Each coordinate counts on its own here, even where the other one of its point is missing.
    // Without usable data the range the module set stays as it is.
    Range r{graph.AxisMin(axis), graph.AxisMax(axis)};
    double dataLo = INFINITY, dataHi = -INFINITY;
    for (int32_t c = 1; c <= graph.CurveCount(); ++c) {
        const auto& curve = graph.CurveAt(c);
        for (size_t i = 0; i < curve.size(); ++i) {
            const double v = axis == 1 ? curve.X(i) : curve.Y(i);
            if (Usable(v)) dataLo = std::min(dataLo, v), dataHi = std::max(dataHi, v);
        }
    }
    if (dataLo <= dataHi) {
        // With an automatic maximum the upper end follows the data downwards too; otherwise it
        // only ever grows. The lower end moves only when data lies below it.
        if (graph.AutoMax(axis) || dataHi > r.hi) r.hi = dataHi;
        if (dataLo < r.lo) r.lo = dataLo;
        // Values that fill only a sliver of the axis (absorbances on an axis of 0 to 100) are
        // shown on their own range, with a margin, so that their shape can be seen.
        const double span = dataHi - dataLo;
        // Only the y axis zooms in. Values of 0.2 to 1.2 on 0 to 100 span 1, less than a quarter
        // of the axis, so it becomes 0.1 to 1.3; values of 20 to 60 leave it at 0 to 100. Flat
        // data has no span and is not zoomed.
        if (axis == 2 && span > 0 && span < (r.hi - r.lo) / 4) {
            r.lo = dataLo - span * 0.1;
            r.hi = dataHi + span * 0.1;
        }
    }
    // px and py divide by hi - lo, so a flat range such as 5 to 5 is opened to 5 to 6.
    if (!(r.hi > r.lo)) r.hi = r.lo + 1;
    return r;
}
// True when at least one point has both coordinates usable; other curves take neither a colour nor
// a legend line.
bool HasPoints(const QVGraphControl::Curve& curve) {
    for (size_t i = 0; i < curve.size(); ++i)
        if (Usable(curve.X(i)) && Usable(curve.Y(i))) return true;
    return false;
}

// Replaces the first marker only, so nested calls fill "%d of %d" from left to right. A text
// without the marker comes back unchanged.
std::string Replace(std::string text, const std::string& marker, const std::string& by) {
    const size_t at = text.find(marker);
    if (at != std::string::npos) text.replace(at, marker.size(), by);
    return text;
}

}  // namespace

// The unit "#" is left out of the title.
std::string AxisTitle(const std::string& caption, const std::string& unit) {
    return unit == "#" ? caption : ShownValue::Captioned(caption, unit);
}

std::string GraphToSvg(const QVGraphControl& graph, const PlotLabels& labels, int width,
                       int height) {
    const int left = 80, right = 200, top = 50, bottom = 60;
    const double plotW = width - left - right, plotH = height - top - bottom;
    const Range rx = AxisRange(graph, 1), ry = AxisRange(graph, 2);
    auto px = [&](double x) { return left + (x - rx.lo) / (rx.hi - rx.lo) * plotW; };
    auto py = [&](double y) { return top + plotH - (y - ry.lo) / (ry.hi - ry.lo) * plotH; };
    const char separator = labels.decimalSeparator;

    std::ostringstream svg;
    // Some numbers below are streamed without Num, such as left + plotW + 15, and a global locale
    // could give them a decimal comma or digit grouping, which SVG does not read.
    svg.imbue(std::locale::classic());
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"Tahoma, DejaVu Sans, sans-serif\" font-size=\"12\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    if (!labels.title.empty())
        svg << "<text x=\"" << width / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">"
            << XmlText::Escape(labels.title) << "</text>\n";
    svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << Num(plotW) << "\" height=\""
        << Num(plotH) << "\" fill=\"none\" stroke=\"black\"/>\n";

    const AxisTicks::Spacing tx = AxisTicks::Choose(rx.lo, rx.hi);
    const AxisTicks::Spacing ty = AxisTicks::Choose(ry.lo, ry.hi);
    for (double x : AxisTicks::Values(rx.lo, rx.hi, tx)) {
        svg << "<line x1=\"" << Num(px(x)) << "\" y1=\"" << Num(top + plotH) << "\" x2=\""
            << Num(px(x)) << "\" y2=\"" << Num(top + plotH + 5) << "\" stroke=\"black\"/>\n";
        svg << "<text x=\"" << Num(px(x)) << "\" y=\"" << Num(top + plotH + 20)
            << "\" text-anchor=\"middle\">" << XmlText::Escape(AxisTicks::Label(x, tx, separator))
            << "</text>\n";
    }
    // Grid lines are written before the curves, because SVG paints later elements over earlier
    // ones.
    for (double y : AxisTicks::Values(ry.lo, ry.hi, ty)) {
        if (graph.ShowGrid(2))
            svg << "<line x1=\"" << left << "\" y1=\"" << Num(py(y)) << "\" x2=\""
                << Num(left + plotW) << "\" y2=\"" << Num(py(y)) << "\" stroke=\"#e0e0e0\"/>\n";
        svg << "<line x1=\"" << left - 5 << "\" y1=\"" << Num(py(y)) << "\" x2=\"" << left
            << "\" y2=\"" << Num(py(y)) << "\" stroke=\"black\"/>\n";
        svg << "<text x=\"" << left - 8 << "\" y=\"" << Num(py(y) + 4) << "\" text-anchor=\"end\">"
            << XmlText::Escape(AxisTicks::Label(y, ty, separator)) << "</text>\n";
    }
    const std::string yTitle =
        labels.yTitle.empty() ? AxisTitle(graph.AxisCaption(2), graph.AxisUnit(2)) : labels.yTitle;
    svg << "<text x=\"" << Num(left + plotW / 2) << "\" y=\"" << height - 15
        << "\" text-anchor=\"middle\">"
        << XmlText::Escape(AxisTitle(graph.AxisCaption(1), graph.AxisUnit(1))) << "</text>\n";
    svg << "<text transform=\"translate(20," << Num(top + plotH / 2)
        << ") rotate(-90)\" text-anchor=\"middle\">" << XmlText::Escape(yTitle) << "</text>\n";

    // The legend lists what fits; its last line then says how many curves it leaves out.
    const int line = 18;
    // At the default height the plot is 450 px high, which leaves (450 - 10) / 18 = 24 legend
    // lines.
    const int lines = std::max(1, static_cast<int>((plotH - 10) / line));
    std::vector<int32_t> withPoints;
    for (int32_t c = 1; c <= graph.CurveCount(); ++c)
        if (HasPoints(graph.CurveAt(c))) withPoints.push_back(c);
    std::vector<int32_t> chosen = withPoints;
    if (withPoints.size() > static_cast<size_t>(kMostCurves)) {
        chosen.clear();
        const size_t last = withPoints.size() - 1;
        // Evenly spaced positions, rounded to the nearest, that include the first and the last
        // curve. If five were to be chosen from eleven, last would be 10 and the positions 0, 3,
        // 5, 8 and 10. The divisor requires kChosenCurves to be at least 2.
        for (int j = 0; j < kChosenCurves; ++j)
            chosen.push_back(
                withPoints[(j * last + (kChosenCurves - 1) / 2) / (kChosenCurves - 1)]);
    }
    const bool thinned = chosen.size() < withPoints.size();
    const int drawn = static_cast<int>(chosen.size());
    int listed = 0;
    const int noteLines = (labels.note.empty() ? 0 : 1) + (thinned ? 1 : 0);
    // When not all entries fit, one more line is set aside for the count of those left out. With
    // 24 lines, 30 curves and no notes, 23 are listed and the last line speaks of 7 more; a note
    // would take one entry's place.
    const int room = drawn + noteLines <= lines ? drawn : std::max(0, lines - noteLines - 1);
    int k = 0;
    for (int32_t c : chosen) {
        const auto& curve = graph.CurveAt(c);
        // Colours go by the order of drawing and repeat from the eleventh curve on.
        const char* colour = kPalette[k++ % std::size(kPalette)];
        std::string path;
        bool pen = false;
        for (size_t i = 0; i < curve.size(); ++i) {
            const double x = curve.X(i), y = curve.Y(i);
            // A missing point lifts the pen, so the next usable one starts with "M" and the curve
            // shows a gap instead of a line across it.
            if (!Usable(x) || !Usable(y)) {
                pen = false;
                continue;
            }
            path += (pen ? " L" : " M") + Num(px(x)) + " " + Num(py(y));
            pen = true;
        }
        svg << "<path d=\"" << path << "\" fill=\"none\" stroke=\"" << colour
            << "\" stroke-width=\"1.5\"/>\n";
        // Past the legend's room a curve is still drawn, only not listed, so this test must follow
        // the path.
        if (listed >= room) continue;
        const int ly = top + 10 + line * listed++;
        svg << "<line x1=\"" << left + plotW + 15 << "\" y1=\"" << ly << "\" x2=\""
            << left + plotW + 40 << "\" y2=\"" << ly << "\" stroke=\"" << colour
            << "\" stroke-width=\"2\"/>\n";
        svg << "<text x=\"" << left + plotW + 45 << "\" y=\"" << ly + 4 << "\">"
            << XmlText::Escape(ShownValue::Name(curve.name)) << "</text>\n";
    }
    // The closing lines share ly and move it down as they are written, so any of them may be
    // absent without leaving a hole.
    int ly = top + 10 + line * listed + 4;
    if (listed < drawn) {
        svg << "<text x=\"" << left + plotW + 15 << "\" y=\"" << ly << "\" font-style=\"italic\">"
            << XmlText::Escape(Replace(labels.moreCurves, "%d", std::to_string(drawn - listed)))
            << "</text>\n";
        ly += line;
    }
    if (thinned) {
        const std::string text = Replace(Replace(labels.chosenCurves, "%d", std::to_string(drawn)),
                                         "%d", std::to_string(withPoints.size()));
        svg << "<text x=\"" << left + plotW + 15 << "\" y=\"" << ly << "\" font-style=\"italic\">"
            << XmlText::Escape(text) << "</text>\n";
        ly += line;
    }
    if (!labels.note.empty())
        svg << "<text x=\"" << left + plotW + 15 << "\" y=\"" << ly << "\" font-style=\"italic\">"
            << XmlText::Escape(labels.note) << "</text>\n";
    svg << "</svg>\n";
    return svg.str();
}

void WriteGraphSvg(const QVGraphControl& graph, const PlotLabels& labels, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << GraphToSvg(graph, labels);
    // Closing flushes the buffer, so the test after it also catches a write that fails late, for
    // instance on a full disk, as well as a file that could not be opened.
    out.close();
    if (!out) Raise(ErrorNumbers::kPathFileAccessError, "Cannot write the picture " + path);
}

}  // namespace zuno::workbench
