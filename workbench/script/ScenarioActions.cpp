/*
 * Plays the user's part on the current module's page and traces what comes of it. Each action runs
 * inside Traced, looks its control up through the context and calls one of the control's own
 * methods. Except in ChooseMenuItem, the returned bool goes to Refused, which writes a line when
 * the control could not be reached. An error from the page becomes a "raised" line and the script
 * goes on, while an error that carries the script's own location passes through to the caller.
 */
#include "workbench/script/ScenarioActions.h"

#include <functional>

#include "platform/Error.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"

namespace zuno::workbench::ScenarioActions {
namespace {

// Menu items whose popups were shown, with their counts, to report a popup an action opened.
std::vector<std::pair<std::shared_ptr<MenuItemControl>, int32_t>> PopupCounts(
    const ScenarioContext& ctx) {
    // Items with a count of 0 are kept as well, since a first popup shows only as a change from 0
    // to 1. ControlAt counts from 1.
    std::vector<std::pair<std::shared_ptr<MenuItemControl>, int32_t>> counts;
    const UserControl& uc = *ctx.Current().control;
    for (int32_t i = 1; i <= uc.ControlCount(); ++i) {
        if (auto item = Query<MenuItemControl>(uc.ControlAt(i)))
            counts.emplace_back(item, item->PopupCount());
    }
    return counts;
}

// Returns normally either way: a refusal is an observation in the trace, not an error that ends
// the script.
void Refused(ScenarioContext& ctx, bool done, const std::string& what) {
    if (!done) ctx.Line("refused: " + what + " cannot be reached (hidden or disabled)");
}

// What the page raises is part of the trace; a fault of the script itself goes on.
void Traced(ScenarioContext& ctx, const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& e) {
        // rfind with position 0 matches only at the start of the text. The colon closes the line
        // number: at FILE:1 the prefix is "FILE:1:", which a text starting with "FILE:12:" does
        // not match. Exceptions other than RuntimeError are not caught here.
        if (e.Text().rfind(ctx.Location() + ":", 0) == 0) throw;
        ctx.Line("raised " + std::to_string(e.Number()) + " (" + e.Text() + ")");
    }
}

}  // namespace

void Edit(ScenarioContext& ctx, const std::string& entry, const Variant& value) {
    Traced(ctx, [&] {
        Refused(ctx, ctx.Control<QVEntryControl>(entry, "an entry")->UserEdit(value), entry);
    });
}

void Click(ScenarioContext& ctx, const std::string& target) {
    Traced(ctx, [&] {
        ControlPtr control = ctx.FindControl(target);
        if (auto button = Query<QVPicButtonControl>(control)) {
            Refused(ctx, button->UserClick(), target);
        } else if (auto item = Query<MenuItemControl>(control)) {
            Refused(ctx, item->UserClick(), target);
        } else {
            // The failure is raised inside Traced but starts with the script's location, so it is
            // rethrown and not traced as the page's answer.
            ctx.Fail(target + " is neither a button nor a menu item");
        }
    });
}

void SelectRow(ScenarioContext& ctx, const std::string& grid, int32_t row) {
    Traced(ctx, [&] {
        Refused(ctx, ctx.Control<QVSpreadControl>(grid, "a grid")->UserSelectRow(row), grid);
    });
}

void EditCell(ScenarioContext& ctx, const std::string& grid, int32_t col, int32_t row,
              const Variant& value) {
    Traced(ctx, [&] {
        Refused(ctx, ctx.Control<QVSpreadControl>(grid, "a grid")->UserEditCell(col, row, value),
                grid);
    });
}

void ChangePanelSetting(ScenarioContext& ctx, const std::string& setting, const Variant& value) {
    Traced(ctx, [&] {
        // Found by its class because the script names only the setting; the refusal text therefore
        // uses a fixed description where other actions use their target.
        auto panel = ctx.FirstControl<UCZUNOPanel>("instrument panel");
        Refused(ctx, panel->UserChangeSetting(setting, value), "the instrument panel");
    });
}

void SwitchView(ScenarioContext& ctx, const std::string& view) {
    Traced(ctx, [&] {
        // The word names the view wanted, so the request goes to the opposite one: "table" is
        // asked of the graph and "graph" of the grid. Any word other than "table" takes the second
        // branch.
        if (view == "table") {
            Refused(ctx, ctx.Control<QVGraphControl>("QVGResult", "a graph")->UserRequestTable(),
                    "QVGResult");
        } else {
            Refused(ctx, ctx.Control<QVSpreadControl>("QVSResult", "a grid")->UserRequestGraph(),
                    "QVSResult");
        }
    });
}

void MouseDown(ScenarioContext& ctx, const std::string& target, int32_t button, int32_t x,
               int32_t y) {
    Traced(ctx, [&] {
        auto panel = ctx.Control<PanelControl>(target, "a panel");
        // The counts must be taken before the click, because a popup is recognised only by
        // comparison. An item going from 2 to 3 gets a line with its last position; one that stays
        // at 2 gets none. If the click raises, Traced takes over and no popup line is written.
        auto before = PopupCounts(ctx);
        Refused(ctx, panel->UserMouseDown(button, x, y), target);
        for (const auto& [item, count] : before) {
            if (item->PopupCount() != count) {
                ctx.Line("popup " + item->Name() + " at " + std::to_string(item->LastPopupX()) +
                         "," + std::to_string(item->LastPopupY()));
            }
        }
    });
}

void ChooseMenuItem(ScenarioContext& ctx, const std::string& target) {
    Traced(ctx, [&] {
        auto item = ctx.Control<MenuItemControl>(target, "a menu item");
        // The choice is stored on the menu that contains the item, ready for that menu's next
        // popup. The script must therefore choose first and open the popup afterwards, for
        // instance with MouseDown. An item whose container is not itself a menu item is a script
        // fault.
        auto menu = Query<MenuItemControl>(item->Container());
        if (!menu) ctx.Fail(target + " is not an item of a popup menu");
        menu->ChooseOnNextPopup(item);
    });
}

void SelectCurves(ScenarioContext& ctx, const std::vector<int32_t>& curves) {
    Traced(ctx, [&] {
        Refused(ctx, ctx.Control<QVGraphControl>("QVGResult", "a graph")->UserSelectCurves(curves),
                "QVGResult");
    });
}

void Request(ScenarioContext& ctx, const std::string& target, const std::string& what) {
    Traced(ctx, [&] {
        ControlPtr control = ctx.FindControl(target);
        // The control's type decides which words are valid: "copy" works on a graph but is a
        // script fault on a grid. "graph" on a grid and "table" on a graph make the same calls as
        // SwitchView, only on the named target instead of the fixed result views.
        if (auto grid = Query<QVSpreadControl>(control)) {
            if (what == "save")
                Refused(ctx, grid->UserRequestSave(), target);
            else if (what == "print")
                Refused(ctx, grid->UserRequestPrint(), target);
            else if (what == "graph")
                Refused(ctx, grid->UserRequestGraph(), target);
            else
                ctx.Fail("a grid offers save, print and graph, not " + what);
        } else if (auto graph = Query<QVGraphControl>(control)) {
            if (what == "table")
                Refused(ctx, graph->UserRequestTable(), target);
            else if (what == "print")
                Refused(ctx, graph->UserRequestPrint(), target);
            else if (what == "copy")
                Refused(ctx, graph->UserRequestCopy(), target);
            else
                ctx.Fail("a graph offers table, print and copy, not " + what);
        } else {
            ctx.Fail(target + " is neither a grid nor a graph");
        }
    });
}

}  // namespace zuno::workbench::ScenarioActions
