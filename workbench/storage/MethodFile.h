#pragma once

#include <memory>
#include <string>

#include "workbench/objects/HostMethodImpl.h"

namespace zuno::workbench {

// Methods as JSON text that a person can read and that loads back exactly (docs/method-file.md).
// Errors are raised as "<path>: <problem>": 321 for content that is not a method file of this
// or an older version, 53 for a missing file, 75 for a file that cannot be written or read.
namespace MethodFile {
// Writes the whole method; a value that JSON cannot hold (NaN, infinity) raises 380 before
// anything is written, and a failed write leaves the previous file intact.
void Save(const HostMethodImpl& method, const std::string& path);
std::shared_ptr<HostMethodImpl> Load(const std::string& path);
// As Load, and a method of another module raises 321 naming both module IDs.
std::shared_ptr<HostMethodImpl> Load(const std::string& path, const std::string& expectedModuleID);
}  // namespace MethodFile

}  // namespace zuno::workbench
