#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Export.h"

namespace zuno {

using WindowHandle = int32_t;  // 0 is no window

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The clipboard: plain text only.
class ZUNO_API Clipboard {
public:
    virtual ~Clipboard();
    virtual void Clear() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() = 0;
};

// Answers of the yes/no question box.
namespace Answer {
inline constexpr int32_t kYes = 6;
inline constexpr int32_t kNo = 7;
}  // namespace Answer

// The modal question box. style carries the question icon (32) and yes/no buttons (4).
class ZUNO_API QuestionBox {
public:
    virtual ~QuestionBox();
    virtual int32_t Ask(const std::string& text, int32_t style, const std::string& title) = 0;
};

// The open/save dialog description, shaped like the platform's ANSI OPENFILENAME (76 bytes).
// Texts that the dialog reads end at their first NUL; the filter is NUL-separated pairs ending in
// a double NUL; `file` is the in/out buffer of maxFile characters.
struct OpenFileName {
    int32_t structSize = 76;
    WindowHandle owner = 0;
    std::string filter;
    int32_t filterIndex = 0;
    std::string file;
    int32_t maxFile = 0;
    std::string initialDir;
    std::string title;
    int32_t flags = 0;
    std::string defaultExt;
    // Called with the dialog's own window, the message, and two parameters; 0x110 initialises.
    std::function<intptr_t(WindowHandle, uint32_t, intptr_t, intptr_t)> hook;
};

namespace DialogFlags {
inline constexpr int32_t kOverwritePrompt = 0x2;
inline constexpr int32_t kHideReadOnly = 0x4;
inline constexpr int32_t kNoChangeDir = 0x8;
inline constexpr int32_t kEnableHook = 0x20;
inline constexpr int32_t kAllowMultiSelect = 0x200;
inline constexpr int32_t kPathMustExist = 0x800;
inline constexpr int32_t kExplorer = 0x80000;
inline constexpr int32_t kEnableSizing = 0x800000;
}  // namespace DialogFlags

inline constexpr uint32_t kInitDialogMessage = 0x110;

// The open and save dialogs. Each returns 1 when a file was chosen (its name in `file`, several
// names NUL-separated after the folder when multi-select is on) and 0 otherwise.
class ZUNO_API FileDialogs {
public:
    virtual ~FileDialogs();
    virtual int32_t GetOpenFileName(OpenFileName& ofn) = 0;
    virtual int32_t GetSaveFileName(OpenFileName& ofn) = 0;
};

// The few window functions the modules use.
class ZUNO_API WindowFunctions {
public:
    virtual ~WindowFunctions();
    virtual WindowHandle GetParent(WindowHandle window) = 0;
    virtual bool GetWindowRect(WindowHandle window, Rect& rect) = 0;
    virtual bool MoveWindow(WindowHandle window, int32_t left, int32_t top, int32_t width,
                            int32_t height, bool repaint) = 0;
};

// The process-wide services. Each has a default implementation (an in-memory clipboard, a
// question box that answers No, dialogs that are cancelled, a table of windows) that the host
// replaces with its own; passing nullptr restores the default.
namespace PlatformServices {
ZUNO_API Clipboard& GetClipboard();
ZUNO_API void SetClipboard(std::shared_ptr<Clipboard> service);
ZUNO_API QuestionBox& GetQuestionBox();
ZUNO_API void SetQuestionBox(std::shared_ptr<QuestionBox> service);
ZUNO_API FileDialogs& GetFileDialogs();
ZUNO_API void SetFileDialogs(std::shared_ptr<FileDialogs> service);
ZUNO_API WindowFunctions& GetWindowFunctions();
ZUNO_API void SetWindowFunctions(std::shared_ptr<WindowFunctions> service);
}  // namespace PlatformServices

// The default window table: windows the host creates with a rectangle and a parent.
namespace WindowTable {
ZUNO_API WindowHandle Create(WindowHandle parent, const Rect& rect);
ZUNO_API void Destroy(WindowHandle window);
}  // namespace WindowTable

}  // namespace zuno
