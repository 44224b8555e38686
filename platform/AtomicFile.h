#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Export.h"

namespace zuno {

// Replaces a file's content as a whole: the text goes to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target, so a failure at any point leaves
// the previous file as it was and a crash never leaves a half-written one. A symbolic link
// keeps pointing at its file, and a file keeps its permissions (a new one gets 0666 less the
// process's mask).
namespace AtomicFile {
struct Failure {
    std::string step;          // what failed: "temporary file in <folder>", "write", "flush", ...
    int error = 0;             // the system's error number
    std::string Text() const;  // "<step>: <the system's message>"
};

// Thread-safe for different paths. Missing folders are created when createFolders is set.
ZUNO_API std::optional<Failure> TryReplace(const std::string& path, std::string_view content,
                                           bool createFolders = false);
// As TryReplace; a failure raises 75 "<path>: cannot be written (<failure>)".
ZUNO_API void Replace(const std::string& path, std::string_view content);

// As Replace, for content too large to hold at once: `produce` hands it over piece by piece,
// in order, through the function it is given. Once a piece cannot be written, the rest are
// dropped and the failure raises 75 when `produce` returns; what `produce` raises leaves the
// previous file as it was too.
using PieceWriter = std::function<void(std::string_view piece)>;
ZUNO_API void ReplaceInPieces(const std::string& path,
                              const std::function<void(const PieceWriter& write)>& produce);
}  // namespace AtomicFile

}  // namespace zuno
