#pragma once

#include <memory>
#include <string>

#include "workbench/objects/HostMethodImpl.h"

namespace zuno::workbench {

// Reads the text of a method file (docs/method-file.md) of this or an older version.
namespace MethodReader {
// The method the text holds; anything else raises 321 "<path>: <where>: <problem>", path
// naming where the text came from.
std::shared_ptr<HostMethodImpl> FromText(const std::string& text, const std::string& path);
}  // namespace MethodReader

}  // namespace zuno::workbench
