#include "workbench/controls/GraphDisplayFormat.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/controls/ControlText.h"

namespace zuno::workbench {

GraphDisplayFormat::GraphDisplayFormat(const Axis& x, const Axis& y) : axes_{x, y} {}
GraphDisplayFormat::~GraphDisplayFormat() = default;

const GraphDisplayFormat::Axis& GraphDisplayFormat::GetAxis(int32_t axis) const {
    if (axis < 1 || axis > 2)
        RaiseAbout(ErrorNumbers::kSubscriptOutOfRange, "axis " + std::to_string(axis));
    return axes_[axis - 1];
}

std::string GraphDisplayFormat::Describe() const {
    std::string text;
    for (int i = 0; i < 2; ++i) {
        const Axis& a = axes_[i];
        if (i > 0) text += "; ";
        // The limits are written in the general form, not in the axis format: 400 under "0.0"
        // still reads min=400.
        text += "axis" + std::to_string(i + 1) + " caption=\"" + a.caption + "\" unit=\"" + a.unit +
                "\" format=\"" + a.format + "\" min=" + ControlText::NumberText(a.min) +
                " max=" + ControlText::NumberText(a.max) + " automax=" + (a.autoMax ? "1" : "0") +
                " grid=" + (a.showGrid ? "1" : "0");
    }
    return text;
}

}  // namespace zuno::workbench
