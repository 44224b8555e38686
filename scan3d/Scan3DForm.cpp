#include "scan3d/Scan3DForm.h"

#include "framework/module/FormParts.h"
#include "host/ProgIds.h"

namespace zuno::scan3d {
namespace {

using Props = std::vector<std::pair<std::string, Variant>>;

Props RegionColumn(int n, const char* id, const char* caption, bool visible) {
    const std::string col = "col(" + std::to_string(n) + ").";
    return {{col + "id", id},    {col + "vartype", 2},  {col + "name", caption},
            {col + "unit", "s"}, {col + "width", 1700}, {col + "visible", visible}};
}

FormDescription BuildForm() {
    constexpr int32_t kNumeric = 1, kCheckBox = 3, kDropDown = 5;
    constexpr int32_t kBoolean = 1, kNumber = 2, kText = 4;
    constexpr int32_t kCaptionWidth = 1100;

    Props regionGrid{{"BorderStyle", 1},        {"rowcaptions", true},
                     {"allowrowselect", true},  {"multiselect", false},
                     {"allowcolselect", false}, {"enablepopup", false},
                     {"cellvalidation", true},  {"nrcols", 4}};
    for (const Props& column :
         {RegionColumn(1, "ScanStart", "Start", true), RegionColumn(2, "ScanEnd", "End", true),
          RegionColumn(3, "ScanStep", "Step", true),
          RegionColumn(4, "EquilTime", "Equilibration", false)})
        regionGrid.insert(regionGrid.end(), column.begin(), column.end());

    return {
        PanelDesign("PgSetup", "", 0, -90, 11475, 9285),
        PanelDesign("PnlResult", "PgSetup", 0, 90, 11025, 3915),
        ResultTableDesign(0, 0, 11025, 3915),
        ResultGraphDesign(0, 0, 11025, 3915, 3),
        PanelDesign("PnlSetupScan1", "PgSetup", 0, 3960, 11040, 1125),
        EntryDesign("QVEScanParam", "PnlSetupScan1", "", "", kDropDown, kText, "", "{Time;Temp}",
                    90, 150, 1155, 345, 0),
        EntryDesign("QVETimeUnit", "PnlSetupScan1", "", "", kDropDown, kText, "", "{sec;min;hour}",
                    420, 570, 825, 345, 0),
        Design("QVSScan", -1, ProgIds::kQVSpread, "PnlSetupScan1", 1410, 150, 7335, 795,
               regionGrid),
        Design("QVPModScan", 1, ProgIds::kQVPicButton, "PnlSetupScan1", 8910, 150, 1905, 375,
               {{"Caption", "Add Region"}}),
        Design("QVPModScan", 2, ProgIds::kQVPicButton, "PnlSetupScan1", 8910, 540, 1905, 375,
               {{"Caption", "Delete Region"}, {"Enabled", false}}),
        PanelDesign("PnlSetupScan2", "PgSetup", 0, 5040, 11055, 1035),
        Design("LblScan", -1, ProgIds::kLabel, "PnlSetupScan2", 120, 135, 1185, 225,
               {{"Caption", "Wavelength:"}}),
        EntryDesign("QVEWLHigh", "PnlSetupScan2", "High", "nm", kNumeric, kNumber, "0", "", 1380,
                    90, 1860, 300, kCaptionWidth),
        EntryDesign("QVEWLLow", "PnlSetupScan2", "Low", "nm", kNumeric, kNumber, "0", "", 3720, 90,
                    1860, 300, kCaptionWidth),
        EntryDesign("QVEWLStep", "PnlSetupScan2", "Step", "nm", kNumeric, kNumber, "0.0", "", 6090,
                    90, 1860, 300, kCaptionWidth),
        EntryDesign("QVEWLSpeed", "PnlSetupScan2", "Speed", "nm/min", kDropDown, kNumber, "", "",
                    8430, 90, 2400, 300, 1550),
        EntryDesign("QVESlit", "PnlSetupScan2", "Slit", "nm", kDropDown, kNumber, "", "", 1410, 540,
                    1860, 330, kCaptionWidth),
        EntryDesign("QVEOrdinate", "PnlSetupScan2", "Ordinate", "", kDropDown, kText, "", "{%T;A}",
                    3720, 540, 2145, 330, kCaptionWidth),
        EntryDesign("QVEShowCorr", "PnlSetupScan2", "Show Baseline", "", kCheckBox, kBoolean, "",
                    "{TRUE;FALSE}", 6090, 540, 1875, 300, 1680),
        PanelDesign("PnlInst", "PgSetup", 0, 6120, 11055, 3015, false),
        Design("UCZUNO", -1, ProgIds::kUCZUNO, "PnlInst", 60, 30, 8565, 2835),
        DetailButtonDesign("QVPShowDetails", "Show Details", 8970, 6450, 1875, 345),
        DetailButtonDesign("QVPHideDetails", "Hide Details", 8970, 6810, 1875, 345, false),
        Design("mnuPopUp", -1, ProgIds::kMenuItem, "", 0, 0, 0, 0, {{"Visible", false}}),
        Design("mnuCopyMethod", -1, ProgIds::kMenuItem, "mnuPopUp", 0, 0, 0, 0,
               {{"Caption", "Copy Method"}}),
    };
}

}  // namespace

const FormDescription& Scan3DForm() {
    static const FormDescription form = BuildForm();
    return form;
}

}  // namespace zuno::scan3d
