#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/Services.h"

namespace zuno::workbench {

// The platform's question box, file dialogs and clipboard as a scenario script plays them: the
// answers and files are planned ahead by the script and used up in order, and everything asked
// or copied is reported as a trace line. A question nobody planned for is answered No and a
// dialog nobody planned for is cancelled, as a user walking away would.
class ScriptedPlatform : public QuestionBox, public FileDialogs, public Clipboard {
  public:
    using Report = std::function<void(const std::string& line)>;

    // Relative file paths are taken relative to baseDir.
    ScriptedPlatform(Report report, std::string baseDir);

    // Puts this object in place of the platform's services; Uninstall restores the defaults.
    static void Install(const std::shared_ptr<ScriptedPlatform>& platform);
    static void Uninstall();

    void PlanAnswer(bool yes) { answers_.push_back(yes); }
    // An empty path plans a cancelled dialog.
    void PlanFile(const std::string& path) { files_.push_back(path); }
    // Whether a planned path stays in the work folder: an absolute path is the script's own
    // choice, a relative one may not climb out of the folder ("../x", "a/../../x").
    static bool StaysInWorkFolder(const std::string& path);
    size_t PlannedAnswers() const { return answers_.size(); }
    size_t PlannedFiles() const { return files_.size(); }

    int32_t Ask(const std::string& text, int32_t style, const std::string& title) override;
    int32_t GetOpenFileName(OpenFileName& ofn) override;
    int32_t GetSaveFileName(OpenFileName& ofn) override;
    void Clear() override { text_.clear(); }
    void SetText(const std::string& text) override;
    std::string Text() override { return text_; }

  private:
    int32_t Choose(const char* kind, OpenFileName& ofn);

    Report report_;
    std::string baseDir_;
    std::deque<bool> answers_;
    std::deque<std::string> files_;
    std::string text_;
};

}  // namespace zuno::workbench
