/*
 * Builds a PNG as a byte string and turns bytes into base64 text, keeping nothing between calls
 * but constant tables. Indexed checks the sizes, puts a filter byte before each row and wraps the
 * rows with Stored, while Chunk frames the parts with length and checksum. The PNG format fixes
 * the order signature, IHDR, PLTE, IDAT, IEND, so the calls to Chunk must stay in it.
 */
#include "workbench/pictures/PngImage.h"

#include <algorithm>

#include "platform/Error.h"

namespace zuno::workbench::PngImage {
namespace {

uint32_t Crc32(const std::string& bytes, size_t from) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void BigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The checksum covers the type and the content but not the length, so start is taken after the
// length has been written.
void Chunk(std::string& png, const char* type, const std::string& content) {
    BigEndian(png, static_cast<uint32_t>(content.size()));
    const size_t start = png.size();
    png += type;
    png += content;
    BigEndian(png, Crc32(png, start));
}

// The zlib stream of `raw` in stored (uncompressed) blocks.
std::string Stored(const std::string& raw) {
    std::string z = "\x78\x01";
    constexpr size_t kBlock = 65535;
    size_t at = 0;
    // A block's length field has 16 bits, so 70000 bytes become a block of 65535 and a last one of
    // 4465. Testing at the end lets empty input still give the one final block a stream needs.
    do {
        const size_t n = std::min(kBlock, raw.size() - at);
        const bool last = at + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    // The Adler-32 sum of the uncompressed bytes, which closes a zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    BigEndian(z, (b << 16) | a);
    return z;
}

}  // namespace

std::string Indexed(int width, int height, const std::vector<uint8_t>& pixels,
                    const std::vector<Colour>& palette) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels cannot hold " + std::to_string(pixels.size()));
    if (palette.empty() || palette.size() > 256)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "a palette holds 1 to 256 colours, not " + std::to_string(palette.size()));
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    BigEndian(header, static_cast<uint32_t>(width));
    BigEndian(header, static_cast<uint32_t>(height));
    // The explicit length 5 keeps the zero bytes; a plain C string would end at the first of them.
    header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, palette, no interlace
    Chunk(png, "IHDR", header);
    std::string colours;
    for (const Colour& c : palette) colours.append(reinterpret_cast<const char*>(c.data()), 3);
    Chunk(png, "PLTE", colours);
    std::string raw;
    raw.reserve(pixels.size() + static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        raw.append(reinterpret_cast<const char*>(pixels.data()) + static_cast<size_t>(y) * width,
                   static_cast<size_t>(width));
    }
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", "");
    return png;
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t keep a byte from 0x80 up from being sign-extended over the bits
        // above it.
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                           static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) text += kDigits[(v >> shift) & 63];
    }
    // One or two bytes are left over: the byte 0x4D alone gives digits 19 and 16 and two fillers,
    // "TQ==".
    if (i < bytes.size()) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        text += kDigits[(v >> 18) & 63];
        text += kDigits[(v >> 12) & 63];
        text += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

}  // namespace zuno::workbench::PngImage
