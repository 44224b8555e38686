#pragma once

#include <string>

namespace zuno::workbench {

// Replaces a file's content as a whole: the text goes to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target, so a failed write leaves the
// previous file as it was.
namespace AtomicFile {
// Raises 75 "<path>: <problem>" when the file cannot be written; the target is then untouched.
void Write(const std::string& path, const std::string& content);
}  // namespace AtomicFile

}  // namespace zuno::workbench
