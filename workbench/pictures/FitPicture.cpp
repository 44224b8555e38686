/*
 * Draws a fit as SVG text: the data with their curve, and below them the residuals when there are
 * any. FitSvg first settles the panel heights and the value ranges, then appends the elements in
 * paint order, later ones over earlier ones. The calls for one panel must get the same ranges and
 * edges, since each maps values to pixels on its own. Points that are not finite are left out of
 * the ranges and the drawing.
 */
#include "workbench/pictures/FitPicture.h"

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"
#include "workbench/pictures/AxisTicks.h"
#include "workbench/pictures/XmlText.h"

namespace zuno::workbench::analysis {
namespace {

// Margins in pixels; the left one holds the y tick labels and the rotated title, kGap separates
// the two panels.
constexpr double kLeft = 80, kRight = 20, kTop = 40, kGap = 40, kBottom = 50;

std::string Num(double v) { return NumberText::Fixed(v, 1); }

struct Range {
    double low = 0, high = 1;
    // Values that are not finite are passed over; with none left the default 0 to 1 stays. Equal
    // values would leave Map a zero width to divide by, so the range grows by 0.5 each way: a lone
    // 3 gives 2.5 to 3.5.
    void Fit(const std::vector<double>& v) {
        bool any = false;
        for (double x : v)
            if (std::isfinite(x)) {
                if (!any) low = high = x;
                low = std::min(low, x);
                high = std::max(high, x);
                any = true;
            }
        if (!(high > low)) {
            low -= 0.5;
            high += 0.5;
        }
    }
    // SVG's y grows downwards, so callers pass the bottom edge as from and the top as to: in a
    // range of 0 to 10 between 400 and 40, the value 5 lands at 220.
    double Map(double v, double from, double to) const {
        return from + (v - low) / (high - low) * (to - from);
    }
};

// A panel's frame, ticks and labels.
std::string Frame(const Range& xr, const Range& yr, double left, double right, double top,
                  double bottom, bool xTicks, char separator) {
    std::string out = "<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" +
                      Num(right - left) + "\" height=\"" + Num(bottom - top) +
                      "\" fill=\"none\" stroke=\"#444\"/>\n";
    const AxisTicks::Spacing ys = AxisTicks::Choose(yr.low, yr.high);
    for (double yv : AxisTicks::Values(yr.low, yr.high, ys)) {
        const double py = yr.Map(yv, bottom, top);
        out += "<text x=\"" + Num(left - 6) + "\" y=\"" + Num(py + 4) +
               "\" text-anchor=\"end\" font-size=\"11\">" + AxisTicks::Label(yv, ys, separator) +
               "</text>\n";
    }
    // The upper panel leaves the x ticks to the residual panel, which has the same x range.
    if (!xTicks) return out;
    const AxisTicks::Spacing xs = AxisTicks::Choose(xr.low, xr.high);
    for (double xv : AxisTicks::Values(xr.low, xr.high, xs)) {
        out += "<text x=\"" + Num(xr.Map(xv, left, right)) + "\" y=\"" + Num(bottom + 16) +
               "\" text-anchor=\"middle\" font-size=\"11\">" + AxisTicks::Label(xv, xs, separator) +
               "</text>\n";
    }
    return out;
}

std::string Polyline(const std::vector<double>& x, const std::vector<double>& y, const Range& xr,
                     const Range& yr, double left, double right, double top, double bottom) {
    std::string points;
    // Ends with the shorter list. A point that is not finite is dropped and its neighbours are
    // joined, so a gap does not break the line.
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i]))
            points += Num(xr.Map(x[i], left, right)) + "," + Num(yr.Map(y[i], bottom, top)) + " ";
    return "<polyline fill=\"none\" stroke=\"#c0392b\" stroke-width=\"2\" points=\"" + points +
           "\"/>\n";
}

std::string Dots(const std::vector<double>& x, const std::vector<double>& y, const Range& xr,
                 const Range& yr, double left, double right, double top, double bottom) {
    std::string out;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i]))
            out += "<circle cx=\"" + Num(xr.Map(x[i], left, right)) + "\" cy=\"" +
                   Num(yr.Map(y[i], bottom, top)) + "\" r=\"2.5\" fill=\"#1f4e79\"/>\n";
    return out;
}

