#pragma once

#include <string>
#include <vector>

#include "workbench/script/ScenarioContext.h"

namespace zuno::workbench {

// What the user does on the current module's page: edit an entry, click a button or a menu
// item, select a grid row, type into a cell, change a setting on the instrument panel, switch
// between graph and table, press a mouse button on a panel, pick the command of the next
// popup, select curves, ask a view to save, print, copy or switch. An action on a control that
// the user cannot reach (hidden or disabled, or inside such a panel) is traced as refused; an
// error the control raises (a value that is no number) is traced as raised.
namespace ScenarioActions {

// verb and args as checked by the parser.
void Act(ScenarioContext& ctx, const std::string& verb, const std::vector<ScriptToken>& args);

}  // namespace ScenarioActions
}  // namespace zuno::workbench
