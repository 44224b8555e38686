#pragma once

#include <array>
#include <string>

#include "host/ResultDefList.h"

namespace zuno::workbench {

// How a graph shows its axes, taken when the module asks for it; the host stores it with the
// online result and shows it again with the same axes.
class GraphDisplayFormat : public Implements<DisplayFormat> {
  public:
    struct Axis {
        std::string caption;
        std::string unit;
        std::string format;
        double min = 0;
        double max = 100;
        bool autoMax = false;
        bool showGrid = false;
    };

    GraphDisplayFormat(const Axis& x, const Axis& y);
    ~GraphDisplayFormat() override;

    const Axis& GetAxis(int32_t axis) const;  // 1 = x, 2 = y; anything else raises 9
    // "axis1 caption=\"Wl\" unit=\"nm\" format=\"0.0\" min=400 max=700 automax=0 grid=0; axis2 ..."
    std::string Describe() const override;

  private:
    std::array<Axis, 2> axes_;
};

}  // namespace zuno::workbench
