#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Error.h"

// Shared pieces of the harnesses: the input as text or lines, a private temporary file, and
// the rule that a raised run-time error is a normal outcome of bad input.
namespace zuno::fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The lines of text ("\n" separated, a trailing "\r" kept: it is part of the input).
std::vector<std::string> Lines(const std::string& text);

// The parts of lines between lines that are exactly "--"; at least `count` parts (empty ones
// added), the last part taking every line after the last separator.
std::vector<std::vector<std::string>> Sections(const std::vector<std::string>& lines, size_t count);

// A file of this process's own in the temporary folder, holding `content`; removed on
// destruction.
class TempFile {
  public:
    explicit TempFile(const std::string& content, const std::string& suffix = "");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }
    // Replaces the content of the file at path.
    static void Write(const std::string& path, const std::string& content);

  private:
    std::string path_;
};

// With ZUNO_FUZZ_TRACE set (running one input by hand), the harnesses say what happened.
inline bool Tracing() { return std::getenv("ZUNO_FUZZ_TRACE") != nullptr; }

// Runs body; a zuno::RuntimeError (the documented answer to bad input) is swallowed. Anything
// else escapes and is a finding.
template <class Body>
void Tolerating(Body&& body) {
    try {
        body();
    } catch (const RuntimeError& e) {
        if (Tracing()) std::fprintf(stderr, "raised %d: %s\n", e.Number(), e.Text().c_str());
    }
}

}  // namespace zuno::fuzz
