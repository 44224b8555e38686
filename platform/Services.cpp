/*
 * Keeps the process-wide clipboard, question box, file dialogs and window functions, each in a
 * Slot that builds a default on first use unless the host has set its own. The PlatformServices
 * functions only forward to these slots. The default window functions read and change one table of
 * windows, which WindowTable::Create and Destroy fill and empty under the same mutex.
 */
#include "platform/Services.h"

#include <map>
#include <mutex>
#include <vector>

namespace zuno {

// Defined here and not in the header, so each interface's vtable and type info are emitted once,
// in this library.
Clipboard::~Clipboard() = default;
QuestionBox::~QuestionBox() = default;
FileDialogs::~FileDialogs() = default;
WindowFunctions::~WindowFunctions() = default;

namespace {

// The text lives in the object, so it is gone once the host sets another clipboard, and restoring
// the default starts empty.
class MemoryClipboard : public Clipboard {
  public:
    void Clear() override { text_.clear(); }
    void SetText(const std::string& text) override { text_ = text; }
    std::string Text() override { return text_; }

  private:
    std::string text_;
};

// Without a user to ask, the cautious answer: nothing is overwritten or re-measured.
class NoQuestionBox : public QuestionBox {
  public:
    int32_t Ask(const std::string&, int32_t, const std::string&) override { return Answer::kNo; }
};

// Returns 0 without touching the description, so the caller's file buffer stays as it was.
class CancelledFileDialogs : public FileDialogs {
  public:
    int32_t GetOpenFileName(OpenFileName&) override { return 0; }
    int32_t GetSaveFileName(OpenFileName&) override { return 0; }
};

struct Window {
    WindowHandle parent;
    Rect rect;
};

std::mutex windowMutex;
std::map<WindowHandle, Window>& Windows() {
    static auto* windows = new std::map<WindowHandle, Window>;
    return *windows;
}
// Guarded by windowMutex like the table. Starts at 1 because 0 means no window; the number of a
// destroyed window is not given out again.
WindowHandle nextWindow = 1;

// Has no state of its own: the table outlives it, so restoring this default brings the created
// windows back.
class TableWindowFunctions : public WindowFunctions {
  public:
    WindowHandle GetParent(WindowHandle window) override {
        std::lock_guard<std::mutex> lock(windowMutex);
        auto it = Windows().find(window);
        return it == Windows().end() ? 0 : it->second.parent;
    }
    bool GetWindowRect(WindowHandle window, Rect& rect) override {
        std::lock_guard<std::mutex> lock(windowMutex);
        auto it = Windows().find(window);
        if (it == Windows().end()) return false;
        rect = it->second.rect;
        return true;
    }
    bool MoveWindow(WindowHandle window, int32_t left, int32_t top, int32_t width, int32_t height,
                    bool) override {
        // Added in 64 bits so the sum cannot overflow: left 2147483600 with width 100 gives
        // 2147483700, above the int32_t limit, and the move is refused with the rectangle
        // unchanged.
        const int64_t right = static_cast<int64_t>(left) + width;
        const int64_t bottom = static_cast<int64_t>(top) + height;
        if (right < INT32_MIN || right > INT32_MAX || bottom < INT32_MIN || bottom > INT32_MAX)
            return false;
        std::lock_guard<std::mutex> lock(windowMutex);
        auto it = Windows().find(window);
        if (it == Windows().end()) return false;
        // Edges are stored, not sizes: left 10, top 20, width 300, height 200 becomes {10, 20,
        // 310, 220}.
        it->second.rect =
            Rect{left, top, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
        return true;
    }
};

// One slot per service. Never destroyed: the host's implementation may live in a library whose
// code is gone by the time static destructors run.
template <class Service, class Default>
class Slot {
  public:
    Service& Get() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Built under the lock, so two first callers get the same default. The reference handed
        // out does not keep the service alive; the slot's share does, until Set replaces it.
        if (!service_) service_ = std::make_shared<Default>();
        return *service_;
    }
    void Set(std::shared_ptr<Service> service) {
        std::lock_guard<std::mutex> lock(mutex_);
        service_ = service ? std::move(service) : std::make_shared<Default>();
    }

  private:
    std::mutex mutex_;
    std::shared_ptr<Service> service_;
};

template <class Service, class Default>
Slot<Service, Default>& TheSlot() {
    static auto* slot = new Slot<Service, Default>;
    return *slot;
}
auto& clipboard() { return TheSlot<Clipboard, MemoryClipboard>(); }
auto& questionBox() { return TheSlot<QuestionBox, NoQuestionBox>(); }
auto& fileDialogs() { return TheSlot<FileDialogs, CancelledFileDialogs>(); }
auto& windowFunctions() { return TheSlot<WindowFunctions, TableWindowFunctions>(); }

}  // namespace

namespace PlatformServices {
Clipboard& GetClipboard() { return clipboard().Get(); }
void SetClipboard(std::shared_ptr<Clipboard> service) { clipboard().Set(std::move(service)); }
QuestionBox& GetQuestionBox() { return questionBox().Get(); }
void SetQuestionBox(std::shared_ptr<QuestionBox> service) { questionBox().Set(std::move(service)); }
FileDialogs& GetFileDialogs() { return fileDialogs().Get(); }
void SetFileDialogs(std::shared_ptr<FileDialogs> service) { fileDialogs().Set(std::move(service)); }
WindowFunctions& GetWindowFunctions() { return windowFunctions().Get(); }
void SetWindowFunctions(std::shared_ptr<WindowFunctions> service) {
    windowFunctions().Set(std::move(service));
}
}  // namespace PlatformServices

namespace WindowTable {

WindowHandle Create(WindowHandle parent, const Rect& rect) {
    std::lock_guard<std::mutex> lock(windowMutex);
    const WindowHandle handle = nextWindow++;
    Windows()[handle] = Window{parent, rect};
    return handle;
}

void Destroy(WindowHandle window) {
    std::lock_guard<std::mutex> lock(windowMutex);
    // Children go with their parent, as on the desktop.
    std::vector<WindowHandle> doomed{window};
    // A growing work list: with 2 inside 1 and 3 inside 2, destroying 1 takes it from {1} to {1,
    // 2} to {1, 2, 3}. It is indexed because push_back can move the elements, and a child is
    // erased only in its own outer step, so the inner loop never changes the map it walks.
    for (size_t i = 0; i < doomed.size(); ++i) {
        Windows().erase(doomed[i]);
        for (const auto& [handle, w] : Windows())
            if (w.parent == doomed[i]) doomed.push_back(handle);
    }
}

}  // namespace WindowTable
}  // namespace zuno
