#pragma once

#include <string>

#include "workbench/objects/HostMethodImpl.h"

namespace zuno::workbench {

// The text of a method file (docs/method-file.md).
namespace MethodWriter {
// The whole text of the method; a value that the file cannot hold (NaN, infinity, a text that
// is not UTF-8) raises 380 "<path>: <where>: <problem>", path naming the file it is meant for.
std::string Text(const HostMethodImpl& method, const std::string& path);
}  // namespace MethodWriter

}  // namespace zuno::workbench
