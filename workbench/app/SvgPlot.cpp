/*
 * Draws a graph control as SVG text and writes it to a file. GraphToSvg first fixes both axis
 * ranges from the control's limits and the usable curve values, and all later steps rest on them:
 * the mapping to pixels, the tick spacing and the labels. Elements are painted in the order they
 * are written, so background, frame, ticks and grid come before the curves and lie beneath them.
 */
#include "workbench/app/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Error.h"
#include "workbench/output/XmlText.h"
#include "workbench/services/MissingValues.h"
#include "workbench/services/NumberText.h"

namespace zuno::workbench {
namespace {

constexpr const char* kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                    "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};

// The classic locale guarantees a decimal point, which SVG coordinates need whatever the program's
// locale is.
std::string Num(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s.precision(2);
    s << std::fixed << v;
    return s.str();
}

bool Usable(double v) { return std::isfinite(v) && v != Missing::kNumber; }

struct Range {
    double lo, hi;
};

// The axis range the module set, widened to the data when the data lies outside it (or the
// axis has an automatic maximum), so that nothing measured is cut off.
Range AxisRange(const QVGraphControl& graph, int axis) {
    Range r{graph.AxisMin(axis), graph.AxisMax(axis)};
    // Starting from reversed infinities, a graph without usable values keeps dataLo above dataHi,
    // and the data is then left out of the range.
    double dataLo = INFINITY, dataHi = -INFINITY;
    for (int32_t c = 1; c <= graph.CurveCount(); ++c) {
        const auto& curve = graph.CurveAt(c);
        const auto& values = axis == 1 ? curve.x : curve.y;
        for (double v : values)
            if (Usable(v)) dataLo = std::min(dataLo, v), dataHi = std::max(dataHi, v);
    }
    if (dataLo <= dataHi) {
        // An automatic maximum follows the data downwards too: an axis of 0 to 100 with values up
        // to 40 ends at 40.
        if (graph.AutoMax(axis) || dataHi > r.hi) r.hi = dataHi;
        if (dataLo < r.lo) r.lo = dataLo;
        // Values that fill only a sliver of the axis (absorbances on an axis of 0 to 100) are
        // shown on their own range, with a margin, so that their shape can be seen.
        const double span = dataHi - dataLo;
        // Values from 0.2 to 0.7 on an axis of 0 to 100 have a span of 0.5, below 25, so the axis
        // becomes 0.15 to 0.75. A flat curve is excluded, as its span of 0 would leave no range.
        if (axis == 2 && span > 0 && span < (r.hi - r.lo) / 4) {
            r.lo = dataLo - span * 0.1;
            r.hi = dataHi + span * 0.1;
        }
    }
    // The width must be positive: the pixel mapping divides by it and NiceStep takes its
    // logarithm.
    if (!(r.hi > r.lo)) r.hi = r.lo + 1;
    return r;
}

// A tick spacing of 1, 2 or 5 times a power of ten giving about five ticks over the range.
double NiceStep(const Range& r) {
    // For 0 to 70 the raw step is 14 and the power 10; 1 x 10 is too small, so the step is 20. A
    // raw step of 60 exceeds 5 x 10 and gives 100.
    const double raw = (r.hi - r.lo) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

// The tick label in the axis's number format; without one, with the decimals the spacing needs.
std::string Label(double v, const std::string& format, double step) {
    std::string pattern = format;
    if (pattern.empty()) {
        // A step of 0.2 gives one decimal and a step of 20 none. The small addend keeps a power of
        // ten whose logarithm falls just short of a whole number from gaining a decimal.
        const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
        pattern = decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
    }
    try {
        // A pattern that Format refuses costs only the formatting, not the picture.
        return NumberText::Format(v, pattern, '.');
    } catch (const RuntimeError&) {
        return Num(v);
    }
}

std::string AxisTitle(const QVGraphControl& graph, int axis) {
    std::string title = graph.AxisCaption(axis);
    if (!graph.AxisUnit(axis).empty()) title += " [" + graph.AxisUnit(axis) + "]";
    return title;
}

}  // namespace

std::string GraphToSvg(const QVGraphControl& graph, const std::string& title, int width,
                       int height) {
    const int left = 80, right = 200, top = 50, bottom = 60;
    const double plotW = width - left - right, plotH = height - top - bottom;
    const Range rx = AxisRange(graph, 1), ry = AxisRange(graph, 2);
    auto px = [&](double x) { return left + (x - rx.lo) / (rx.hi - rx.lo) * plotW; };
    // SVG's y grows downwards, so the lowest value lands on the plot's bottom edge and the highest
    // on its top.
    auto py = [&](double y) { return top + plotH - (y - ry.lo) / (ry.hi - ry.lo) * plotH; };

    std::ostringstream svg;
    svg.imbue(std::locale::classic());
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"Tahoma, DejaVu Sans, sans-serif\" font-size=\"12\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << width / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">"
        << XmlText::Escape(title) << "</text>\n";
    svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << Num(plotW) << "\" height=\""
        << Num(plotH) << "\" fill=\"none\" stroke=\"black\"/>\n";

    const double stepX = NiceStep(rx), stepY = NiceStep(ry);
    // Begins at the first multiple of the step inside the range: from 12 with a step of 20 that is
    // 20. The tolerances keep ticks at either end from being lost to rounding.
    for (double x = std::ceil(rx.lo / stepX - 1e-9) * stepX; x <= rx.hi + stepX * 1e-9;
         x += stepX) {
        svg << "<line x1=\"" << Num(px(x)) << "\" y1=\"" << Num(top + plotH) << "\" x2=\""
            << Num(px(x)) << "\" y2=\"" << Num(top + plotH + 5) << "\" stroke=\"black\"/>\n";
        svg << "<text x=\"" << Num(px(x)) << "\" y=\"" << Num(top + plotH + 20)
            << "\" text-anchor=\"middle\">" << XmlText::Escape(Label(x, graph.AxisFormat(1), stepX))
            << "</text>\n";
    }
    for (double y = std::ceil(ry.lo / stepY - 1e-9) * stepY; y <= ry.hi + stepY * 1e-9;
         y += stepY) {
        if (graph.ShowGrid(2))
            svg << "<line x1=\"" << left << "\" y1=\"" << Num(py(y)) << "\" x2=\""
                << Num(left + plotW) << "\" y2=\"" << Num(py(y)) << "\" stroke=\"#e0e0e0\"/>\n";
        svg << "<line x1=\"" << left - 5 << "\" y1=\"" << Num(py(y)) << "\" x2=\"" << left
            << "\" y2=\"" << Num(py(y)) << "\" stroke=\"black\"/>\n";
        svg << "<text x=\"" << left - 8 << "\" y=\"" << Num(py(y) + 4) << "\" text-anchor=\"end\">"
            << XmlText::Escape(Label(y, graph.AxisFormat(2), stepY)) << "</text>\n";
    }
    svg << "<text x=\"" << Num(left + plotW / 2) << "\" y=\"" << height - 15
        << "\" text-anchor=\"middle\">" << XmlText::Escape(AxisTitle(graph, 1)) << "</text>\n";
    svg << "<text transform=\"translate(20," << Num(top + plotH / 2)
        << ") rotate(-90)\" text-anchor=\"middle\">" << XmlText::Escape(AxisTitle(graph, 2))
        << "</text>\n";

    for (int32_t c = 1; c <= graph.CurveCount(); ++c) {
        const auto& curve = graph.CurveAt(c);
        // Curves count from 1, and the eleventh takes the first colour again.
        const char* colour = kPalette[(c - 1) % std::size(kPalette)];
        std::string path;
        bool pen = false;
        const size_t n = std::min(curve.x.size(), curve.y.size());
        for (size_t i = 0; i < n; ++i) {
            if (!Usable(curve.x[i]) || !Usable(curve.y[i])) {
                // Lifting the pen makes the next usable point start with a move, so no line
                // bridges the gap.
                pen = false;
                continue;
            }
            path += (pen ? " L" : " M") + Num(px(curve.x[i])) + " " + Num(py(curve.y[i]));
            pen = true;
        }
        if (!path.empty())
            svg << "<path d=\"" << path << "\" fill=\"none\" stroke=\"" << colour
                << "\" stroke-width=\"1.5\" clip-path=\"none\"/>\n";
        const int ly = top + 10 + 18 * (c - 1);
        // Legend rows are 18 apart and stop at the plot's bottom; at a height of 560 there is room
        // for 25. Later curves are drawn without an entry.
        if (ly < height - bottom) {
            svg << "<line x1=\"" << left + plotW + 15 << "\" y1=\"" << ly << "\" x2=\""
                << left + plotW + 40 << "\" y2=\"" << ly << "\" stroke=\"" << colour
                << "\" stroke-width=\"2\"/>\n";
            svg << "<text x=\"" << left + plotW + 45 << "\" y=\"" << ly + 4 << "\">"
                << XmlText::Escape(curve.name) << "</text>\n";
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

void WriteGraphSvg(const QVGraphControl& graph, const std::string& title, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << GraphToSvg(graph, title);
    // Closing flushes the buffer, so the test afterwards catches late write errors as well as a
    // failed open.
    out.close();
    if (!out) Raise(75, "Cannot write the picture " + path);
}

}  // namespace zuno::workbench
