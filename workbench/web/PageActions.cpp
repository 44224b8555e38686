/*
 * Carries out one user action, given as a JSON object, on a page's control and reports how it
 * went. Act hands the action to Do, which picks the branch by the verb, finds the control by its
 * id or type, and calls that control's user-action routine. The routine's bool travels back up as
 * done or refused, and a RuntimeError it raises becomes an answer with number and text. Faults in
 * the action itself go through Bad as std::invalid_argument, which Act does not catch, so the
 * caller has to. No state is kept here between actions.
 */
#include "workbench/web/PageActions.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"
#include "workbench/web/PageJson.h"

namespace zuno::workbench::PageActions {
namespace {

using nlohmann::json;

// A malformed action or one naming no such control is the page's fault, not the user's.
[[noreturn]] void Bad(const std::string& problem) { throw std::invalid_argument(problem); }

// A number or boolean under the key is refused just like a missing key; nothing is converted, so a
// typed 600 has to arrive as "600".
std::string Text(const json& action, const char* key) {
    auto it = action.find(key);
    if (it == action.end() || !it->is_string()) Bad(std::string("the action needs ") + key);
    return it->get<std::string>();
}

// Takes JSON integers; 2.0 counts as a floating number and is refused.
int32_t Integer(const json& action, const char* key) {
    auto it = action.find(key);
    if (it == action.end() || !it->is_number_integer())
        Bad(std::string("the action needs a whole number ") + key);
    // Read as 64 bits first so the range test sees the real value: 3000000000 is refused here
    // instead of wrapping to a negative 32-bit number.
    const auto n = it->get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) Bad(std::string(key) + " is out of range");
    return static_cast<int32_t>(n);
}

// What the user typed: a number when it reads as one in full (with the language's separator or
// the point), else the text, which the control converts or refuses as it would any typing.
Variant Typed(const json& action, char sep) {
    // Booleans are taken before Text, which would refuse them; this is how a check box sends its
    // state.
    auto it = action.find("value");
    if (it != action.end() && it->is_boolean()) return Variant(it->get<bool>());
    std::string text = Text(action, "value");
    // The point is tried before the language's separator. With ',' as separator both "1.5" and
    // "1,5" become the number 1.5, while "12a" reads as neither and stays text.
    std::optional<double> number = NumberText::Whole(text);
    if (!number && sep != '.') number = NumberText::Whole(text, sep);
    return number ? Variant(*number) : Variant(text);
}

// The reverse of PageJson::ControlId: an id is a bare name, or a name with its index in
// parentheses. The index stays -1 for a bare name. An unknown control throws, so callers never get
// null.
ControlPtr Find(const UserControl& page, const std::string& id) {
    std::string name = id;
    int32_t index = -1;
    const size_t open = id.find('(');
    // back() is reached when a parenthesis was found, so the id is not empty there. For
    // "QVPModScan(1)" open is 10 and the size 13, which leaves one character of digits, "1".
    if (open != std::string::npos && id.back() == ')') {
        name = id.substr(0, open);
        const std::string digits = id.substr(open + 1, id.size() - open - 2);
        const std::optional<int32_t> parsed = NumberText::WholeInteger<int32_t>(digits);
        if (!parsed) Bad("not a control: " + id);
        index = *parsed;
    }
    ControlPtr control = page.FindControl(name, index);
    if (!control) Bad(page.Name() + " has no control " + id);
    return control;
}

// Finds the control and requires it to be a T; kind is worded for the error message. It shares its
// name with the value reader above, and the explicit template argument tells the two apart.
template <class T>
std::shared_ptr<T> Typed(const UserControl& page, const std::string& id, const char* kind) {
    auto control = Query<T>(Find(page, id));
    if (!control) Bad(id + " is not " + kind);
    return control;
}

// For actions that name no control: takes the first T in the page's own order, where controls
// count from 1. Throws when there is none.
template <class T>
std::shared_ptr<T> First(const UserControl& page, const char* kind) {
    for (int32_t i = 1; i <= page.ControlCount(); ++i)
        if (auto typed = Query<T>(page.ControlAt(i))) return typed;
    Bad(page.Name() + " has no " + kind);
}

// A snapshot of how often each menu item has popped up. Mouse compares it with the counts after
// the press to learn which menu the module opened. The shared pointers keep the items alive
// through the press, whatever the module does to the page.
std::vector<std::pair<std::shared_ptr<MenuItemControl>, int32_t>> PopupCounts(
    const UserControl& page) {
    std::vector<std::pair<std::shared_ptr<MenuItemControl>, int32_t>> counts;
    for (int32_t i = 1; i <= page.ControlCount(); ++i)
        if (auto item = Query<MenuItemControl>(page.ControlAt(i)))
            counts.emplace_back(item, item->PopupCount());
    return counts;
}

// The menu that popped up, with the items a user sees in it.
json Popup(const UserControl& page, const std::shared_ptr<MenuItemControl>& menu) {
    json items = json::array();
    for (int32_t i = 1; i <= page.ControlCount(); ++i) {
        auto item = Query<MenuItemControl>(page.ControlAt(i));
        // Takes direct children of this menu, leaving out items of deeper submenus. Hidden items
        // are dropped next, but disabled ones are listed with their flag, as a user would see them
        // greyed.
        if (!item || item->Container() != std::static_pointer_cast<Control>(menu)) continue;
        if (!item->Visible()) continue;
        items.push_back({{"id", PageJson::ControlId(*item)},
                         {"caption", item->Caption()},
                         {"enabled", item->Enabled()}});
    }
    return {{"menu", PageJson::ControlId(*menu)},
            {"x", menu->LastPopupX()},
            {"y", menu->LastPopupY()},
            {"items", items}};
}

bool Mouse(const UserControl& page, const json& action, json& answer) {
    auto panel = Typed<PanelControl>(page, Text(action, "control"), "a panel");
    // The pick must be set before the press, because the menu pops up and is answered while
    // UserMouseDown runs. The menu is found as the picked item's container, so an item that sits
    // directly on the page is refused.
    if (action.contains("choose")) {
        auto item = Typed<MenuItemControl>(page, Text(action, "choose"), "a menu item");
        auto menu = Query<MenuItemControl>(item->Container());
        if (!menu) Bad(Text(action, "choose") + " is not an item of a popup menu");
        menu->ChooseOnNextPopup(item);
    }
    const auto before = PopupCounts(page);
    const bool done =
        panel->UserMouseDown(Integer(action, "button"), Integer(action, "x"), Integer(action, "y"));
    // A changed count means the menu popped up during the press. With "choose" the menu has
    // already had its answer, so nothing is sent to show. If several menus popped up, the last one
    // in page order is reported.
    for (const auto& [menu, count] : before)
        if (menu->PopupCount() != count && !action.contains("choose"))
            answer["popup"] = Popup(page, menu);
    // A choice the module did not pop up for is not kept for a later press.
    for (const auto& [menu, count] : before) menu->ChooseOnNextPopup(nullptr);
    return done;
}

// The control's type decides which words are accepted: "print" works on both, "save" on a grid
// alone. An unknown word throws instead of returning false, since false would tell the user that
// the control was out of reach.
bool Request(const UserControl& page, const json& action) {
    const std::string id = Text(action, "control"), what = Text(action, "what");
    ControlPtr control = Find(page, id);
    if (auto grid = Query<QVSpreadControl>(control)) {
        if (what == "save") return grid->UserRequestSave();
        if (what == "print") return grid->UserRequestPrint();
        if (what == "graph") return grid->UserRequestGraph();
        Bad("a grid offers save, print and graph, not " + what);
    }
    if (auto graph = Query<QVGraphControl>(control)) {
        if (what == "table") return graph->UserRequestTable();
        if (what == "print") return graph->UserRequestPrint();
        if (what == "copy") return graph->UserRequestCopy();
        Bad("a graph offers table, print and copy, not " + what);
    }
    Bad(id + " is neither a grid nor a graph");
}

// Each branch returns the control's own bool or throws, so an unknown verb cannot pass as refused.
// Of the branches, Mouse alone writes to answer; Act fills in the outcome afterwards.
bool Do(const UserControl& page, const json& action, char sep, json& answer) {
    const std::string verb = Text(action, "action");
    // Both verbs take the same path, as Typed already turns a boolean or a text into the right
    // kind of value.
    if (verb == "edit" || verb == "check")
        return Typed<QVEntryControl>(page, Text(action, "control"), "an entry")
            ->UserEdit(Typed(action, sep));
    if (verb == "click") {
        ControlPtr control = Find(page, Text(action, "control"));
        if (auto button = Query<QVPicButtonControl>(control)) return button->UserClick();
        if (auto item = Query<MenuItemControl>(control)) return item->UserClick();
        Bad(Text(action, "control") + " is neither a button nor a menu item");
    }
    if (verb == "select-row")
        return Typed<QVSpreadControl>(page, Text(action, "control"), "a grid")
            ->UserSelectRow(Integer(action, "row"));
    if (verb == "cell")
        return Typed<QVSpreadControl>(page, Text(action, "control"), "a grid")
            ->UserEditCell(Integer(action, "col"), Integer(action, "row"), Typed(action, sep));
    // The action carries no control id, so the panel is found by its type and the setting by its
    // name.
    if (verb == "panel")
        return First<UCZUNOPanel>(page, "instrument panel")
            ->UserChangeSetting(Text(action, "setting"), Typed(action, sep));
    // The request goes to the view being left: the graph is asked for the table, the table for the
    // graph. Any "to" other than "table" means the graph. Both views are found by fixed names, so
    // a page without them throws.
    if (verb == "view")
        return Text(action, "to") == "table"
                   ? Typed<QVGraphControl>(page, "QVGResult", "a graph")->UserRequestTable()
                   : Typed<QVSpreadControl>(page, "QVSResult", "a grid")->UserRequestGraph();
    if (verb == "request") return Request(page, action);
    if (verb == "mouse") return Mouse(page, action, answer);
    if (verb == "select-curves") {
        std::vector<int32_t> curves;
        auto it = action.find("curves");
        if (it == action.end() || !it->is_array()) Bad("the action needs curves");
        // The whole list is checked before the control is touched, so one bad element leaves the
        // selection as it was. An empty array is passed on as an empty list.
        for (const json& n : *it) {
            if (!n.is_number_integer()) Bad("curves are whole numbers");
            curves.push_back(n.get<int32_t>());
        }
        return Typed<QVGraphControl>(page, "QVGResult", "a graph")->UserSelectCurves(curves);
    }
    Bad("not a user action: " + verb);
}

}  // namespace

// Returns an answer for what the user could have caused and throws for what the page got wrong. A
// caller must handle both.
json Act(const UserControl& page, const json& action, char sep) {
    if (!action.is_object()) Bad("an action is a JSON object");
    json answer = json::object();
    try {
        // The answer is passed in so that a popup found by Mouse ends up beside the outcome.
        const bool done = Do(page, action, sep, answer);
        answer["outcome"] = done ? "ok" : "refused";
        if (!done) answer["text"] = "cannot be reached (hidden or disabled)";
    } catch (const RuntimeError& e) {
        // What the control raised for the user's input (a text typed into a number).
        answer["outcome"] = "raised";
        answer["number"] = e.Number();
        answer["text"] = e.Text();
    }
    return answer;
}

}  // namespace zuno::workbench::PageActions
