/*
 * Cuts fuzz input into lines and sections and keeps the scratch files for readers that need a
 * path. Harnesses with several inputs pass the result of the line splitter to the section
 * splitter, which promises a minimum number of parts so callers can index them unchecked. A
 * scratch file lives exactly as long as its object.
 */
#include "fuzz/FuzzInput.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zuno::fuzz {

// A final line break adds no empty line, but inner ones count: "a\n\nb\n" gives "a", "" and "b".
// Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::vector<std::string>> Sections(const std::vector<std::string>& lines,
                                               size_t count) {
    // Starting with one part keeps back() valid. With count 2, the lines a, --, b, -- give {a} and
    // {b, --}.
    std::vector<std::vector<std::string>> parts(1);
    for (const std::string& line : lines) {
        if (line == "--" && parts.size() < count)
            parts.emplace_back();
        else
            parts.back().push_back(line);
    }
    while (parts.size() < count) parts.emplace_back();
    return parts;
}

TempFile::TempFile(const std::string& content, const std::string& suffix) {
    // Shared by all objects, so two files alive at once in this process get different names.
    static int serial = 0;
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    path_ = (dir /
             ("zuno-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + suffix))
                .string();
    Write(path_, content);
}

void TempFile::Write(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) std::abort();  // the harness cannot do its work without its file
}

TempFile::~TempFile() {
    // The error_code overload keeps a file that is already gone from throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    // Writers that replace a file atomically may leave their own companions.
    for (const char* companion : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(path_ + companion, ec);
}

}  // namespace zuno::fuzz
