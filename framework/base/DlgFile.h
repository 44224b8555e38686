#pragma once

#include <cstdint>
#include <string>

#include "platform/Services.h"

namespace zuno {

// The platform's open and save dialogs for one file name (or several with multi-select),
// centred over the module's window. All calls on the user-interface thread.
namespace DlgFile {

// Shows the open (mode "1") or save (mode "2") dialog. fileName is the suggested name on entry
// and the chosen one (full paths joined by ";" with multi-select) on return. Returns 0 when a
// file was chosen and -1 otherwise: cancelled, another mode, or any failure on the way (the
// name may then be unchanged).
int32_t FileDialog(WindowHandle owner, const std::string& mode, const std::string& title,
                   int32_t flags, const std::string& filterList, const std::string& initialDir,
                   const std::string& defaultExt, std::string& fileName);

// The save dialog with sizing, an existing path, no read-only box and a prompt before
// overwriting.
int32_t SaveFileDialog(WindowHandle owner, const std::string& title, const std::string& filterList,
                       const std::string& initialDir, const std::string& defaultExt,
                       std::string& fileName);

// The NUL-separated filter text for a list of "description;ext" or "ext" items separated by ",";
// "*.*" anywhere in the list adds "All Files (*.*)" at the end.
std::string BuildFilter(const std::string& filterList);
// The 1-based position of the last item carrying ";" + defaultExt (either case), else 1.
int32_t FilterIndex(const std::string& filterList, const std::string& defaultExt);
std::string TrimAtNul(const std::string& text);
std::string AddBackslash(const std::string& path);

// The dialog hook: when the dialog initialises, moves its frame window to the centre of the
// dialog owner. Always returns 0 so the dialog's own processing goes on.
intptr_t CenterDialogHook(WindowHandle window, uint32_t message, intptr_t wParam, intptr_t lParam);
// The owner of the last dialog shown (module-wide; the hook centres over it).
WindowHandle DialogOwner();

}  // namespace DlgFile

}  // namespace zuno
