#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "workbench/pictures/SvgPlot.h"

namespace zuno::workbench {

// A long series of spectra as a person reads it: a false-colour map with the spectra's points
// (wavelengths) across, the scans' time or temperature upwards and each value as a colour,
// with the colour scale beside the map. Each pixel shows the mean of the values that fall into
// it (or, where the series is coarser than the picture, the nearest value); missing values
// show grey. The map is an embedded picture no finer than the plot or the series, so its file
// stays small however long the series is.
struct SpectraMap {
    std::vector<double> x;  // the points' values, e.g. wavelengths
    std::vector<double> y;  // the scans' values, e.g. times
    // The value of scan k (of y, from 0) at point i (of x, from 0); the missing marker where
    // none. Read where the series is kept, not copied: a long series is as large as its data.
    std::function<double(size_t k, size_t i)> z;
    std::string xTitle, yTitle, zTitle;
};

std::string SpectraMapSvg(const SpectraMap& map, const PlotLabels& labels, int width = 900,
                          int height = 560);

// The map's pixels, row after row from the highest y down: colour levels 0 (the lowest value)
// to kMapLevels - 1 (the highest), kMapMissing where nothing was measured.
constexpr int kMapLevels = 255;
constexpr uint8_t kMapMissing = 255;
std::vector<uint8_t> SpectraMapPixels(const SpectraMap& map, int width, int height);

}  // namespace zuno::workbench
