#pragma once

#include <string>

#include "host/ResultDefList.h"

namespace zuno::workbench {

// A graph's display format read back from a file: only its description survives storage,
// and that is all the host uses of it.
class StoredDisplayFormat : public Implements<DisplayFormat> {
  public:
    explicit StoredDisplayFormat(std::string description);
    std::string Describe() const override { return description_; }

  private:
    std::string description_;
};

}  // namespace zuno::workbench
