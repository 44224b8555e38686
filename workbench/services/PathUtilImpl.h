#pragma once

#include <string>

#include "host/NumUtil.h"

namespace zuno::workbench {

// The folder a file dialog starts in: the given one when it exists, else the default folder
// when one is set and exists, else the current working directory.
class PathUtilImpl : public Implements<PathUtil> {
  public:
    std::string ResolveDir(const std::string& directory) const override;
    void SetDefaultDir(std::string directory) { defaultDir_ = std::move(directory); }

  private:
    std::string defaultDir_;
};

}  // namespace zuno::workbench
