/*
 * Describes the scan page as data: nested panels, the result table and graph, the region grid, the
 * wavelength entries, the instrument panel and its buttons. BuildForm assembles the list once and
 * Scan3DForm hands out that one list to every caller. A control inside a panel refers to it by
 * name, and the panel stands earlier in the list than the controls that name it. The positions
 * given here are starting values; Scan3DPage moves and resizes the region and wavelength panels
 * when regions are added or deleted.
 */
#include "scan3d/Scan3DForm.h"

#include "framework/base/UVConst.h"
#include "framework/module/FormNames.h"
#include "framework/module/FormParts.h"
#include "host/ProgIds.h"

namespace zuno::scan3d {
namespace {

using Props = std::vector<std::pair<std::string, Variant>>;

// Gives the grid properties of one column, keyed by its number: for n = 1 the keys are
// "col(1).id", "col(1).vartype" and so on. The unit "s" is a starting value; the page replaces it
// from the start column through the step column when the scan parameter or time unit changes.
Props RegionColumn(int n, const char* id, const char* caption, bool visible) {
    const std::string col = "col(" + std::to_string(n) + ").";
    return {{col + "id", id},    {col + "vartype", 2},  {col + "name", caption},
            {col + "unit", "s"}, {col + "width", 1700}, {col + "visible", visible}};
}

// List ranges written here are tied to code that works by position, so their order must not
// change: in "{Time;Temp}" position 2 means a temperature scan, in "{%T;A}" position 1 sets the
// y-axis maximum to 100, and "{sec;min;hour}" is matched item by item with Scan3DPage::kTimeUnits.
// The wavelength, step, speed and slit entries have no range here, because
// Scan3DPage::ApplyConfigLimits sets theirs.
FormDescription BuildForm() {
    constexpr int32_t kCaptionWidth = 1100;

    // One row at a time can be selected, which is what the delete button works on: it removes the
    // grid's single selected row. The value of nrcols must match the number of columns appended
    // below.
    Props regionGrid{{"BorderStyle", 1},        {"rowcaptions", true},
                     {"allowrowselect", true},  {"multiselect", false},
                     {"allowcolselect", false}, {"enablepopup", false},
                     {"cellvalidation", true},  {"nrcols", 4}};
    // Four columns of six properties follow the eight of the grid itself, 32 in all. The
    // equilibration time starts hidden because the page shows that column just for a temperature
    // scan.
    for (const Props& column : {RegionColumn(1, UVConst::kScanStart, "Start", true),
                                RegionColumn(2, UVConst::kScanEnd, "End", true),
                                RegionColumn(3, UVConst::kScanStep, "Step", true),
                                RegionColumn(4, UVConst::kEquilTime, "Equilibration", false)})
        regionGrid.insert(regionGrid.end(), column.begin(), column.end());

    // The result table and graph fill the same rectangle of the result panel. The two region
    // buttons share one name and differ by index, and that index is what
    // Scan3DPage::OnRegionButton receives: 1 adds a region, 2 deletes one. Delete Region starts
    // disabled since no row is selected yet; the grid's selection handler enables it.
    return {
        PanelDesign(FormNames::kSetupPage, "", 0, -90, 11475, 9285),
        PanelDesign(FormNames::kResultPanel, FormNames::kSetupPage, 0, 90, 11025, 3915),
        ResultTableDesign(0, 0, 11025, 3915),
        ResultGraphDesign(0, 0, 11025, 3915, 3),
        PanelDesign(Scan3DNames::kSetupScan1, FormNames::kSetupPage, 0, 3960, 11040, 1125),
        EntryDesign({.name = Scan3DNames::kScanParam,
                     .panel = Scan3DNames::kSetupScan1,
                     .ctrlType = EntryCtrlType::kDropDown,
                     .dataType = ValueType::Text,
                     .range = "{Time;Temp}",
                     .left = 90,
                     .top = 150,
                     .width = 1155,
                     .height = 345,
                     .labelWidth = 0}),
        EntryDesign({.name = Scan3DNames::kTimeUnit,
                     .panel = Scan3DNames::kSetupScan1,
                     .ctrlType = EntryCtrlType::kDropDown,
                     .dataType = ValueType::Text,
                     .range = "{sec;min;hour}",
                     .left = 420,
                     .top = 570,
                     .width = 825,
                     .height = 345,
                     .labelWidth = 0}),
        Design(Scan3DNames::kRegions, -1, ProgIds::kQVSpread, Scan3DNames::kSetupScan1, 1410, 150,
               7335, 795, regionGrid),
        Design(Scan3DNames::kModScan, 1, ProgIds::kQVPicButton, Scan3DNames::kSetupScan1, 8910, 150,
               1905, 375, {{"Caption", "Add Region"}}),
        Design(Scan3DNames::kModScan, 2, ProgIds::kQVPicButton, Scan3DNames::kSetupScan1, 8910, 540,
               1905, 375, {{"Caption", "Delete Region"}, {"Enabled", false}}),
        PanelDesign(Scan3DNames::kSetupScan2, FormNames::kSetupPage, 0, 5040, 11055, 1035),
        Design("LblScan", -1, ProgIds::kLabel, Scan3DNames::kSetupScan2, 120, 135, 1185, 225,
               {{"Caption", "Wavelength:"}}),
        EntryDesign({.name = Scan3DNames::kWLHigh,
                     .panel = Scan3DNames::kSetupScan2,
                     .caption = "High",
                     .unit = "nm",
                     .ctrlType = EntryCtrlType::kNumeric,
                     .dataType = ValueType::Number,
                     .format = "0",
                     .left = 1380,
                     .top = 90,
                     .width = 1860,
                     .height = 300,
                     .labelWidth = kCaptionWidth}),
        EntryDesign({.name = Scan3DNames::kWLLow,
                     .panel = Scan3DNames::kSetupScan2,
                     .caption = "Low",
                     .unit = "nm",
                     .ctrlType = EntryCtrlType::kNumeric,
                     .dataType = ValueType::Number,
                     .format = "0",
                     .left = 3720,
                     .top = 90,
                     .width = 1860,
                     .height = 300,
                     .labelWidth = kCaptionWidth}),
        EntryDesign({.name = Scan3DNames::kWLStep,
                     .panel = Scan3DNames::kSetupScan2,
                     .caption = "Step",
                     .unit = "nm",
                     .ctrlType = EntryCtrlType::kNumeric,
                     .dataType = ValueType::Number,
                     .format = "0.0",
                     .left = 6090,
                     .top = 90,
                     .width = 1860,
                     .height = 300,
                     .labelWidth = kCaptionWidth}),
        EntryDesign({.name = Scan3DNames::kWLSpeed,
                     .panel = Scan3DNames::kSetupScan2,
                     .caption = "Speed",
                     .unit = "nm/min",
                     .ctrlType = EntryCtrlType::kDropDown,
                     .dataType = ValueType::Number,
                     .left = 8430,
                     .top = 90,
                     .width = 2400,
                     .height = 300,
                     .labelWidth = 1550}),
        EntryDesign({.name = Scan3DNames::kSlit,
                     .panel = Scan3DNames::kSetupScan2,
                     .caption = "Slit",
                     .unit = "nm",
                     .ctrlType = EntryCtrlType::kDropDown,
                     .dataType = ValueType::Number,
                     .left = 1410,
                     .top = 540,
                     .width = 1860,
                     .height = 330,
                     .labelWidth = kCaptionWidth}),
        EntryDesign({.name = Scan3DNames::kOrdinate,
                     .panel = Scan3DNames::kSetupScan2,
                     .caption = "Ordinate",
                     .ctrlType = EntryCtrlType::kDropDown,
                     .dataType = ValueType::Text,
                     .range = "{%T;A}",
                     .left = 3720,
                     .top = 540,
                     .width = 2145,
                     .height = 330,
                     .labelWidth = kCaptionWidth}),
        EntryDesign({.name = Scan3DNames::kShowCorr,
                     .panel = Scan3DNames::kSetupScan2,
                     .caption = "Show Baseline",
                     .ctrlType = EntryCtrlType::kCheckBox,
                     .dataType = ValueType::Boolean,
                     .range = "{TRUE;FALSE}",
                     .left = 6090,
                     .top = 540,
                     .width = 1875,
                     .height = 300,
                     .labelWidth = 1680}),
        PanelDesign(FormNames::kInstPanel, FormNames::kSetupPage, 0, 6120, 11055, 3015, false),
        Design(FormNames::kInstControl, -1, ProgIds::kUCZUNO, FormNames::kInstPanel, 60, 30, 8565,
               2835),
        DetailButtonDesign(FormNames::kShowDetails, "Show Details", 8970, 6450, 1875, 345),
        DetailButtonDesign(FormNames::kHideDetails, "Hide Details", 8970, 6810, 1875, 345, false),
        PopupMenuDesign(),
        CopyMethodItemDesign(),
    };
}

}  // namespace

const FormDescription& Scan3DForm() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. C++ guarantees that the initialisation runs once, even with concurrent first
    // calls.
    static const FormDescription form = BuildForm();
    return form;
}

}  // namespace zuno::scan3d
