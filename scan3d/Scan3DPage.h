#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Control.h"
#include "host/FieldList.h"
#include "host/QVEntry.h"
#include "host/QVGraph.h"
#include "host/QVSpread.h"
#include "host/UCZUNO.h"
#include "scan3d/Scan3DPoints.h"
#include "scan3d/Scan3DResults.h"

namespace zuno::scan3d {

// The controls of the setup page.
struct Scan3DEntries {
    QVEntryPtr wlHigh, wlLow, wlStep, wlSpeed, slit, ordinate, showCorr;
    QVEntryPtr scanParam, timeUnit;
    QVSpreadPtr regions;
    QVPicButtonPtr addRegion, deleteRegion;
    std::shared_ptr<Panel> regionPanel, wavelengthPanel;  // the regions' panel, the one below it
};

// What the page asks of the control that owns it.
struct Scan3DPageHooks {
    std::function<void()> clearAcqData;   // the control's ClearAcqData
    std::function<void()> showDataAgain;  // shows the control's acquisition data again, if any
    std::function<void()> recomputeSetupHeight;  // after the grid and its panels resized
    std::function<void()> layout;                // lays the page out again
};

// The 3D scan's setup page: its registered entries, the wavelength and instrument entries kept
// in step with the instrument panel and the result views, the scan parameter with its time unit,
// the region grid with its buttons, and the validation before a method is written. Lives on the
// host's user-interface thread; the control that owns it outlives every handler it wires.
class Scan3DPage {
  public:
    // Columns of the region grid.
    static constexpr int32_t kStartCol = 1, kEndCol = 2, kStepCol = 3, kEquilCol = 4;
    // The units of time regions as the method stores them, position for position with the
    // time-unit entry's "{sec;min;hour}".
    static constexpr const char* kTimeUnits = "{s;m;h}";

    Scan3DPage(Scan3DEntries entries, QVGraph& graph, QVSpread& table, UCZUNO& panel,
               FieldListPtr ordinateFields, FieldListPtr scanParamFields, Scan3DPageHooks hooks);

    // Once at creation: the entries' registration in order, the time unit the "Time"
    // descriptor starts with, and the handlers of the entries, grid, buttons, panel and popup.
    // Raises a registration's code.
    void RegisterEntries();
    // The ranges of the wavelength entries, and the instrument's slits where it gives them.
    void ApplyConfigLimits(const FieldListPtr& setupDesc);
    // The defaults of a new method, with the ordinate %T, Time and one region 0 to 120 step 10.
    void ResetDefaults();

    void ApplyOrdinate(int32_t position);         // 1 transmission, 2 absorbance
    void ApplyScanParam(int32_t position);        // 1 Time, 2 Temp; the current one does nothing
    void ApplyTimeUnit(const std::string& unit);  // "s", "m" or "h"; nothing for Temp
    // The show-background flag takes the value of its entry.
    void TakeShowBackground();
    // 0 when the page may be written into a method, else the code of "Invalid entry detected";
    // nothing is raised. why, when given, receives the refusal's text where it names an entry
    // and its value (empty otherwise).
    int32_t ValidateSetup(std::string* why = nullptr) const;

    int32_t ScanParamIdx() const { return scanParamIdx_; }
    int32_t OrdinateFieldIndex() const { return ordinateFieldIndex_; }
    bool RegionUpdating() const { return regionUpdating_; }
    bool ShowBackground() const { return showBackground_; }
    FieldDescPtr ShownOrdinateField() const;  // raises 91 before an ordinate is shown
    FieldDescPtr ScanParamField() const;      // nullptr before a scan parameter is applied
    // The ordinate entry's list as registered: the words the method stores.
    const std::string& OrdinateList() const { return ordinateList_; }

    // The grid's regions as they are now; a row whose cells hold no numbers is not usable.
    std::vector<Scan3DPoints::Region> Regions() const;
    static Scan3DPoints::Region RegionOf(const Variant& start, const Variant& end,
                                         const Variant& step, const Variant& equilibration);
    // What the result views take from the page.
    Scan3DResults::Layout ResultLayout(bool keepResults) const;

    const Scan3DEntries& Entries() const { return entries_; }

  private:
    void WireHandlers();
    void OnOrdinateChanged();
    void OnShowCorrChanged();
    void OnSettingsChanged();
    void OnRegionButton(int32_t index);
    void OnRegionCellChanged();
    void ResetResultTable();
    // Why the wavelength entries cannot go to the instrument as they are; empty when they can.
    std::string Refusal() const;
    // Why the wavelength step cannot make the scan's grid; empty when it can.
    std::string StepRefusal() const;
    // Why a region cannot be measured as it is written; empty when every one can.
    std::string RegionRefusal(const std::vector<Scan3DPoints::Region>& regions) const;

    Scan3DEntries entries_;
    QVGraph& graph_;
    QVSpread& table_;
    UCZUNO& panel_;
    FieldListPtr ordinateFields_;
    FieldListPtr scanParamFields_;  // "Time" and "Temp"
    Scan3DPageHooks hooks_;
    int32_t scanParamIdx_ = 0;
    int32_t ordinateFieldIndex_ = 0;
    bool regionUpdating_ = false;
    bool showBackground_ = false;
    std::string ordinateList_;
};

}  // namespace zuno::scan3d
