#pragma once

#include <nlohmann/json.hpp>

#include "host/AcqModule.h"

// What the user does on a module's page in the browser, handed to the control's own user-action
// routine, the same the scenario scripts' user acts through, so the module sees what a user of
// a desktop host would cause. An action is one JSON object:
//   {"action": "edit", "control": "QVEWLHigh", "value": "600"}      an entry typed into or picked
//   {"action": "check", "control": "...", "value": true}             a check box
//   {"action": "click", "control": "QVPModScan(1)"}                  a button or a menu item
//   {"action": "select-row", "control": "QVSScan", "row": 2}
//   {"action": "cell", "control": "QVSScan", "col": 1, "row": 2, "value": "500"}
//   {"action": "panel", "setting": "Wl", "value": "260"}             the instrument panel
//   {"action": "view", "to": "table"|"graph"}                         the result views' popups
//   {"action": "request", "control": "QVSResult", "what": "save"|"print"|"graph"|"table"|"copy"}
//   {"action": "mouse", "control": PANEL, "button": 2, "x": 300, "y": 200[, "choose": ITEM]}
//   {"action": "select-curves", "curves": [1, 2]}
// The answer is {"outcome": "ok"|"refused"|"raised", "text": ...}; a mouse press that made the
// module pop a menu up adds {"popup": {"menu": ID, "x": .., "y": .., "items": [...]}}. A popup is
// modal in a desktop host: here the press is answered with the menu dismissed, and the user's
// pick is a second press with "choose", the item picked as that menu pops up again.
namespace zuno::workbench::PageActions {

// Throws std::invalid_argument for an action that is malformed or names no such control (a
// fault of the page, not the user's). decimalSeparator: typed numbers may use it.
nlohmann::json Act(const UserControl& page, const nlohmann::json& action, char decimalSeparator);

}  // namespace zuno::workbench::PageActions
