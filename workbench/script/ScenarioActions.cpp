/*
 * Plays a user's action from a scenario on the controls of the current page and records the
 * outcome in the trace. Act hands the verb and its arguments to Do, which finds the control and
 * calls the matching User method. A false result becomes a "refused" line and an error raised by
 * the page a "raised" line, and neither ends the script. An error that carries the script's own
 * location is passed on to the caller.
 */
#include "workbench/script/ScenarioActions.h"

#include "platform/Error.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"
#include "workbench/script/ScriptParser.h"

namespace zuno::workbench::ScenarioActions {
namespace {

// Expects a token that holds an integer; the read is not checked here.
int32_t Integer(const ScriptToken& token) {
    int32_t value = 0;
    ScriptParser::ReadInteger(token.text, value);
    return value;
}

// Menu items whose popups were shown, with their counts, to report a popup an action opened.
std::vector<std::pair<std::shared_ptr<MenuItemControl>, int32_t>> PopupCounts(
    const ScenarioContext& ctx) {
    // The shared pointers keep the items alive for the later comparison, even if the action takes
    // them off the page.
    std::vector<std::pair<std::shared_ptr<MenuItemControl>, int32_t>> counts;
    const UserControl& uc = *ctx.Current().control;
    for (int32_t i = 1; i <= uc.ControlCount(); ++i) {
        if (auto item = Query<MenuItemControl>(uc.ControlAt(i)))
            counts.emplace_back(item, item->PopupCount());
    }
    return counts;
}

// args must hold as many tokens as the verb uses, for example four for "cell": the grid, two
// integers and the value.
void Do(ScenarioContext& ctx, const std::string& verb, const std::vector<ScriptToken>& args) {
    // Usually the name of a control, but "panel" takes it as a setting and "view" as the kind of
    // view. "select-curves" ignores it and reads all of args as integers.
    const std::string target = args.empty() ? std::string() : args[0].text;
    // Only writes a trace line, so a refused action does not stop the script.
    auto refused = [&](bool done, const std::string& what) {
        if (!done) ctx.Line("refused: " + what + " cannot be reached (hidden or disabled)");
    };
    if (verb == "edit") {
        auto entry = ctx.Control<QVEntryControl>(target, "an entry");
        refused(entry->UserEdit(ScriptParser::ReadValue(args[1])), target);
    } else if (verb == "click") {
        // Looked up without a fixed type, because the same verb serves buttons and menu items.
        ControlPtr control = ctx.FindControl(target);
        if (auto button = Query<QVPicButtonControl>(control)) {
            refused(button->UserClick(), target);
        } else if (auto item = Query<MenuItemControl>(control)) {
            refused(item->UserClick(), target);
        } else {
            ctx.Fail(target + " is neither a button nor a menu item");
        }
    } else if (verb == "select-row") {
        auto grid = ctx.Control<QVSpreadControl>(target, "a grid");
        refused(grid->UserSelectRow(Integer(args[1])), target);
    } else if (verb == "cell") {
        auto grid = ctx.Control<QVSpreadControl>(target, "a grid");
        refused(grid->UserEditCell(Integer(args[1]), Integer(args[2]),
                                   ScriptParser::ReadValue(args[3])),
                target);
    } else if (verb == "panel") {
        // The script names no panel, so the first one found is used and target is the setting to
        // change.
        auto panel = ctx.FirstControl<UCZUNOPanel>("instrument panel");
        refused(panel->UserChangeSetting(target, ScriptParser::ReadValue(args[1])),
                "the instrument panel");
    } else if (verb == "view") {
        // The request goes to the control being left: the table is asked of the graph, and any
        // other word asks the grid for the graph.
        if (target == "table") {
            refused(ctx.Control<QVGraphControl>("QVGResult", "a graph")->UserRequestTable(),
                    "QVGResult");
        } else {
            refused(ctx.Control<QVSpreadControl>("QVSResult", "a grid")->UserRequestGraph(),
                    "QVSResult");
        }
    } else if (verb == "mouse") {
        auto panel = ctx.Control<PanelControl>(target, "a panel");
        // Taken before the mouse action, since a popup is noticed only by its count: an item that
        // goes from 2 to 3 is reported with its last position.
        auto before = PopupCounts(ctx);
        refused(panel->UserMouseDown(Integer(args[1]), Integer(args[2]), Integer(args[3])), target);
        for (const auto& [item, count] : before) {
            if (item->PopupCount() != count) {
                ctx.Line("popup " + item->Name() + " at " + std::to_string(item->LastPopupX()) +
                         "," + std::to_string(item->LastPopupY()));
            }
        }
    } else if (verb == "menu") {
        auto item = ctx.Control<MenuItemControl>(target, "a menu item");
        // The container of a popup's item is itself a menu item; for any other container Query
        // gives null and the script fails.
        auto menu = Query<MenuItemControl>(item->Container());
        if (!menu) ctx.Fail(target + " is not an item of a popup menu");
        // Clicks nothing now. The choice is left with the menu for its next popup, so this action
        // has to stand before the one that opens it.
        menu->ChooseOnNextPopup(item);
    } else if (verb == "select-curves") {
        std::vector<int32_t> curves;
        for (const ScriptToken& token : args) curves.push_back(Integer(token));
        refused(ctx.Control<QVGraphControl>("QVGResult", "a graph")->UserSelectCurves(curves),
                "QVGResult");
    } else if (verb == "request") {
        // The words depend on the control: save and graph belong to a grid, table and copy to a
        // graph, and print to both.
        const std::string& what = args[1].text;
        ControlPtr control = ctx.FindControl(target);
        if (auto grid = Query<QVSpreadControl>(control)) {
            if (what == "save")
                refused(grid->UserRequestSave(), target);
            else if (what == "print")
                refused(grid->UserRequestPrint(), target);
            else if (what == "graph")
                refused(grid->UserRequestGraph(), target);
            else
                ctx.Fail("a grid offers save, print and graph, not " + what);
        } else if (auto graph = Query<QVGraphControl>(control)) {
            if (what == "table")
                refused(graph->UserRequestTable(), target);
            else if (what == "print")
                refused(graph->UserRequestPrint(), target);
            else if (what == "copy")
                refused(graph->UserRequestCopy(), target);
            else
                ctx.Fail("a graph offers table, print and copy, not " + what);
        } else {
            ctx.Fail(target + " is neither a grid nor a graph");
        }
    } else {
        ctx.Fail("not a user action: " + verb);
    }
}

}  // namespace

// Script faults and page errors share one type and are told apart by their text alone, so a
// message about the script must keep starting with the location and a colon.
void Act(ScenarioContext& ctx, const std::string& verb, const std::vector<ScriptToken>& args) {
    try {
        Do(ctx, verb, args);
    } catch (const RuntimeError& e) {
        // A fault of the script itself goes on; what the page raised is part of the trace.
        if (e.Text().rfind(ctx.Location() + ":", 0) == 0) throw;
        // The error ends here, and the caller goes on as after a normal action.
        ctx.Line("raised " + std::to_string(e.Number()) + " (" + e.Text() + ")");
    }
}

}  // namespace zuno::workbench::ScenarioActions
