/*
 * Describes a page and its controls as JSON for the browser, reading the controls without changing
 * them. Page walks the controls in order, writes the fields they share, and lets Describe add
 * those of the control's kind; grids go on to Table and graphs to Graph. Entry values, settings
 * and table cells become text in the page's format and decimal separator, while curve values stay
 * numbers or null. CurvePoints can start at any point, so a growing curve can be sent piece by
 * piece. Dump turns a finished value into text.
 */
#include "workbench/web/PageJson.h"

#include <cmath>
#include <string_view>

#include "host/MissingValues.h"
#include "platform/Error.h"
#include "platform/TextCase.h"
#include "workbench/controls/LabelControl.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/RangeText.h"
#include "workbench/controls/UCZUNOPanel.h"
#include "workbench/services/ShownValue.h"

namespace zuno::workbench::PageJson {
namespace {

using nlohmann::json;

// Looks a property up by name, ignoring case, and gives an empty Variant when the control has
// none. Number and Flag read that as 0 and false, so an optional property needs no test at the
// call.
Variant Prop(const ControlBase& c, std::string_view name) {
    for (const auto& [n, v] : c.Properties())
        if (EqualsNoCase(n, name)) return v;
    return {};
}

// A conversion error is trapped and read as 0, so one odd property value does not cost the browser
// the whole page.
int32_t Number(const Variant& v) {
    int32_t n = 0;
    if (v.IsEmpty() || TrapErrors([&] { n = v.AsLong(); }) != 0) return 0;
    return n;
}

// Same rule as Number, with false as the fallback. It also reads an entry's value for its check
// mark, where text that is no boolean shows as unchecked.
bool Flag(const Variant& v) {
    bool b = false;
    if (v.IsEmpty() || TrapErrors([&] { b = v.AsBool(); }) != 0) return false;
    return b;
}

// Gives choices when the range text is a list; any other kind of range yields an empty array.
// Callers send the raw range text beside it, so the browser still learns about the other kinds.
json ListItems(const std::string& rangeText) {
    const RangeText::Range range = RangeText::Parse(rangeText);
    return range.kind == RangeText::Kind::List ? json(range.items) : json::array();
}

// A curve value for the chart: the missing marker and what is not finite break the curve.
json CurveValue(double v) {
    return std::isfinite(v) && v != Missing::kNumber ? json(v) : json(nullptr);
}

// Whether a user could act on it: it and every container visible and enabled. A chain of
// containers that loops is cut off.
bool Reachable(const Control& control) {
    // This differs from the control's own "visible" flag: a visible button in a hidden panel has
    // visible true but is not reachable. The walk outward stops at the first container that blocks
    // it, or after 64 containers with the result so far.
    bool reach = control.Visible() && control.Enabled();
    int depth = 0;
    for (ControlPtr p = control.Container(); p && reach && depth < 64; p = p->Container(), ++depth)
        reach = p->Visible() && p->Enabled();
    return reach;
}

// Adds the fields of the control's kind to c, which already holds the shared ones. The types are
// tried in order and the first that answers decides; a type not listed is sent as "other", so its
// place on the page is still known.
void Describe(const ControlPtr& control, char sep, json& c) {
    if (auto entry = Query<QVEntryControl>(control)) {
        c["kind"] = "entry";
        c["caption"] = entry->Caption();
        c["unit"] = entry->Unit();
        c["labelWidth"] = Number(Prop(*entry, "labelwidth"));
        c["captionBold"] = Flag(Prop(*entry, "captionbold"));
        c["ctrlType"] = entry->CtrlType() == EntryCtrlType::kCheckBox   ? "check"
                        : entry->CtrlType() == EntryCtrlType::kDropDown ? "list"
                                                                        : "text";
        c["numeric"] = entry->DataType() == EntryDataType::kNumber ||
                       entry->DataType() == EntryDataType::kLong;
        // Shown with the entry's own output format, so the browser displays this text and does not
        // format numbers itself.
        c["text"] = ShownValue::Of(entry->Value(), entry->OutFormat(), sep);
        c["checked"] = entry->CtrlType() == EntryCtrlType::kCheckBox && Flag(entry->Value());
        c["items"] = ListItems(entry->RangeText());
        c["range"] = entry->RangeText();
        c["valid"] = entry->IsValid();
    } else if (auto button = Query<QVPicButtonControl>(control)) {
        c["kind"] = "button";
        c["caption"] = button->Caption();
    } else if (auto label = Query<LabelControl>(control)) {
        c["kind"] = "label";
        c["caption"] = label->Caption();
        c["bold"] = Flag(Prop(*label, "FontBold"));
    } else if (auto item = Query<MenuItemControl>(control)) {
        c["kind"] = "menu";
        c["caption"] = item->Caption();
        c["checked"] = Flag(Prop(*item, "Checked"));
    } else if (auto panel = Query<PanelControl>(control)) {
        c["kind"] = "panel";
        c["caption"] = panel->Caption();
        // The colour holds red in its lowest byte and blue in the third, the reverse of the
        // browser's order. 0x336699 therefore becomes "#996633". The buffer's 8 characters are the
        // '#', six hex digits and the closing zero.
        const auto bgr = static_cast<uint32_t>(panel->BackColor());
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF,
                      (bgr >> 16) & 0xFF);
        c["backColor"] = colour;
        c["border"] = Number(Prop(*panel, "BorderStyle")) != 0;
    } else if (auto grid = Query<QVSpreadControl>(control)) {
        c["kind"] = "grid";
        c["table"] = Table(*grid, sep);
    } else if (auto graph = Query<QVGraphControl>(control)) {
        c["kind"] = "graph";
        c["graph"] = Graph(*graph);
    } else if (auto inst = Query<UCZUNOPanel>(control)) {
        c["kind"] = "instrument";
        json settings = json::array();
        const PropertyListPtr list = inst->Settings();
        // Without a settings list the loop does not run and an empty array is sent. Settings count
        // from 1, and one without a description is skipped.
        for (int32_t i = 1; list && i <= list->Count(); ++i) {
            const FieldDescPtr desc = list->Desc(i);
            if (!desc) continue;
            settings.push_back({{"name", desc->ID()},
                                {"caption", desc->Name()},
                                {"unit", desc->Unit()},
                                {"text", ShownValue::Of(list->ItemValue(i), desc->Format(), sep)},
                                {"items", ListItems(desc->RangeText())},
                                {"range", desc->RangeText()}});
        }
        c["settings"] = settings;
    } else {
        c["kind"] = "other";
    }
}

}  // namespace

