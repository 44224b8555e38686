/*
 * Makes arbitrary text and numbers fit to stand inside an SVG file. Escape walks the input once,
 * byte by byte, and asks SequenceLength about bytes from 0x80 up, so that a multi-byte character
 * is copied whole or not at all. Coordinate deals with numbers alone and shares no state with the
 * text side.
 */
#include "workbench/pictures/XmlText.h"

#include <cmath>

#include "platform/NumberText.h"

namespace zuno::workbench::XmlText {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at text[i] (2 to 4 bytes), or 0.
size_t SequenceLength(std::string_view text, size_t i) {
    // The lead byte fixes both the length and the range of the second byte. 0xC0 and 0xC1 are left
    // out because they could start only overlong forms, and leads above 0xF4 lie beyond U+10FFFF.
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        // After 0xE0 a second byte below 0xA0 would encode a character that fits in two bytes; the
        // 0xF0 case below is the same for three.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
    // below inside the buffer.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (k == 1 ? (byte < low || byte > high) : (byte < 0x80 || byte > 0xBF)) return 0;
    }
    // U+FFFE and U+FFFF are no XML characters either.
    if (n == 3 && lead == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        static_cast<unsigned char>(text[i + 2]) >= 0xBE)
        return 0;
    return n;
}

}  // namespace

std::string Escape(std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                out += "&apos;";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        // The two hex digits are the high and low half of the byte: 0x1b gives "\x1b".
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else if (byte < 0x80) {
            out += c;
        } else if (const size_t n = SequenceLength(text, i)) {
            out.append(text.substr(i, n));
            // The loop's own increment adds the last step, so a three-byte character moves i by 2
            // here.
            i += n - 1;
        } else {
            // i stays on the bad byte, so just this one is replaced and the next is judged afresh;
            // a stray lead byte does not swallow the valid text after it.
            out += kReplacement;
        }
    }
    return out;
}

std::string Coordinate(double v) { return NumberText::FixedUpTo(std::isfinite(v) ? v : 0, 2); }

}  // namespace zuno::workbench::XmlText
