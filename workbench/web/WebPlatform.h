#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Services.h"
#include "workbench/web/EventStream.h"
#include "workbench/web/HostThread.h"

namespace zuno::workbench {

// The platform's question box, clipboard and file dialogs as the browser plays them. A question
// is an event the page shows as a modal dialog; the module waits for the answer as it would on a
// desktop, while the host thread goes on serving the page. The clipboard's text goes to the
// browser's clipboard. The modules' own file dialogs are cancelled: methods and tables reach the
// user through the page's upload and download, so no path from the browser reaches the module.
class WebPlatform : public QuestionBox, public Clipboard, public FileDialogs {
  public:
    WebPlatform(HostThread& thread, EventStream& events) : thread_(thread), events_(events) {}

    // Puts this object in place of the platform's services (again after a run restored them).
    static void Install(const std::shared_ptr<WebPlatform>& platform);

    // On the host thread: waits for the answer. A host shutting down answers No.
    int32_t Ask(const std::string& text, int32_t style, const std::string& title) override;
    // From any thread: the browser's answer to question `id`; false when no such question waits.
    bool AnswerQuestion(int64_t id, bool yes);
    // The question waiting for an answer, as its event's JSON, or "" when none waits.
    std::string PendingQuestion() const;

    void Clear() override;
    void SetText(const std::string& text) override;
    std::string Text() override;

    int32_t GetOpenFileName(OpenFileName& ofn) override;
    int32_t GetSaveFileName(OpenFileName& ofn) override;

  private:
    HostThread& thread_;
    EventStream& events_;
    mutable std::mutex mutex_;
    int64_t nextId_ = 0;
    int64_t waiting_ = 0;  // the question asked, 0 when none
    std::string waitingJson_;
    int32_t answer_ = 0;  // 0 until answered
    std::string clipboard_;
};

}  // namespace zuno::workbench