// Compact, on one line, with non-ASCII characters left as UTF-8. Bytes that are not valid UTF-8
// are replaced; the library's default would throw on them and lose the whole message.
std::string Dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A negative index marks a control outside any array, which goes by its bare name. PageActions
// takes this form apart again to find the control, so the two must change together.
std::string ControlId(const Control& control) {
    return control.Index() >= 0 ? control.Name() + "(" + std::to_string(control.Index()) + ")"
                                : control.Name();
}

// The graph numbers its axes 1 and 2; they land at positions 0 and 1 of the array.
json GraphAxes(const QVGraphControl& graph) {
    json axes = json::array();
    for (int32_t a = 1; a <= 2; ++a)
        axes.push_back({{"caption", graph.AxisCaption(a)},
                        {"unit", graph.AxisUnit(a)},
                        {"format", graph.AxisFormat(a)},
                        {"min", graph.AxisMin(a)},
                        {"max", graph.AxisMax(a)},
                        {"autoMax", graph.AutoMax(a)},
                        {"grid", graph.ShowGrid(a)}});
    return axes;
}

// Gives the points from index from to the end: with 103 points and from at 100, three are sent. A
// from at or past the end gives two empty arrays. A value that breaks the curve is sent as null
// and not dropped, so x and y keep equal lengths.
json CurvePoints(const QVGraphControl::Curve& curve, size_t from) {
    json x = json::array(), y = json::array();
    for (size_t i = from; i < curve.size(); ++i) {
        x.push_back(CurveValue(curve.X(i)));
        y.push_back(CurveValue(curve.Y(i)));
    }
    return {{"x", std::move(x)}, {"y", std::move(y)}};
}

// Sends each curve in full from its first point, in the graph's order, with its name added.
json Graph(const QVGraphControl& graph) {
    json curves = json::array();
    for (int32_t i = 1; i <= graph.CurveCount(); ++i) {
        const auto& curve = graph.CurveAt(i);
        json one = CurvePoints(curve, 0);
        one["name"] = curve.name;
        curves.push_back(std::move(one));
    }
    return {{"axes", GraphAxes(graph)}, {"curves", curves}};
}

// Hidden columns are left out of both the headings and the rows. With column 2 of 3 hidden, each
// row has two texts, the second from column 3. The heading's "col" keeps the grid's own number,
// which a cell action must send back in place of the position shown.
json Table(const QVSpreadControl& grid, char sep) {
    json columns = json::array();
    std::vector<int32_t> shown;
    for (int32_t c = 1; c <= grid.ColCount(); ++c) {
        if (!grid.ColVisible(c)) continue;
        // A column may have no description; its caption, unit and format are then empty, but it
        // still takes its place so the cells stay under their headings.
        const FieldDescPtr desc = grid.ColDesc(c);
        shown.push_back(c);
        columns.push_back({{"col", c},
                           {"caption", desc ? desc->Name() : ""},
                           {"unit", desc ? desc->Unit() : ""},
                           {"width", grid.ColWidth(c)},
                           {"key", grid.IsKeyColumn(c)}});
    }
    json rows = json::array();
    // Grid rows count from 1, so rows[0] is row 1, while selectedRow is passed on in the grid's
    // own numbering.
    for (int32_t r = 1; r <= grid.RowCount(); ++r) {
        json row = json::array();
        for (int32_t c : shown) {
            const FieldDescPtr desc = grid.ColDesc(c);
            const Variant v = grid.Cell(c, r);
            row.push_back(ShownValue::Of(v, desc ? desc->Format() : "", sep));
        }
        rows.push_back(row);
    }
    return {{"columns", columns},
            {"rows", rows},
            {"selectedRow", grid.SelectedRow()},
            {"rowCaptions", Flag(Prop(grid, "rowcaptions"))},
            {"valid", grid.AllCellsValid()}};
}

// The controls form one flat array in page order; nesting is told by each one's "container" id,
// null for a control directly on the page.
json Page(const UserControl& page, char sep) {
    json controls = json::array();
    for (int32_t i = 1; i <= page.ControlCount(); ++i) {
        const ControlPtr control = page.ControlAt(i);
        if (!control) continue;
        const ControlPtr container = control->Container();
        json c = {{"id", ControlId(*control)},
                  {"container", container ? json(ControlId(*container)) : json(nullptr)},
                  {"left", control->Left()},
                  {"top", control->Top()},
                  {"width", control->Width()},
                  {"height", control->Height()},
                  {"visible", control->Visible()},
                  {"enabled", control->Enabled()},
                  {"reachable", Reachable(*control)}};
        Describe(control, sep, c);
        controls.push_back(std::move(c));
    }
    // The separator is wrapped in a string because the JSON library would store a plain char as
    // its number, 44 for a comma.
    return {{"name", page.Name()},
            {"width", page.Width()},
            {"height", page.Height()},
            {"decimalSeparator", std::string(1, sep)},
            {"controls", controls}};
}

}  // namespace zuno::workbench::PageJson
