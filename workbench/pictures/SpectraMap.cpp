/*
 * Draws a series of spectra as a false-colour map in SVG, with axes and a colour scale. RangesOf
 * finds the spans of x, y and z; Cells then assigns positions of the series to pixel columns and
 * rows, and SpectraMapPixels averages z over each pair of them into a palette index. SpectraMapSvg
 * embeds those pixels as a PNG, stretches it over the plot and places ticks with the same ranges,
 * so that ticks and colours agree. The series is read through map.z more than once for a picture,
 * so z must give the same answers throughout.
 */
#include "workbench/pictures/SpectraMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "host/MissingValues.h"
#include "workbench/pictures/AxisTicks.h"
#include "workbench/pictures/PngImage.h"
#include "workbench/pictures/XmlText.h"

namespace zuno::workbench {
namespace {

// These two equal kMapLevels and kMapMissing in the header, which callers of SpectraMapPixels rely
// on; change them together. Scale and missing marker fill the 256 values of a byte exactly.
constexpr int kLevels = 255;       // palette indices 0 ... 254 are the scale
constexpr uint8_t kMissing = 255;  // grey

bool Usable(double v) { return std::isfinite(v) && v != Missing::kNumber; }

// Dark blue through green to yellow, even in lightness, so that a print in grey still reads.
std::vector<PngImage::Colour> Palette() {
    static const double anchors[][3] = {
        {68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    constexpr int kAnchors = 5;
    std::vector<PngImage::Colour> palette;
    for (int i = 0; i < kLevels; ++i) {
        // The position on the anchors, from 0 to 4: level 127 gives 2, which is the third anchor
        // unmixed. The last level gives 4; a is held at 3 there, so f becomes 1 and anchors[a + 1]
        // stays inside the table.
        const double at = static_cast<double>(i) / (kLevels - 1) * (kAnchors - 1);
        const int a = std::min(kAnchors - 2, static_cast<int>(at));
        const double f = at - a;
        PngImage::Colour c{};
        for (int k = 0; k < 3; ++k)
            c[k] =
                static_cast<uint8_t>(std::lround(anchors[a][k] * (1 - f) + anchors[a + 1][k] * f));
        palette.push_back(c);
    }
    // Must come right after the scale, since its index, 255, has to equal kMissing.
    palette.push_back({221, 221, 221});
    return palette;
}

// The span of the usable values taken so far. It starts inverted, so the first value sets both
// ends. Call Settle once after the last Take and before dividing by hi - lo: it turns an empty
// span into 0 to 1 and a flat one, such as 5 to 5, into 5 to 6.
struct Range {
    double lo = INFINITY, hi = -INFINITY;
    void Take(double v) {
        if (!Usable(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    void Settle() {
        if (!(lo <= hi)) lo = 0, hi = 1;
        if (!(hi > lo)) hi = lo + 1;
    }
};

// For each of `pixels` cells of an axis, the positions whose value falls into it; a cell into
// which none falls takes the position nearest its middle. `downwards` counts cells from hi.
std::vector<std::vector<size_t>> Cells(const std::vector<double>& values, const Range& r,
                                       int pixels, bool downwards) {
    std::vector<std::vector<size_t>> cells(static_cast<size_t>(pixels));
    const double width = (r.hi - r.lo) / pixels;
    auto cellOf = [&](double v) {
        const double offset = downwards ? r.hi - v : v - r.lo;
        // The clamp takes in the far end of the range: with values 0, 1, 2, 3 on three cells of
        // width 1, the value 3 would fall into cell 3 and joins 2 in the last one instead.
        return std::clamp(static_cast<int>(offset / width), 0, pixels - 1);
    };
    for (size_t i = 0; i < values.size(); ++i)
        if (Usable(values[i])) cells[static_cast<size_t>(cellOf(values[i]))].push_back(i);
    // Values 0 and 10 on four cells fill only the outer two; the middles 3.75 and 6.25 of the
    // others then take 0 and 10. On a tie the earlier position stays. If the axis has no usable
    // value at all, the cells remain empty and their pixels stay grey.
    for (int p = 0; p < pixels; ++p) {
        auto& cell = cells[static_cast<size_t>(p)];
        if (!cell.empty()) continue;
        const double middle = downwards ? r.hi - (p + 0.5) * width : r.lo + (p + 0.5) * width;
        size_t best = values.size();
        for (size_t i = 0; i < values.size(); ++i)
            if (Usable(values[i]) &&
                (best == values.size() ||
                 std::fabs(values[i] - middle) < std::fabs(values[best] - middle)))
                best = i;
        if (best < values.size()) cell.push_back(best);
    }
    return cells;
}

std::string Num(double v) { return XmlText::Coordinate(v); }

std::string Image(double x, double y, double w, double h, const std::string& png) {
    // The address is written twice because older SVG readers know only xlink:href and newer ones
    // prefer href. The enclosing svg element must therefore declare the xlink namespace. Turning
    // off the aspect ratio lets a small picture fill the whole box, and pixelated rendering asks
    // for hard cell edges instead of blended colours.
    const std::string address = "data:image/png;base64," + PngImage::Base64(png);
    return "<image x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" +
           Num(h) + "\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" href=\"" +
           address + "\" xlink:href=\"" + address + "\"/>\n";
}

struct MapRanges {
    Range x, y, z;
};

// Reads z at every point of every scan, so the cost grows with the whole series and not with the
// picture. Without a z function the value range settles to 0 to 1.
MapRanges RangesOf(const SpectraMap& map) {
    MapRanges r;
    for (double v : map.x) r.x.Take(v);
    for (double v : map.y) r.y.Take(v);
    if (map.z)
        for (size_t k = 0; k < map.y.size(); ++k)
            for (size_t i = 0; i < map.x.size(); ++i) r.z.Take(map.z(k, i));
    r.x.Settle();
    r.y.Settle();
    r.z.Settle();
    return r;
}

}  // namespace

std::vector<uint8_t> SpectraMapPixels(const SpectraMap& map, int width, int height) {
    const MapRanges r = RangesOf(map);
    // Each pixel the mean of the values that fall into it.
    const auto columns = Cells(map.x, r.x, width, false);
    const auto rows = Cells(map.y, r.y, height, true);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), kMissing);
    // Calling an empty std::function would throw, so a map without values comes back wholly grey.
    if (!map.z) return pixels;
    for (int row = 0; row < height; ++row) {
        for (int c = 0; c < width; ++c) {
            double sum = 0;
            size_t count = 0;
            for (size_t k : rows[static_cast<size_t>(row)])
                for (size_t i : columns[static_cast<size_t>(c)]) {
                    const double v = map.z(k, i);
                    if (Usable(v)) sum += v, ++count;
                }
            if (count == 0) continue;
            // The mean's place in the value range, rounded to a level: a mean of 5 in a range of 0
            // to 10 gives 0.5 * 254 + 0.5 = 127.5, cut to 127. The clamp ends at 254, so a
            // measured pixel cannot take the index for missing ones.
            const double f = (sum / static_cast<double>(count) - r.z.lo) / (r.z.hi - r.z.lo);
            pixels[static_cast<size_t>(row) * width + c] = static_cast<uint8_t>(
                std::clamp(static_cast<int>(f * (kLevels - 1) + 0.5), 0, kLevels - 1));
        }
    }
    return pixels;
}

std::string SpectraMapSvg(const SpectraMap& map, const PlotLabels& labels, int width, int height) {
    const int left = 80, right = 200, top = 50, bottom = 60;
    // At the default 900 x 560 the plot is 620 x 450. Neither side goes below 1, because
    // PngImage::Indexed raises on an empty picture.
    const int plotW = std::max(1, width - left - right), plotH = std::max(1, height - top - bottom);
    const MapRanges ranges = RangesOf(map);
    const Range &rx = ranges.x, &ry = ranges.y, &rz = ranges.z;
    // No finer than the series: a short series is a small picture, drawn large.
    const int imageW = std::max(1, std::min(plotW, static_cast<int>(map.x.size())));
    const int imageH = std::max(1, std::min(plotH, static_cast<int>(map.y.size())));
    const std::vector<uint8_t> pixels = SpectraMapPixels(map, imageW, imageH);
    const auto palette = Palette();
    // One column of pixels, top row first: row 0 holds level 254 and the last row level 0. This
    // matches pz below, which puts the highest value at the top.
    std::vector<uint8_t> scale(kLevels);
    for (int i = 0; i < kLevels; ++i)
        scale[static_cast<size_t>(i)] = static_cast<uint8_t>(kLevels - 1 - i);

    const char separator = labels.decimalSeparator;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\""
        << width << "\" height=\"" << height
        << "\" font-family=\"Tahoma, DejaVu Sans, sans-serif\" font-size=\"12\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    if (!labels.title.empty())
        svg << "<text x=\"" << width / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">"
            << XmlText::Escape(labels.title) << "</text>\n";
    svg << Image(left, top, plotW, plotH, PngImage::Indexed(imageW, imageH, pixels, palette));
    svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << plotW << "\" height=\""
        << plotH << "\" fill=\"none\" stroke=\"black\"/>\n";

    // Linear from data to picture: the lowest x falls on the left edge and the highest on the
    // right. SVG counts y downwards, so py subtracts from the bottom edge.
    auto px = [&](double x) { return left + (x - rx.lo) / (rx.hi - rx.lo) * plotW; };
    auto py = [&](double y) { return top + plotH - (y - ry.lo) / (ry.hi - ry.lo) * plotH; };
    const AxisTicks::Spacing tx = AxisTicks::Choose(rx.lo, rx.hi);
    for (double x : AxisTicks::Values(rx.lo, rx.hi, tx)) {
        svg << "<line x1=\"" << Num(px(x)) << "\" y1=\"" << top + plotH << "\" x2=\"" << Num(px(x))
            << "\" y2=\"" << top + plotH + 5 << "\" stroke=\"black\"/>\n";
        svg << "<text x=\"" << Num(px(x)) << "\" y=\"" << top + plotH + 20
            << "\" text-anchor=\"middle\">" << XmlText::Escape(AxisTicks::Label(x, tx, separator))
            << "</text>\n";
    }
    const AxisTicks::Spacing ty = AxisTicks::Choose(ry.lo, ry.hi);
    for (double y : AxisTicks::Values(ry.lo, ry.hi, ty)) {
        svg << "<line x1=\"" << left - 5 << "\" y1=\"" << Num(py(y)) << "\" x2=\"" << left
            << "\" y2=\"" << Num(py(y)) << "\" stroke=\"black\"/>\n";
        svg << "<text x=\"" << left - 8 << "\" y=\"" << Num(py(y) + 4) << "\" text-anchor=\"end\">"
            << XmlText::Escape(AxisTicks::Label(y, ty, separator)) << "</text>\n";
    }
    svg << "<text x=\"" << left + plotW / 2 << "\" y=\"" << height - 15
        << "\" text-anchor=\"middle\">" << XmlText::Escape(map.xTitle) << "</text>\n";
    svg << "<text transform=\"translate(20," << top + plotH / 2
        << ") rotate(-90)\" text-anchor=\"middle\">" << XmlText::Escape(map.yTitle) << "</text>\n";

    // The colour scale: the lowest value at the bottom, the highest at the top.
    const int barX = left + plotW + 30, barW = 18;
    svg << Image(barX, top, barW, plotH, PngImage::Indexed(1, kLevels, scale, palette));
    svg << "<rect x=\"" << barX << "\" y=\"" << top << "\" width=\"" << barW << "\" height=\""
        << plotH << "\" fill=\"none\" stroke=\"black\"/>\n";
    auto pz = [&](double z) { return top + plotH - (z - rz.lo) / (rz.hi - rz.lo) * plotH; };
    const AxisTicks::Spacing tz = AxisTicks::Choose(rz.lo, rz.hi);
    for (double z : AxisTicks::Values(rz.lo, rz.hi, tz)) {
        svg << "<line x1=\"" << barX + barW << "\" y1=\"" << Num(pz(z)) << "\" x2=\""
            << barX + barW + 5 << "\" y2=\"" << Num(pz(z)) << "\" stroke=\"black\"/>\n";
        svg << "<text x=\"" << barX + barW + 8 << "\" y=\"" << Num(pz(z) + 4) << "\">"
            << XmlText::Escape(AxisTicks::Label(z, tz, separator)) << "</text>\n";
    }
    // The title stands 80 px right of the bar, past the tick labels that start at 8 px; both have
    // to fit into the right margin of 200.
    svg << "<text transform=\"translate(" << barX + barW + 80 << "," << top + plotH / 2
        << ") rotate(-90)\" text-anchor=\"middle\">" << XmlText::Escape(map.zTitle) << "</text>\n";
    if (!labels.note.empty())
        svg << "<text x=\"" << left << "\" y=\"" << top - 8 << "\" font-style=\"italic\">"
            << XmlText::Escape(labels.note) << "</text>\n";
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace zuno::workbench
