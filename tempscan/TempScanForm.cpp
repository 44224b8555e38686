/*
 * Describes the setup page as one flat list of controls and hands out a single shared copy of it.
 * Nesting is expressed by name: a nested panel or an entry gives its parent's name as text, and
 * that parent stands earlier in the list. The list is built on the first request and afterwards
 * only read through a const reference.
 */
#include "tempscan/TempScanForm.h"

#include "framework/module/FormParts.h"
#include "host/ProgIds.h"

namespace zuno::tempscan {
namespace {

// The scan mode is shown but never set by the module: the design gives it its first item.
FormControl WithValue(FormControl control, const char* value) {
    // The control arrives by value, so the property is added to this copy. It is appended without
    // a search for an existing "Value".
    control.properties.emplace_back("Value", value);
    return control;
}

FormDescription BuildForm() {
    constexpr int32_t kNumeric = 1, kCheckBox = 3, kDropDown = 5;
    // These value types are numbered separately from the control kinds above, and the numbers
    // overlap: kNumeric and kBoolean are both 1. Swapped arguments would still compile.
    constexpr int32_t kBoolean = 1, kNumber = 2, kText = 4;
    constexpr int32_t kCaptionWidth = 1250, kCheckCaptionWidth = 1100;

    // Panels are stacked by hand: PnlScan starts at 3930 and is 960 high, so it ends at 4890, just
    // above PnlSetup at 4920. A taller panel means moving those below it. The order inside
    // "{%T;A}" matters too, because the page takes an ordinate's position in it as its index, %T
    // being 1.
    return {
        PanelDesign("PgSetup", "", 0, 30, 10665, 10215),
        PanelDesign("PnlResult", "PgSetup", -30, 0, 10365, 3915),
        ResultTableDesign(30, 30, 10305, 3855),
        ResultGraphDesign(30, 30, 10305, 3855, 2),
        PanelDesign("PnlScan", "PgSetup", -30, 3930, 10410, 960),
        EntryDesign("QVETempStart", "PnlScan", "Start", "°C", kNumeric, kNumber, "0.0", "", 120,
                    120, 2200, 300, kCaptionWidth),
        EntryDesign("QVETempEnd", "PnlScan", "End", "°C", kNumeric, kNumber, "0.0", "", 2450, 120,
                    2200, 300, kCaptionWidth),
        EntryDesign("QVEPark", "PnlScan", "Park", "°C", kNumeric, kNumber, "0.0", "", 4780, 120,
                    2200, 300, kCaptionWidth),
        EntryDesign("QVETempStep", "PnlScan", "Step", "°C", kNumeric, kNumber, "0.0", "", 120, 540,
                    2200, 300, kCaptionWidth),
        EntryDesign("QVEEquilTime", "PnlScan", "Equil.Time", "s", kNumeric, kNumber, "0", "", 2450,
                    540, 2200, 300, kCaptionWidth),
        WithValue(EntryDesign("QVEScanMode", "PnlScan", "Scan mode", "", kDropDown, kText, "",
                              "{Exact;Ramp}", 7110, 120, 2600, 330, kCaptionWidth),
                  "Exact"),
        EntryDesign("QVETempDown", "PnlScan", "Decreasing", "", kCheckBox, kBoolean, "",
                    "{TRUE;FALSE}", 6400, 540, 1500, 300, kCheckCaptionWidth, false),
        EntryDesign("QVETempUp", "PnlScan", "Increasing", "", kCheckBox, kBoolean, "",
                    "{TRUE;FALSE}", 4780, 540, 1500, 300, kCheckCaptionWidth, false),
        PanelDesign("PnlSetup", "PgSetup", -30, 4920, 10380, 960),
        EntryDesign("QVEIntTime", "PnlSetup", "Int. Time", "s", kNumeric, kNumber, "", "", 120, 120,
                    2300, 300, kCaptionWidth),
        EntryDesign("QVESlit", "PnlSetup", "Slit", "nm", kDropDown, kNumber, "", "", 2600, 120,
                    2300, 330, kCaptionWidth),
        EntryDesign("QVEWL", "PnlSetup", "WL", "nm", kNumeric, kNumber, "", "", 5080, 120, 2300,
                    300, kCaptionWidth),
        EntryDesign("QVEOrdinate", "PnlSetup", "Ordinate", "", kDropDown, kText, "", "{%T;A}", 120,
                    540, 2300, 330, kCaptionWidth),
        PanelDesign("PnlInst", "PgSetup", -30, 5910, 10425, 3585, false),
        Design("UCZUNO", -1, ProgIds::kUCZUNO, "PnlInst", 60, 30, 10305, 3465),
        DetailButtonDesign("QVPShowDetails", "Show Details", 8430, 6510, 1845, 345),
        DetailButtonDesign("QVPHideDetails", "Hide Details", 8430, 6150, 1845, 345, false),
    };
}

}  // namespace

const FormDescription& TempScanForm() {
    // Initialised once, even with concurrent first callers, and kept until the program ends, so
    // callers may hold the reference.
    static const FormDescription form = BuildForm();
    return form;
}

}  // namespace zuno::tempscan
