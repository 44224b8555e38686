/*
 * Puts up the platform's open or save file dialog and turns its answer into a path or a list of
 * paths joined by semicolons. FileDialog fills one OpenFileName with help from BuildFilter and
 * FilterIndex, lets the mode pick the platform call, then reads the returned buffer through
 * TrimAtNul or MultiSelectResult. The owner window is shared state: FileDialog stores it before
 * the dialog opens, because CenterDialogHook receives only the dialog's own handle and must look
 * the owner up.
 */
#include "framework/base/DlgFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <vector>

#include "framework/base/ModMain.h"
#include "platform/Variant.h"

namespace zuno::DlgFile {
namespace {

// Holds the owner from the latest FileDialog call. It is not reset when the dialog closes, so
// DialogOwner still reports it afterwards.
WindowHandle& OwnerSlot() {
    static WindowHandle owner = 0;
    return owner;
}

constexpr int32_t kBufferSize = 512;
constexpr int32_t kMultiBufferSize = 16000;
constexpr char kNul = '\0';

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The parts of text between single NULs (an empty text has none).
std::vector<std::string> SplitAtNul(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::string::size_type start = 0;
    for (;;) {
        auto end = text.find(kNul, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The multi-select answer: a full path alone, or the folder followed by the names in it.
// Returns false for an answer without any part.
bool MultiSelectResult(const std::string& buffer, std::string& fileName) {
    // Cutting at the first pair of NULs drops the buffer's padding, which SplitAtNul would
    // otherwise turn into thousands of empty parts. A buffer that starts with the pair leaves
    // nothing and counts as no answer.
    auto end = buffer.find(std::string(2, kNul));
    std::vector<std::string> parts = SplitAtNul(buffer.substr(0, end));
    if (parts.empty()) return false;
    if (parts.size() == 1) {
        fileName = parts[0];
        return true;
    }
    // With the parts "C:\Data", "a.txt" and "b.txt" the result is "C:\Data\a.txt;C:\Data\b.txt".
    std::string folder = AddBackslash(parts[0]);
    std::string joined;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (i > 1) joined += ';';
        joined += folder + parts[i];
    }
    fileName = joined;
    return true;
}

}  // namespace

// Returns 0 with the choice in fileName, or -1 with fileName left as it came in, since it is
// assigned only after the dialog has answered 1. On entry fileName is the name the dialog starts
// with.
int32_t FileDialog(WindowHandle owner, const std::string& mode, const std::string& title,
                   int32_t flags, const std::string& filterList, const std::string& initialDir,
                   const std::string& defaultExt, std::string& fileName) {
    try {
        OwnerSlot() = owner;
        const bool multiSelect = (flags & DialogFlags::kAllowMultiSelect) != 0;
        const int32_t bufferSize = multiSelect ? kMultiBufferSize : kBufferSize;
        // A name that fills the buffer would leave the dialog no terminating NUL.
        if (fileName.size() >= static_cast<std::size_t>(bufferSize)) return -1;

        std::string filters = filterList;
        // A default extension "txt" gives ".txt,*.*". The same list must go to both BuildFilter
        // and FilterIndex below.
        if (filters.empty()) filters = defaultExt.empty() ? "*.*" : "." + defaultExt + ",*.*";

        OpenFileName ofn;
        ofn.structSize = 76;
        ofn.owner = owner;
        ofn.filter = BuildFilter(filters);
        ofn.filterIndex = FilterIndex(filters, defaultExt);
        // The text is padded to exactly maxFile characters because the dialog writes its answer
        // into this buffer. The size check above keeps the subtraction at 1 or more.
        ofn.file = fileName + std::string(bufferSize - fileName.size(), kNul);
        ofn.maxFile = bufferSize;
        ofn.initialDir = ModMain::Paths().ResolveDir(initialDir);
        ofn.title = title;
        // The hook runs only with kEnableHook, and kExplorer makes a multiple selection come back
        // separated by NULs, as MultiSelectResult expects. kNoChangeDir keeps the process's
        // current directory from following the user's browsing.
        ofn.flags =
            flags | DialogFlags::kExplorer | DialogFlags::kEnableHook | DialogFlags::kNoChangeDir;
        ofn.defaultExt = defaultExt;
        ofn.hook = CenterDialogHook;

        // The mode is taken by its numeric value; a text that is no number is a failure.
        const double modeValue = Variant(mode).AsDouble();
        int32_t chosen = 0;
        if (modeValue == 1.0) {
            chosen = PlatformServices::GetFileDialogs().GetOpenFileName(ofn);
        } else if (modeValue == 2.0) {
            chosen = PlatformServices::GetFileDialogs().GetSaveFileName(ofn);
        } else {
            return -1;
        }
        if (chosen != 1) return -1;

        if (!multiSelect) {
            fileName = TrimAtNul(ofn.file);
        } else if (!MultiSelectResult(ofn.file, fileName)) {
            return -1;
        }
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

int32_t SaveFileDialog(WindowHandle owner, const std::string& title, const std::string& filterList,
                       const std::string& initialDir, const std::string& defaultExt,
                       std::string& fileName) {
    constexpr int32_t kSaveFlags = DialogFlags::kEnableSizing | DialogFlags::kPathMustExist |
                                   DialogFlags::kHideReadOnly | DialogFlags::kOverwritePrompt;
    return FileDialog(owner, "2", title, kSaveFlags, filterList, initialDir, defaultExt, fileName);
}

// Each item is "description;extension" or an extension alone. "Text;txt,*.*" becomes "Text
// (*.txt)|*.txt|All Files (*.*)|*.*|" before the bars turn into NULs.
std::string BuildFilter(const std::string& filterList) {
    std::string text;
    bool allFiles = false;
    std::string rest = filterList;
    // An empty item ends the list, so "a,,b" offers only "a".
    for (std::string item = ModMain::Text().NextToken(rest, ","); !item.empty();
         item = ModMain::Text().NextToken(rest, ",")) {
        std::string description, ext;
        auto semicolon = item.find(';');
        if (semicolon == std::string::npos) {
            ext = item;
        } else {
            description = item.substr(0, semicolon) + " ";
            ext = item.substr(semicolon + 1);
        }
        if (ext == "*.*") {
            // Only noted here, so the entry for all files comes once and last, wherever and
            // however often the list names it.
            allFiles = true;
            continue;
        }
        if (ext.empty() || ext[0] != '.') ext = "." + ext;
        text += description + "(*" + ext + ")|*" + ext + "|";
    }
    if (allFiles) text += "All Files (*.*)|*.*|";
    // The platform's filter is NUL-separated; ":" is not allowed in it either.
    std::replace(text.begin(), text.end(), '|', kNul);
    std::replace(text.begin(), text.end(), ':', kNul);
    // The closing pair of NULs marks the end of the whole filter, even when the list produced no
    // entry.
    return text + std::string(2, kNul);
}

// The result counts from 1, as the dialog does, and stays 1 when nothing matches.
// "Text;txt,Data;dat" with "DAT" gives 2; case is ignored and the last match wins.
int32_t FilterIndex(const std::string& filterList, const std::string& defaultExt) {
    const std::string wanted = ";" + Upper(defaultExt);
    std::vector<std::string> items = ModMain::Text().SplitList(filterList, ",");
    int32_t index = 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (Upper(items[i]).find(wanted) != std::string::npos) index = static_cast<int32_t>(i + 1);
    }
    return index;
}

// Without a NUL, find returns npos and the whole text is kept.
std::string TrimAtNul(const std::string& text) { return text.substr(0, text.find(kNul)); }

std::string AddBackslash(const std::string& path) {
    // A root such as "C:\" already ends in a backslash and must not get a second one.
    if (!path.empty() && path.back() == '\\') return path;
    return path + "\\";
}

intptr_t CenterDialogHook(WindowHandle window, uint32_t message, intptr_t, intptr_t) {
    if (message != kInitDialogMessage) return 0;
    try {
        WindowFunctions& windows = PlatformServices::GetWindowFunctions();
        // An Explorer-style dialog passes its hook a child window, so the frame to be measured and
        // moved is that window's parent.
        const WindowHandle frame = windows.GetParent(window);
        Rect owner, dialog;
        if (!windows.GetWindowRect(OwnerSlot(), owner)) return 0;
        if (!windows.GetWindowRect(frame, dialog)) return 0;
        if (owner.right <= 0 || owner.bottom <= 0) return 0;
        // 64-bit, so that edges far apart cannot overflow; integer division truncates toward
        // zero as the original "\" does.
        const int64_t ownerW = std::llabs(int64_t{owner.right} - owner.left);
        const int64_t ownerH = std::llabs(int64_t{owner.bottom} - owner.top);
        const int64_t dlgW = std::llabs(int64_t{dialog.right} - dialog.left);
        const int64_t dlgH = std::llabs(int64_t{dialog.bottom} - dialog.top);
        // An owner from 100 to 900 and a dialog 400 wide give 100 + (800 - 400) / 2 = 300. A
        // dialog wider than its owner gets a negative offset and overhangs both sides.
        const int64_t left = owner.left + (ownerW - dlgW) / 2;
        const int64_t top = owner.top + (ownerH - dlgH) / 2;
        constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
        constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        // MoveWindow takes 32-bit values, so a result outside that range leaves the dialog where
        // the platform put it instead of being cut to a wrong position.
        for (int64_t v : {left, top, dlgW, dlgH}) {
            if (v < kMin || v > kMax) return 0;
        }
        windows.MoveWindow(frame, static_cast<int32_t>(left), static_cast<int32_t>(top),
                           static_cast<int32_t>(dlgW), static_cast<int32_t>(dlgH), true);
    } catch (...) {
        // A hook must not throw into the dialog; centring is only a courtesy.
    }
    // Zero on every path lets the dialog go on with its own handling of the message.
    return 0;
}

WindowHandle DialogOwner() { return OwnerSlot(); }

}  // namespace zuno::DlgFile
