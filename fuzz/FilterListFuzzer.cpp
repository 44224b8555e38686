// Filter lists and the file dialog's answer: BuildFilter and FilterIndex of a module's filter
// list, and FileDialog splitting what a dialog wrote into its buffer (one name, or the folder and
// the names of a multi-select). Input: the filter list, a line with the default extension, a
// line with the suggested name, then the bytes the dialog writes.

#include <algorithm>
#include <memory>
#include <string>

#include "framework/base/DlgFile.h"
#include "framework/base/ModMain.h"
#include "fuzz/FuzzInput.h"
#include "platform/Services.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/services/HostServices.h"

namespace zuno::fuzz {
namespace {

// A dialog that writes the fuzz bytes into the caller's buffer, as far as the buffer goes.
class FuzzDialogs : public FileDialogs {
  public:
    std::string answer;
    int32_t chosen = 1;

    int32_t GetOpenFileName(OpenFileName& ofn) override { return Answer(ofn); }
    int32_t GetSaveFileName(OpenFileName& ofn) override { return Answer(ofn); }

  private:
    int32_t Answer(OpenFileName& ofn) {
        if (ofn.hook) (void)ofn.hook(0, kInitDialogMessage, 0, 0);
        const size_t room =
            std::min(ofn.file.size(), static_cast<size_t>(std::max(ofn.maxFile, 0)));
        const size_t n = std::min(answer.size(), room);
        std::copy(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(n),
                  ofn.file.begin());
        std::fill(ofn.file.begin() + static_cast<std::ptrdiff_t>(n),
                  ofn.file.begin() + static_cast<std::ptrdiff_t>(room), '\0');
        return chosen;
    }
};

workbench::HostServices* services = nullptr;
std::shared_ptr<FuzzDialogs> dialogs;

}  // namespace
}  // namespace zuno::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace zuno;
    workbench::RegisterHostObjectClasses();
    fuzz::services = new workbench::HostServices();  // for the whole process
    workbench::RegisterHostServices(*fuzz::services);
    fuzz::dialogs = std::make_shared<fuzz::FuzzDialogs>();
    PlatformServices::SetFileDialogs(fuzz::dialogs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zuno;
    const std::string text = fuzz::Text(data, size);
    std::string parts[3];
    size_t start = 0;
    for (std::string& part : parts) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (start < text.size()) part = text.substr(start, end - start);
        start = end + 1;
    }
    const std::string& filterList = parts[0];
    const std::string& defaultExt = parts[1];
    const std::string& suggested = parts[2];
    fuzz::dialogs->answer = start < text.size() ? text.substr(start) : std::string();

    (void)DlgFile::BuildFilter(filterList);
    (void)DlgFile::FilterIndex(filterList, defaultExt);
    for (int32_t flags : {0, DialogFlags::kAllowMultiSelect}) {
        for (const char* mode : {"1", "2", "x"}) {
            std::string name = suggested;
            (void)DlgFile::FileDialog(0, mode, "Open", flags, filterList, "", defaultExt, name);
        }
    }
    std::string name = suggested;
    (void)DlgFile::SaveFileDialog(0, "Save", filterList, "", defaultExt, name);
    return 0;
}
