/*
 * Converts class identities between text and 16 bytes. Bytes keep the order of the written digits,
 * with no swapping, so ToString gives back what Parse read, apart from letter case and braces.
 */
#include "platform/Guid.h"

namespace zuno {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Positions of the dashes in the text without braces (8-4-4-4-12 hex digits).
bool IsDashPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

std::optional<Guid> Guid::Parse(const std::string& text) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '{') {
        // A lone "{" fails here too, since its last character is not '}', so the size below is at
        // least 2.
        if (t.back() != '}') return std::nullopt;
        t = t.substr(1, t.size() - 2);
    }
    if (t.size() != 36) return std::nullopt;
    Guid guid;
    size_t byte = 0;
    for (size_t i = 0; i < t.size();) {
        if (IsDashPosition(i)) {
            if (t[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int hi = HexValue(t[i]);
        // The digit groups have even lengths, so the last pair starts at 34 and i + 1 stays inside
        // the text.
        int lo = HexValue(t[i + 1]);
        if (hi < 0 || lo < 0 || IsDashPosition(i + 1)) return std::nullopt;
        guid.bytes[byte++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return guid;
}

std::string Guid::ToString() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "{";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    out += '}';
    return out;
}

}  // namespace zuno
