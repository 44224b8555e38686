/*
 * Builds the design-time description of the controls both modules' forms share, as plain
 * FormControl values. Nothing is created here: a form puts these values in its FormDescription,
 * and ControlCollection::Build later creates the controls in that order and applies the properties
 * by name. Containers are linked by name only, so a control and the panel or menu that holds it
 * must use the same FormNames constant. The functions keep no state, and each call returns a fresh
 * value.
 */
#include "framework/module/FormParts.h"

#include "framework/module/FormNames.h"
#include "host/ProgIds.h"

namespace zuno {

// The braces fill FormControl by position, so the arguments must follow the order of its members.
// progId is stored as a bare pointer and must outlive the description; the strings are copied and
// the property list is moved in.
FormControl Design(const std::string& name, int32_t index, const char* progId,
                   const std::string& container, int32_t left, int32_t top, int32_t width,
                   int32_t height, std::vector<std::pair<std::string, Variant>> properties) {
    return {name, index, progId, container, left, top, width, height, std::move(properties)};
}

// The graph starts visible and the table below starts hidden, which agrees with ModuleBase
// starting with graphShown_ true. Change the three together.
FormControl ResultGraphDesign(int32_t left, int32_t top, int32_t width, int32_t height,
                              int32_t thirdLabelMode) {
    return {FormNames::kResultGraph,
            -1,
            ProgIds::kQVGraph,
            FormNames::kResultPanel,
            left,
            top,
            width,
            height,
            {{"BorderStyle", 0},      {"Appearance", 0},
             {"enablepopup", true},   {"popupcode", 124},
             {"graphborder", 1},      {"backcolor", 16777215},
             {"gridcolor", 14737632}, {"allowzoom", true},
             {"selectionmode", 2},  // one or several curves
             {"axistype1", 2},        {"axistype2", 2},
             {"showgrid1", false},    {"showgrid2", true},
             {"tickspacing1", 0.2},   {"tickspacing2", 0.1},
             {"autospacing", true},   {"fontname", "Tahoma"},
             {"fontsize", 9},         {"fontbold", false},
             {"fontcolor", 0},        {"labelmode1", 3},
             {"labelmode2", 3},       {"labelmode3", thirdLabelMode},
             {"legendpos", 2},        {"curvecolor1", 16711680},
             {"curvepattern1", 2},    {"curvesymbol1", 1},
             {"curvesymbolsize1", 6}, {"Visible", true}}};
}

FormControl ResultTableDesign(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {FormNames::kResultTable,
            -1,
            ProgIds::kQVSpread,
            FormNames::kResultPanel,
            left,
            top,
            width,
            height,
            {{"BorderStyle", 0},
             {"Appearance", 0},
             {"enablepopup", true},
             {"popupcode", 76},
             {"allowrowselect", false},
             {"allowcolselect", false},
             {"multiselect", false},
             {"rowcaptions", false},
             {"cellvalidation", true},
             {"captionbold", true},
             {"Visible", false}}};
}

// The container is fixed to the setup page, so left and top are measured inside that page.
FormControl DetailButtonDesign(const char* name, const char* caption, int32_t left, int32_t top,
                               int32_t width, int32_t height, bool visible) {
    return {
        name,
        -1,
        ProgIds::kQVPicButton,
        FormNames::kSetupPage,
        left,
        top,
        width,
        height,
        {{"Caption", caption}, {"pictureleft", 60}, {"captionleft", 465}, {"Visible", visible}}};
}

FormControl PanelDesign(const char* name, const char* container, int32_t left, int32_t top,
                        int32_t width, int32_t height, bool visible) {
    return {name,      -1,     ProgIds::kPanel,
            container, left,   top,
            width,     height, {{"BackColor", kPanelBackColor}, {"Visible", visible}}};
}

// The empty container puts the menu directly on the user control, while its item names the menu as
// its container.
FormControl PopupMenuDesign() {
    return Design(FormNames::kPopUp, -1, ProgIds::kMenuItem, "", 0, 0, 0, 0, {{"Visible", false}});
}

FormControl CopyMethodItemDesign() {
    return Design(FormNames::kCopyMethod, -1, ProgIds::kMenuItem, FormNames::kPopUp, 0, 0, 0, 0,
                  {{"Caption", "Copy Method"}});
}

// Seven properties are set on every entry, and format and range can add two more. leftAligned true
// gives captionalign 0, false gives 1.
FormControl EntryDesign(const EntrySpec& entry) {
    std::vector<std::pair<std::string, Variant>> props{
        {"caption", entry.caption},
        {"unit", entry.unit},
        {"ctrltype", entry.ctrlType},
        {"datatype", static_cast<int32_t>(entry.dataType)},
        {"labelwidth", entry.labelWidth},
        {"captionbold", true},
        {"captionalign", entry.leftAligned ? 0 : 1}};
    // Tests the first character, so format and range must never be null; "" is the way to leave
    // one out. A format of "0.0" adds outformat, while "" adds no property at all.
    if (*entry.format) props.emplace_back("outformat", entry.format);
    if (*entry.range) props.emplace_back("range", entry.range);
    return {entry.name, -1,          ProgIds::kQVEntry, entry.panel,     entry.left,
            entry.top,  entry.width, entry.height,      std::move(props)};
}

}  // namespace zuno
