#pragma once

#include <cstdint>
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

void Edit(ScenarioContext& ctx, const std::string& entry, const Variant& value);
void Click(ScenarioContext& ctx, const std::string& target);  // a button or a menu item
void SelectRow(ScenarioContext& ctx, const std::string& grid, int32_t row);
void EditCell(ScenarioContext& ctx, const std::string& grid, int32_t col, int32_t row,
              const Variant& value);
void ChangePanelSetting(ScenarioContext& ctx, const std::string& setting, const Variant& value);
void SwitchView(ScenarioContext& ctx, const std::string& view);  // "table" or "graph"
void MouseDown(ScenarioContext& ctx, const std::string& panel, int32_t button, int32_t x,
               int32_t y);
void ChooseMenuItem(ScenarioContext& ctx, const std::string& item);  // on the next popup
void SelectCurves(ScenarioContext& ctx, const std::vector<int32_t>& curves);
// what: save, print or graph of a grid; table, print or copy of a graph.
void Request(ScenarioContext& ctx, const std::string& target, const std::string& what);

}  // namespace ScenarioActions
}  // namespace zuno::workbench
