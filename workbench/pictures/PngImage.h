#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Raster pictures inside the SVG pictures: a PNG of palette colours, one byte a pixel, and the
// base64 text that puts it into a data address ("data:image/png;base64,...").
namespace zuno::workbench::PngImage {

using Colour = std::array<uint8_t, 3>;

// The PNG file's bytes for `pixels` (row after row, top row first, each a palette index);
// raises 5 when the sizes do not agree or the palette holds more than 256 colours. The pixel
// data is stored without compression, so no compression library is needed; a picture of a
// few hundred pixels square stays a few hundred kB.
std::string Indexed(int width, int height, const std::vector<uint8_t>& pixels,
                    const std::vector<Colour>& palette);

std::string Base64(const std::string& bytes);

}  // namespace zuno::workbench::PngImage
