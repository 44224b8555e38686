#pragma once

#include <string>

#include "host/ResultDefList.h"

namespace zuno::workbench {

// A result the host shows while a measurement runs: a name, its axes and the graph's format.
class OnlineResultImpl : public Implements<OnlineResult> {
  public:
    OnlineResultImpl(std::string name, ResultAxesPtr axes, DisplayFormatPtr format,
                     std::string extra)
        : name_(std::move(name)),
          axes_(std::move(axes)),
          format_(std::move(format)),
          extra_(std::move(extra)) {}

    std::string Name() const override { return name_; }
    ResultAxesPtr Axes() const override { return axes_; }
    DisplayFormatPtr Format() const override { return format_; }
    std::string Extra() const override { return extra_; }

  private:
    std::string name_;
    ResultAxesPtr axes_;
    DisplayFormatPtr format_;
    std::string extra_;
};

}  // namespace zuno::workbench
