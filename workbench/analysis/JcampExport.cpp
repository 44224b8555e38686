#include "workbench/analysis/JcampExport.h"

#include <algorithm>
#include <cmath>

#include "platform/Conversions.h"

namespace zuno::workbench::analysis::JcampExport {
namespace {

constexpr size_t kValuesPerLine = 8;  // keeps lines under 80 characters

// JCAMP-DX is ASCII: the degree sign becomes "deg", other bytes beyond ASCII "?", line breaks
// and "=" (which would end a label) spaces.
std::string Ascii(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The bytes C2 B0 are the degree sign in UTF-8; the second byte is consumed here too, or
        // it would add a "?".
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xB0) {
            out += "deg";
            ++i;
        } else if (c >= 0x80) {
            // Skips the continuation bytes, so a character of several bytes yields a single "?".
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
                ++i;
            out += '?';
        } else if (c == '\r' || c == '\n') {
            out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The first "=" of a record separates label from value, so only labels lose theirs; values keep
// them.
std::string Label(const std::string& label) {
    std::string out = Ascii(label);
    for (char& c : out)
        if (c == '=') c = ' ';
    return out;
}

std::string Record(const std::string& label, const std::string& value) {
    return "##" + Label(label) + "=" + Ascii(value) + "\n";
}

int32_t Scaled(double v, int decimals) { return ToLong(v * std::pow(10.0, decimals)); }

// The value an ordinate integer stands for, as decimal text: exactly what a reader gets back
// from the integer and its factor, with no binary rounding added ("0.809928", not
// "0.8099280000000001").
std::string DecimalText(int32_t scaled, int decimals) {
    const bool negative = scaled < 0;
    std::string digits = std::to_string(negative ? -static_cast<int64_t>(scaled) : scaled);
    if (decimals > 0) {
        if (digits.size() <= static_cast<size_t>(decimals))
            digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    return (negative && digits != "0" ? "-" : "") + digits;
}

// A value taken into the block's unit: a scale of a power of ten below one divides, so that
// 80.9928 %T becomes the transmittance 0.809928 rather than 80.9928 x 0.01.
double InBlockUnit(double v, double scale) {
    if (scale > 0 && scale < 1) {
        const double inverse = std::nearbyint(1.0 / scale);
        if (std::fabs(inverse * scale - 1.0) < 1e-12) return v / inverse;
    }
    return v * scale;
}

}  // namespace

// Tries 0, 1, 2 and so on, and returns the first count at which the finite values are whole
// numbers after scaling. For 0.5 and 0.25 one decimal leaves 2.5, two give 50 and 25, so the
// result is 2. If no count fits exactly, the largest permitted one is returned; an empty list
// gives 0.
int DecimalsFor(const std::vector<double>& v, int limit) {
    double largest = 0;
    for (double x : v)
        if (std::isfinite(x)) largest = std::max(largest, std::fabs(x));
    int best = 0;
    for (int d = 0; d <= limit; ++d) {
        const double scale = std::pow(10.0, d);
        // best still holds the previous count here. With a largest value of 300, seven decimals
        // would need 3000000000, so six is the most.
        if (largest * scale >= 2147483647.0) break;
        best = d;
        bool exact = true;
        for (double x : v)
            if (std::isfinite(x) && std::fabs(x * scale - std::nearbyint(x * scale)) > 1e-6) {
                exact = false;
                break;
            }
        if (exact) return d;
    }
    return best;
}

std::string BlockText(const JcampBlock& block, const HeaderLines& common, int blockId) {
    std::vector<double> x, y;
    for (size_t i = 0; i < block.x.size() && i < block.y.size(); ++i) {
        x.push_back(block.x[i]);
        y.push_back(InBlockUnit(block.y[i], block.yScale));
    }
    // Unmeasured points at the ends are not part of the curve.
    size_t first = 0, end = y.size();
    while (first < end && !std::isfinite(y[first])) ++first;
    while (end > first && !std::isfinite(y[end - 1])) --end;
    x = std::vector<double>(x.begin() + static_cast<long>(first),
                            x.begin() + static_cast<long>(end));
    y = std::vector<double>(y.begin() + static_cast<long>(first),
                            y.begin() + static_cast<long>(end));
    const bool gaps = std::any_of(y.begin(), y.end(), [](double v) { return !std::isfinite(v); });
    bool even = x.size() >= 2;
    const double delta = even ? (x.back() - x.front()) / static_cast<double>(x.size() - 1) : 0;
    for (size_t i = 1; even && i < x.size(); ++i)
        even = std::fabs(x[i] - x[i - 1] - delta) <= 1e-6 * std::fabs(delta) && delta != 0;

    const int xd = DecimalsFor(x, 6), yd = DecimalsFor(y);
    const std::string xFactor = CsvExport::Number(std::pow(10.0, -xd));
    const std::string yFactor = CsvExport::Number(std::pow(10.0, -yd));
    std::string out = Record("TITLE", block.title) + Record("JCAMP-DX", "5.01") +
                      Record("DATA TYPE", "UV/VIS SPECTRUM");
    if (blockId > 0) out += Record("BLOCK_ID", std::to_string(blockId));
    for (const auto& [label, value] : common) out += Record(label, value);
    for (const auto& [label, value] : block.records) out += Record(label, value);
    out += Record("XUNITS", block.xUnits) + Record("YUNITS", block.yUnits) +
           Record("XFACTOR", xFactor) + Record("YFACTOR", yFactor);
    // Every number of the block is the text of the integer written for it, so the records and
    // the table agree to the last digit.
    std::vector<double> measured;
    for (double v : y)
        if (std::isfinite(v)) measured.push_back(v);
    if (!measured.empty()) {
        const auto [low, high] = std::minmax_element(measured.begin(), measured.end());
        out += Record("FIRSTX", DecimalText(Scaled(x.front(), xd), xd)) +
               Record("LASTX", DecimalText(Scaled(x.back(), xd), xd)) +
               Record("FIRSTY", DecimalText(Scaled(y.front(), yd), yd)) +
               Record("MINY", DecimalText(Scaled(*low, yd), yd)) +
               Record("MAXY", DecimalText(Scaled(*high, yd), yd));
    }
    if (even && !gaps) {
        out += Record("DELTAX", CsvExport::Number(delta)) +
               Record("NPOINTS", std::to_string(y.size())) + Record("XYDATA", "(X++(Y..Y))");
        for (size_t i = 0; i < y.size(); i += kValuesPerLine) {
            out += std::to_string(Scaled(x[i], xd));
            for (size_t k = i; k < std::min(i + kValuesPerLine, y.size()); ++k)
                out += " " + std::to_string(Scaled(y[k], yd));
            out += "\n";
        }
    } else {
        // The tabular form of the standard for points that are not evenly spaced; readers take
        // it where they skip XYPOINTS.
        out +=
            Record("NPOINTS", std::to_string(measured.size())) + Record("PEAK TABLE", "(XY..XY)");
        for (size_t i = 0; i < y.size(); ++i)
            if (std::isfinite(y[i]))
                out += std::to_string(Scaled(x[i], xd)) + ", " + std::to_string(Scaled(y[i], yd)) +
                       "\n";
    }
    return out + "##END=\n";
}

std::string LinkText(const std::string& title, const std::vector<JcampBlock>& blocks,
                     const HeaderLines& common) {
    // The link block carries the labels every block must have, ORIGIN and OWNER among them.
    std::string out =
        Record("TITLE", title) + Record("JCAMP-DX", "5.01") + Record("DATA TYPE", "LINK");
    for (const auto& [label, value] : common)
        if (label == "ORIGIN" || label == "OWNER") out += Record(label, value);
    out += Record("BLOCKS", std::to_string(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i)
        out += BlockText(blocks[i], common, static_cast<int>(i + 1));
    return out + "##END=\n";
}

}  // namespace zuno::workbench::analysis::JcampExport