// The residuals are in the data's unit: "absorbance [A]" gives "residual [A]".
std::string ResidualLabel(const std::string& name, const std::string& yLabel) {
    // The last bracket counts: "signal [raw] [mV]" gives "[mV]".
    const size_t open = yLabel.rfind('[');
    return open == std::string::npos ? name : name + " " + yLabel.substr(open);
}

}  // namespace

std::string FitSvg(const FitPicture& p, int width, int height) {
    const double w = width, h = height;
    const double right = w - kRight;
    const bool fitted = !p.fitted.empty();
    // Without a fit there are no residuals: the data take the whole height, so the x title
    // stays under its own ticks.
    const double mainBottom = fitted ? kTop + (h - kTop - kBottom - kGap) * 0.72 : h - kBottom;
    // At a height of 640 the data panel ends at 40 + 510 * 0.72 = 407.2, and the residuals run
    // from 447.2 to 590.
    const double residualTop = mainBottom + kGap, residualBottom = h - kBottom;
    Range xr, yr, rr;
    xr.Fit(p.x);
    // One y range covers data, fitted values and curve, so a curve that rises above the points
    // still fits the panel's height.
    std::vector<double> all = p.y;
    all.insert(all.end(), p.fitted.begin(), p.fitted.end());
    all.insert(all.end(), p.curveY.begin(), p.curveY.end());
    yr.Fit(all);
    std::vector<double> residuals;
    // Differences that are not finite stay in the list, so that residual i still belongs to x i.
    for (size_t i = 0; i < p.y.size() && i < p.fitted.size(); ++i)
        residuals.push_back(p.y[i] - p.fitted[i]);
    rr.Fit(residuals);
    // The larger side counts both ways, which puts zero at mid-height: residuals from -0.2 to 0.5
    // give -0.5 to 0.5.
    const double extent = std::max(std::fabs(rr.low), std::fabs(rr.high));
    rr.low = -extent;
    rr.high = extent;

    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) + "\">\n" +
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" + "<text x=\"" +
                      Num(w / 2) + "\" y=\"24\" text-anchor=\"middle\" " + "font-size=\"15\">" +
                      XmlText::Escape(p.title) + "</text>\n";
    out += Frame(xr, yr, kLeft, right, kTop, mainBottom, residuals.empty(), p.decimalSeparator);
    out += Dots(p.x, p.y, xr, yr, kLeft, right, kTop, mainBottom);
    if (!p.curveX.empty())
        out += Polyline(p.curveX, p.curveY, xr, yr, kLeft, right, kTop, mainBottom);
    else if (fitted)
        out += Polyline(p.x, p.fitted, xr, yr, kLeft, right, kTop, mainBottom);
    out += "<text x=\"16\" y=\"" + Num((kTop + mainBottom) / 2) +
           "\" font-size=\"12\" transform=\"rotate(-90 16 " + Num((kTop + mainBottom) / 2) +
           ")\" text-anchor=\"middle\">" + XmlText::Escape(p.yLabel) + "</text>\n";
    for (size_t i = 0; i < p.notes.size(); ++i)
        out += "<text x=\"" + Num(kLeft + 10) + "\" y=\"" + Num(kTop + 18 + 16.0 * i) +
               "\" font-size=\"12\">" + XmlText::Escape(p.notes[i]) + "</text>\n";
    if (!residuals.empty()) {
        out += Frame(xr, rr, kLeft, right, residualTop, residualBottom, true, p.decimalSeparator);
        const double zero = rr.Map(0, residualBottom, residualTop);
        out += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(zero) + "\" x2=\"" + Num(right) +
               "\" y2=\"" + Num(zero) + "\" stroke=\"#999\" stroke-dasharray=\"4 3\"/>\n";
        out += Dots(p.x, residuals, xr, rr, kLeft, right, residualTop, residualBottom);
        out += "<text x=\"16\" y=\"" + Num((residualTop + residualBottom) / 2) +
               "\" font-size=\"12\" transform=\"rotate(-90 16 " +
               Num((residualTop + residualBottom) / 2) + ")\" text-anchor=\"middle\">" +
               XmlText::Escape(ResidualLabel(p.residualName, p.yLabel)) + "</text>\n";
    }
    out += "<text x=\"" + Num((kLeft + right) / 2) + "\" y=\"" + Num(h - 12) +
           "\" text-anchor=\"middle\" font-size=\"12\">" + XmlText::Escape(p.xLabel) + "</text>\n";
    return out + "</svg>\n";
}

}  // namespace zuno::workbench::analysis
