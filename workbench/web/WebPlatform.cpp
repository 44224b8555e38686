/*
 * Turns a blocking question box into an event and a wait: Ask publishes the question and drains
 * the host thread until AnswerQuestion, under the shared mutex, has stored a reply. Clipboard text
 * is kept here and published too, while the file dialogs end at once as cancelled. Events go out
 * with the mutex released.
 */
#include "workbench/web/WebPlatform.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "workbench/web/PageJson.h"
#include "workbench/web/WebEvents.h"

namespace zuno::workbench {

void WebPlatform::Install(const std::shared_ptr<WebPlatform>& platform) {
    PlatformServices::SetQuestionBox(platform);
    PlatformServices::SetClipboard(platform);
    PlatformServices::SetFileDialogs(platform);
}

int32_t WebPlatform::Ask(const std::string& text, int32_t style, const std::string& title) {
    int64_t id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Ids start at 1, which leaves 0 free to mean that no question waits.
        id = ++nextId_;
        waiting_ = id;
        answer_ = 0;
        waitingJson_ = PageJson::Dump(
            nlohmann::json{{"id", id}, {"text", text}, {"title", title}, {"style", style}});
    }
    events_.Publish(WebEvents::kQuestion, waitingJson_);
    int32_t answer = 0;
    while (answer == 0) {
        // The mutex is free while draining, so AnswerQuestion can take it. Each pass then looks
        // for an answer first, and for a shutdown only when there is none.
        thread_.DrainFor(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> lock(mutex_);
        if (answer_ != 0)
            answer = answer_;
        else if (thread_.Quitting() || events_.Closed())
            answer = Answer::kNo;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // From here a late answer is refused and PendingQuestion gives an empty string.
        waiting_ = 0;
        waitingJson_.clear();
    }
    events_.Publish(WebEvents::kAnswered,
                    PageJson::Dump({{"id", id}, {"yes", answer == Answer::kYes}}));
    return answer;
}

bool WebPlatform::AnswerQuestion(int64_t id, bool yes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first answer counts: while question 3 waits, an answer to 2, or a second one to 3,
    // returns false.
    if (waiting_ == 0 || id != waiting_ || answer_ != 0) return false;
    answer_ = yes ? Answer::kYes : Answer::kNo;
    return true;
}

std::string WebPlatform::PendingQuestion() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waitingJson_;
}

void WebPlatform::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    clipboard_.clear();
}

void WebPlatform::SetText(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clipboard_ = text;
    }
    events_.Publish(WebEvents::kClipboard, PageJson::Dump(nlohmann::json{{"text", text}}));
}

std::string WebPlatform::Text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clipboard_;
}

int32_t WebPlatform::GetOpenFileName(OpenFileName&) {
    events_.Publish(
        WebEvents::kNote,
        R"({"text":"The module's file dialog was cancelled: use the page's upload and download."})");
    return 0;
}

int32_t WebPlatform::GetSaveFileName(OpenFileName& ofn) { return GetOpenFileName(ofn); }

}  // namespace zuno::workbench
