/*
 * Carries four texts from the constructor to their getters; nothing is parsed or checked, and
 * without setters an object stays as it was built.
 */
#pragma once

#include <string>

#include "host/ResultDefList.h"

namespace zuno::workbench {

// The axes of an online result, kept as given.
class ResultAxesImpl : public Implements<ResultAxes> {
  public:
    // All four parameters are strings, so the compiler does not notice swapped arguments; keep the
    // order.
    ResultAxesImpl(std::string name, std::string sourceKind, std::string targetKind,
                   std::string axes)
        : name_(std::move(name)),
          sourceKind_(std::move(sourceKind)),
          targetKind_(std::move(targetKind)),
          axes_(std::move(axes)) {}

    std::string Name() const override { return name_; }
    std::string SourceKind() const override { return sourceKind_; }
    std::string TargetKind() const override { return targetKind_; }
    std::string AxesText() const override { return axes_; }

  private:
    std::string name_, sourceKind_, targetKind_, axes_;
};

}  // namespace zuno::workbench
