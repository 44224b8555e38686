/*
 * Answers questions and file dialogs from two queues and reports the outcome of each as one line.
 * Ask takes from the answers; the open and save dialogs both go through Choose and share one file
 * queue, so files must be planned in the order the dialogs appear. An empty queue gives the
 * negative result at once.
 */
#include "workbench/script/ScriptedPlatform.h"

#include <filesystem>

#include "workbench/script/ScenarioTrace.h"

namespace zuno::workbench {

ScriptedPlatform::ScriptedPlatform(Report report, std::string baseDir)
    : report_(std::move(report)), baseDir_(std::move(baseDir)) {}

void ScriptedPlatform::Install(const std::shared_ptr<ScriptedPlatform>& platform) {
    // The three pointers share ownership of one object, so it lives until the last service lets go
    // of it.
    PlatformServices::SetQuestionBox(std::shared_ptr<QuestionBox>(platform, platform.get()));
    PlatformServices::SetFileDialogs(std::shared_ptr<FileDialogs>(platform, platform.get()));
    PlatformServices::SetClipboard(std::shared_ptr<Clipboard>(platform, platform.get()));
}

void ScriptedPlatform::Uninstall() {
    PlatformServices::SetQuestionBox(nullptr);
    PlatformServices::SetFileDialogs(nullptr);
    PlatformServices::SetClipboard(nullptr);
}

int32_t ScriptedPlatform::Ask(const std::string& text, int32_t, const std::string& title) {
    std::string line = "question " + ScenarioTrace::Quote(text);
    if (!title.empty()) line += " title " + ScenarioTrace::Quote(title);
    if (answers_.empty()) {
        report_(line + " -> no (no answer planned)");
        return Answer::kNo;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    report_(line + (yes ? " -> yes" : " -> no"));
    return yes ? Answer::kYes : Answer::kNo;
}

int32_t ScriptedPlatform::GetOpenFileName(OpenFileName& ofn) { return Choose("open", ofn); }
int32_t ScriptedPlatform::GetSaveFileName(OpenFileName& ofn) { return Choose("save", ofn); }

int32_t ScriptedPlatform::Choose(const char* kind, OpenFileName& ofn) {
    // The title buffer may carry a NUL terminator; the dialog reads up to it.
    const std::string title = ofn.title.substr(0, ofn.title.find('\0'));
    std::string line = std::string(kind) + "-dialog " + ScenarioTrace::Quote(title);
    if (files_.empty()) {
        report_(line + " -> cancel (no file planned)");
        return 0;
    }
    // Copied because pop_front destroys the element; a path refused below is used up all the same.
    const std::string path = files_.front();
    files_.pop_front();
    if (path.empty()) {
        report_(line + " -> cancel");
        return 0;
    }
    if (!StaysInWorkFolder(path)) {
        report_(line + " -> refused (" + ScenarioTrace::Quote(path) +
                " lies outside the work folder)");
        return 0;
    }
    // The empty path has returned already, so front() is valid. With base /work, a.txt becomes
    // /work/a.txt: 11 characters, needing a maxFile of at least 12 for the terminator. A maxFile
    // of 0 or less sets no limit.
    const std::string full = path.front() == '/' || baseDir_.empty() ? path : baseDir_ + "/" + path;
    // As the platform's dialog does, a name that does not fit the caller's buffer is refused.
    if (ofn.maxFile > 0 && full.size() + 1 > static_cast<size_t>(ofn.maxFile)) {
        report_(line + " -> cancel (" + ScenarioTrace::Quote(path) + " does not fit " +
                std::to_string(ofn.maxFile) + " characters)");
        return 0;
    }
    report_(line + " -> " + ScenarioTrace::Quote(path));
    // Written only on success; a return of 0 leaves ofn as it was.
    ofn.file = full;
    return 1;
}

bool ScriptedPlatform::StaysInWorkFolder(const std::string& path) {
    const std::filesystem::path p(path);
    if (p.is_absolute()) return true;
    // Works on the text alone, not the disk: a/../x becomes x and passes. Whole components are
    // compared, so a name like ..x passes too.
    const std::filesystem::path normal = p.lexically_normal();
    return normal.empty() || *normal.begin() != "..";
}

void ScriptedPlatform::SetText(const std::string& text) {
    text_ = text;
    report_("clipboard " + ScenarioTrace::Quote(text));
}

}  // namespace zuno::workbench
