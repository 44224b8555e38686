#pragma once

namespace zuno {

// The names of the child controls that every module's form has and the module base reaches:
// the page frame, the result views and their panel, the instrument panel, the detail buttons
// and the setup page's popup menu.
namespace FormNames {

inline constexpr const char* kSetupPage = "PgSetup";
inline constexpr const char* kResultPanel = "PnlResult";
inline constexpr const char* kResultGraph = "QVGResult";
inline constexpr const char* kResultTable = "QVSResult";
inline constexpr const char* kInstPanel = "PnlInst";
inline constexpr const char* kInstControl = "UCZUNO";
inline constexpr const char* kShowDetails = "QVPShowDetails";
inline constexpr const char* kHideDetails = "QVPHideDetails";
inline constexpr const char* kPopUp = "mnuPopUp";
inline constexpr const char* kCopyMethod = "mnuCopyMethod";

}  // namespace FormNames

}  // namespace zuno
