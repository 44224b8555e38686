#include "workbench/storage/MethodFile.h"

#include <filesystem>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/storage/MethodFileFormat.h"
#include "workbench/storage/MethodReader.h"
#include "workbench/storage/MethodWriter.h"

namespace zuno::workbench::MethodFile {
namespace {

std::string ReadWholeFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        Raise(ErrorNumbers::kFileNotFound, path + ": file not found");
    if (std::filesystem::is_directory(path, ec))
        Raise(ErrorNumbers::kPathFileAccessError, path + ": is a folder, not a method file");
    std::ifstream in(path, std::ios::binary);
    if (!in) Raise(ErrorNumbers::kPathFileAccessError, path + ": cannot be read");
    // At most one byte more than a method file may hold: a device such as /dev/zero never ends.
    std::string text;
    char chunk[65536];
    while (text.size() <= MethodFileFormat::kMaxBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) Raise(ErrorNumbers::kPathFileAccessError, path + ": cannot be read");
    return text;
}

}  // namespace

void Save(const HostMethodImpl& method, const std::string& path) {
    // The whole text is built first: a value that cannot be stored stops the save before the
    // file is touched.
    AtomicFile::Replace(path, MethodWriter::Text(method, path));
}

std::shared_ptr<HostMethodImpl> Load(const std::string& path) {
    return MethodReader::FromText(ReadWholeFile(path), path);
}

std::shared_ptr<HostMethodImpl> Load(const std::string& path, const std::string& expectedModuleID) {
    auto method = Load(path);
    if (method->ModuleID() != expectedModuleID)
        Raise(ErrorNumbers::kBadFileFormat, path + ": a method of module \"" + method->ModuleID() +
                                                "\", not of \"" + expectedModuleID + "\"");
    return method;
}

}  // namespace zuno::workbench::MethodFile
