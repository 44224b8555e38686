/*
 * Keeps the setup page of a 3D scan, its graph axes, the instrument panel and the result table in
 * step with each other. RegisterEntries enrols the entries and wires their notifications; from
 * then on a change passes through a handler that updates the page's state, the graph or the panel
 * and, for most entries, drops the acquired data. The chosen ordinate and scan parameter are held
 * as positions counted from 1, and ResultLayout reads them together with the entries to describe
 * the table. ValidateSetup judges the whole setup without changing it, and Regions turns the
 * grid's rows into the form that both the checks and the table use.
 */
#include "scan3d/Scan3DPage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "framework/base/Ordinates.h"
#include "framework/base/PanelSettings.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVConst.h"
#include "framework/base/UVUtils.h"
#include "host/DXConst.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::scan3d {
namespace {

using RunSteps::Require;

bool IsNumber(const Variant& v) {
    return v.Type() == ValueType::Number || v.Type() == ValueType::Long;
}

// A cell that holds a real number, not text, nothing or the host's empty marker.
bool UsableNumber(const Variant& v) {
    // The type test comes first, so AsDouble is reached only for a number; it also keeps
    // infinities and NaN out of the later comparisons.
    return IsNumber(v) && std::isfinite(v.AsDouble()) && !ModMain::Num().IsMissing(v);
}

double Number(const QVEntry& entry) { return entry.Value().AsDouble(); }

// The patterns of the instrument's commands, on which the server relies: wavelengths, their step
// and temperature set points go out with one decimal, the speed as a whole number.
constexpr const char* kOneDecimal = "0.0";
constexpr const char* kWhole = "0";

// One of the numbers of a list text "{7.5;15;...}".
bool InList(double value, const std::string& list) {
    // The braces are cut off before splitting, or the first and last items would not read as
    // numbers. The comparison is exact: 7.5 matches the item "7.5", 7.6 matches nothing.
    std::string items = list;
    if (items.size() >= 2 && items.front() == '{' && items.back() == '}')
        items = items.substr(1, items.size() - 2);
    NumUtil& num = ModMain::Num();
    for (const std::string& item : ModMain::Text().SplitList(items, ";"))
        if (!item.empty() && num.TextToNum(item) == value) return true;
    return false;
}

std::string Lookup(const char* text) { return ModMain::Catalog().Lookup(text, ""); }

// What a refusal names: the entry's caption and the value as the user sees it.
std::string Named(const char* caption, double value) {
    return Lookup(caption) + " " + ModMain::Num().NumToText(value, "", true);
}

}  // namespace

// Only stores its parts; no entry is registered and no handler is wired until RegisterEntries
// runs.
Scan3DPage::Scan3DPage(Scan3DEntries entries, QVGraph& graph, QVSpread& table, UCZUNO& panel,
                       FieldListPtr ordinateFields, FieldListPtr scanParamFields,
                       Scan3DPageHooks hooks)
    : entries_(std::move(entries)),
      graph_(graph),
      table_(table),
      panel_(panel),
      ordinateFields_(std::move(ordinateFields)),
      scanParamFields_(std::move(scanParamFields)),
      hooks_(std::move(hooks)) {}

// The handlers are wired last, so on the first call setting the time unit runs none of this page's
// reactions. The time unit and the regions are not registered here, which is why ValidateSetup
// checks the grid on its own.
void Scan3DPage::RegisterEntries() {
    TextCatalog& catalog = ModMain::Catalog();
    regionUpdating_ = false;
    // In this order: the registry writes and validates the entries as they were registered.
    auto enrol = [&catalog](const QVEntryPtr& entry, const char* key, const char* description) {
        RunSteps::Check(
            MethodEntries::RegisterEntry(entry, key, catalog.Lookup(description, ""), 1));
    };
    enrol(entries_.ordinate, UVConst::kOrdinate, "Ordinate");
    enrol(entries_.wlHigh, UVConst::kWLStart, "WL Start");
    enrol(entries_.wlLow, UVConst::kWLEnd, "WL End");
    enrol(entries_.wlStep, UVConst::kWLStep, "WL Step");
    enrol(entries_.wlSpeed, UVConst::kWLSpeed, "WL Speed");
    enrol(entries_.slit, UVConst::kSlit, "Slit Width");
    enrol(entries_.scanParam, UVConst::kScanParam, "Scan Param");
    enrol(entries_.showCorr, UVConst::kShowCorrection, "Show Background");
    ordinateList_ = entries_.ordinate->RangeText();
    // The time-unit selector starts at the unit the "Time" descriptor starts with.
    TextUtil& text = ModMain::Text();
    const FieldList& fields = Require(scanParamFields_, "ScanParamFields");
    // The position of the descriptor's unit in kTimeUnits picks the word at the same position in
    // the selector's list, so the two lists must keep the same order.
    const int32_t unit =
        text.ListIndex(fields.Item(fields.IndexOf(DXConst::kDescTime))->Unit(), kTimeUnits);
    // A unit that is not in kTimeUnits leaves the selector as it is.
    if (unit >= 1)
        entries_.timeUnit->SetValue(Variant(text.ListItem(unit, entries_.timeUnit->RangeText())));
    WireHandlers();
}

// The handlers capture this page by pointer, so it must stay at its address for as long as the
// entries, the grid or the panel can still call them.
void Scan3DPage::WireHandlers() {
    // List and check entries report through one notification, typed ones through the other;
    // the page reacts to either.
    auto wire = [](QVEntry& entry, std::function<void()> action) {
        auto handler = [action = std::move(action)] { RunSteps::Quietly(action); };
        entry.SetOnListChanged(handler);
        entry.SetOnValueChanged(handler);
    };
    wire(*entries_.ordinate, [this] { OnOrdinateChanged(); });
    wire(*entries_.scanParam, [this] {
        QVEntry& entry = *entries_.scanParam;
        ApplyScanParam(ModMain::Text().ListIndex(entry.Value().AsText(), entry.RangeText()));
    });
    wire(*entries_.timeUnit, [this] {
        TextUtil& text = ModMain::Text();
        QVEntry& entry = *entries_.timeUnit;
        // The word shown is turned into its position, and that into the unit as kTimeUnits writes
        // it; this is the reverse of the step in RegisterEntries.
        ApplyTimeUnit(
            text.ListItem(text.ListIndex(entry.Value().AsText(), entry.RangeText()), kTimeUnits));
        // ApplyTimeUnit does not rebuild the table itself, unlike ApplyScanParam and
        // ApplyOrdinate, and the table's layout carries the scan unit.
        ResetResultTable();
    });
    wire(*entries_.showCorr, [this] { OnShowCorrChanged(); });
    wire(*entries_.slit, [this] {
        // The data is dropped only when ForwardChecked reports true.
        if (PanelSettings::ForwardChecked(panel_, DXConst::kSlit, *entries_.slit))
            hooks_.clearAcqData();
    });
    wire(*entries_.wlLow, [this] {
        graph_.SetAxisMin(1, Number(*entries_.wlLow));
        hooks_.clearAcqData();
    });
    wire(*entries_.wlHigh, [this] {
        const Variant value = entries_.wlHigh->Value();
        // High is mirrored both ways: here it goes to the panel as its wavelength, and
        // OnSettingsChanged copies the panel's wavelength back into High.
        panel_.SetSetting(DXConst::kWl, value);
        graph_.SetAxisMax(1, value.AsDouble());
        hooks_.clearAcqData();
    });
    wire(*entries_.wlStep, [this] { hooks_.clearAcqData(); });
    wire(*entries_.wlSpeed, [this] { hooks_.clearAcqData(); });

    panel_.SetOnSettingsChanged([this] { RunSteps::Quietly([&] { OnSettingsChanged(); }); });
    // Not wrapped in Quietly here, because OnRegionButton does its own trapping and has to reset
    // its flag after a failure.
    for (const QVPicButtonPtr& button : {entries_.addRegion, entries_.deleteRegion})
        button->SetOnClick([this](int32_t index) { OnRegionButton(index); });
    entries_.regions->SetOnRowSelectionChanged([this](bool selected) {
        RunSteps::Quietly([&] { entries_.deleteRegion->SetEnabled(selected); });
    });
    entries_.regions->SetOnCellChanged(
        [this](int32_t, int32_t) { RunSteps::Quietly([&] { OnRegionCellChanged(); }); });
}

void Scan3DPage::ApplyConfigLimits(const FieldListPtr& setupDesc) {
    entries_.wlHigh->SetRangeText("[190;1100]");
    entries_.wlLow->SetRangeText("[190;1100]");
    entries_.wlStep->SetRangeText("[0.1;10]");
    // Refusal reads this text back through InList to accept speeds such as 7.5, so it must stay a
    // list in braces with semicolons.
    entries_.wlSpeed->SetRangeText("{7.5;15;30;60;120;240;480;960;1920;2880}");
    entries_.slit->SetRangeText(
        UVUtils::RangeText(Require(setupDesc, "SetupDesc"), DXConst::kSlit, "{0.5;1;2;4}"));
}

// The page is updated before the panel hears of the change. If ApplyOrdinate raises, for instance
// on a word that has no descriptor, the panel keeps its ordinate and the data is not dropped.
void Scan3DPage::OnOrdinateChanged() {
    QVEntry& entry = *entries_.ordinate;
    const int32_t position = ModMain::Text().ListIndex(entry.Value().AsText(), entry.RangeText());
    ApplyOrdinate(position);
    panel_.SetSetting(DXConst::kOrdinate, Variant(Ordinates::PanelWord(position)));
    hooks_.clearAcqData();
}

void Scan3DPage::OnShowCorrChanged() {
    // Taken before the data is shown again, since ResultLayout reads the flag and not the entry.
    TakeShowBackground();
    hooks_.clearAcqData();
    hooks_.showDataAgain();
}

void Scan3DPage::TakeShowBackground() { showBackground_ = entries_.showCorr->Value().AsBool(); }

// The way back from the panel to the page: a slit, wavelength or ordinate set there is copied into
// the matching entry.
void Scan3DPage::OnSettingsChanged() {
    PropertyListPtr settings = panel_.Settings();
    if (!settings) return;
    // Only settings the panel has are copied; an absent one leaves its entry as it is.
    if (settings->IndexOf(DXConst::kSlit) > 0)
        entries_.slit->SetValue(settings->Value(DXConst::kSlit));
    if (settings->IndexOf(DXConst::kWl) > 0)
        entries_.wlHigh->SetValue(settings->Value(DXConst::kWl));
    QVEntry& ordinate = *entries_.ordinate;
    if (settings->IndexOf(DXConst::kOrdinate) > 0) {
        // Panel and entry use different words for an ordinate, so the panel's word is turned into
        // a position and that into the entry's own word. A word without a position leaves the
        // entry unchanged.
        const int32_t position =
            Ordinates::Position(settings->Value(DXConst::kOrdinate).AsText(), ordinate.RangeText());
        if (position >= 1)
            ordinate.SetValue(Variant(Ordinates::EntryWord(position, ordinate.RangeText())));
    }
    // Runs even when the settings name no ordinate, so the axis and the result table are rebuilt
    // from the entry on each notification that brings settings.
    ApplyOrdinate(ModMain::Text().ListIndex(ordinate.Value().AsText(), ordinate.RangeText()));
}

// Works in two stages: the grid is changed with errors trapped, then, only if that succeeded, the
// panels are resized and the table is rebuilt.
void Scan3DPage::OnRegionButton(int32_t index) {
    const int32_t failure = TrapErrors([&] {
        // While this is set, OnRegionCellChanged ignores the cells written below, so a half-filled
        // row does not count as an edit by the user.
        regionUpdating_ = true;
        QVSpread& grid = *entries_.regions;
        if (index == 1) {
            grid.AddRow();
            const int32_t n = grid.RowCount();
            // The new region continues the one above it with the same step and ten steps of
            // length. After a row of 0 to 120 with step 10, the new row runs from 120 to 220.
            const Variant start = grid.Cell(kEndCol, n - 1);
            const Variant step = grid.Cell(kStepCol, n - 1);
            grid.SetCell(kStartCol, n, start);
            grid.SetCell(kStepCol, n, step);
            grid.SetCell(kEndCol, n, Variant(start.AsDouble() + 10 * step.AsDouble()));
        } else if (index == 2) {
            grid.DeleteRow(grid.SelectedRow());
            // The deleted row took the selection with it as far as the page is concerned; the
            // button comes back with the next row selection.
            entries_.deleteRegion->SetEnabled(false);
        }
    });
    // Stands outside the trapped block so that a failure cannot leave the flag set, which would
    // make the page ignore all later edits of the grid.
    regionUpdating_ = false;
    if (failure != 0) return;

    RunSteps::Quietly([&] {
        QVSpread& grid = *entries_.regions;
        Panel& first = *entries_.regionPanel;
        Panel& second = *entries_.wavelengthPanel;
        // Each height feeds the next, so the order matters: the grid grows with its rows (two rows
        // give 820), the first panel encloses the grid but never falls below 1070, and the second
        // panel is placed under the first. Only then can the setup height be recomputed.
        grid.SetHeight(grid.RowCount() * 255 + 310);
        first.SetHeight(std::max(grid.Top() + grid.Height() + 45, 980) + 90);
        second.SetTop(first.Top() + first.Height() + 15);
        hooks_.recomputeSetupHeight();
        ResetResultTable();
        hooks_.layout();
    });
}

void Scan3DPage::OnRegionCellChanged() {
    if (regionUpdating_) return;
    hooks_.clearAcqData();
}

// Makes one ordinate current: it replaces the result definitions with a single one for that
// ordinate, rebuilds the table and relabels axis 2. It does not write the entry or tell the panel;
// the callers do that where it is needed.
void Scan3DPage::ApplyOrdinate(int32_t position) {
    MethodEntries::ClearResultDefs();
    FieldList& fields = Require(ordinateFields_, "OrdinateFields");
    // Must be set before the next line and before ResetResultTable, which both find the descriptor
    // through this index.
    ordinateFieldIndex_ = fields.IndexOf(Ordinates::DescriptorId(position));
    FieldDescPtr field = ShownOrdinateField();
    MethodEntries::AddResultDef(field->ValueTypeObject(), Variant(""), 1);
    ResetResultTable();
    graph_.SetAxisCaption(2, field->Name());
    graph_.SetAxisUnit(2, field->Unit());
    graph_.SetAxisFormat(2, field->Format());
    // The first ordinate gets an axis up to 100, the others up to 3.
    graph_.SetAxisMax(2, position == 1 ? 100 : 3);
}

void Scan3DPage::ApplyScanParam(int32_t position) {
    // Choosing the current parameter again changes nothing, so the acquired data survives it.
    if (position == scanParamIdx_) return;
    // Checked before any state changes, so a refused position leaves the page, its data and the
    // grid as they were.
    if (position < 1 || position > Require(scanParamFields_, "ScanParamFields").Count())
        Raise(
            ErrorNumbers::kInvalidPropertyValue,
            "The scan parameter must be Time or Temp (position " + std::to_string(position) + ")");
    hooks_.clearAcqData();
    scanParamIdx_ = position;
    QVSpread& grid = *entries_.regions;
    // Equilibration applies only to a temperature series and the time unit only to a time series,
    // so one of the two is hidden.
    grid.SetColVisible(kEquilCol, position == 2);
    entries_.timeUnit->SetVisible(position == 1);
    // ScanParamField looks up scanParamIdx_, so it has to follow the assignment above.
    FieldDescPtr field = ScanParamField();
    for (int32_t col = kStartCol; col <= kStepCol; ++col) {
        grid.SetColUnit(col, field->Unit());
        grid.SetColFormat(col, field->Format());
    }
    ResetResultTable();
}

void Scan3DPage::ApplyTimeUnit(const std::string& unit) {
    // With temperature chosen, the region columns carry the temperature unit, which a time unit
    // must not overwrite.
    if (scanParamIdx_ == 2) return;
    QVSpread& grid = *entries_.regions;
    for (int32_t col = kStartCol; col <= kStepCol; ++col) grid.SetColUnit(col, unit);
    FieldList& fields = Require(scanParamFields_, "ScanParamFields");
    // The descriptor takes the unit too, because ApplyScanParam and ResultLayout read it from
    // there; with the columns alone, switching to temperature and back would lose the choice.
    Require(fields.Item(fields.IndexOf(DXConst::kDescTime)), "The Time descriptor").SetUnit(unit);
}

// Returns 0 for a setup that can run, otherwise an error number, and puts a sentence into why when
// one of the refusal checks found the fault. The checks run from single entries to whole regions,
// and the first that fails ends the search.
int32_t Scan3DPage::ValidateSetup(std::string* why) const {
    int32_t result = 0;
    std::string refusal;
    const int32_t trapped = TrapErrors([&] {
        const int32_t invalid = ModMain::Messages().MessageCode(MethodEntries::InvalidEntry());
        result = MethodEntries::ValidateEntries();
        if (result != 0) return;
        // From here each early return means an invalid entry; only the end of the block sets the
        // result back to 0.
        result = invalid;
        if (!entries_.regions->AllCellsValid()) return;
        refusal = Refusal();
        if (!refusal.empty()) return;
        refusal = StepRefusal();
        if (!refusal.empty()) return;
        const std::vector<Scan3DPoints::Region> regions = Regions();
        for (const Scan3DPoints::Region& r : regions) {
            // The negated test also catches a step that is not a number, which a plain "step <= 0"
            // would let through.
            if (!r.usable || r.start >= r.end || !(r.step > 0)) return;
        }
        for (size_t i = 0; i + 1 < regions.size(); ++i) {
            // Regions may touch or leave a gap but not overlap: an end of 120 followed by a start
            // of 120 passes, followed by 110 it does not.
            if (regions[i].end > regions[i + 1].start) return;
        }
        // A trial run whose points are thrown away: regions from which no series can be built
        // raise here and count as invalid.
        if (TrapErrors([&] { (void)Scan3DPoints::ScanPoints(regions); }) != 0) return;
        refusal = RegionRefusal(regions);
        if (!refusal.empty()) return;
        result = 0;
    });
    // When a check itself raised, its error number is the answer and no sentence goes with it,
    // even if one was already formed.
    if (why) *why = trapped != 0 ? std::string() : refusal;
    return trapped != 0 ? trapped : result;
}

std::string Scan3DPage::Refusal() const {
    const double high = Number(*entries_.wlHigh);
    const double low = Number(*entries_.wlLow);
    // A grid from Low upwards to a High below it is no scan anybody chose.
    if (!(low < high))
        return Named("Low", low) + " " + Lookup("is not below") + " " + Named("High", high);
    const std::pair<const char*, double> wavelengths[] = {
        {"High", high}, {"Low", low}, {"Step", Number(*entries_.wlStep)}};
    for (const auto& [caption, value] : wavelengths) {
        // A step of 0.5 passes; 0.25 would be sent as a different step from the one entered.
        if (!RunSteps::PatternCarries(value, kOneDecimal))
            return Named(caption, value) + ": " + Lookup("the instrument takes one decimal");
    }
    // The instrument's own speeds are taken as its list writes them ("7.5"); any other speed
    // goes out as a whole number.
    const double speed = Number(*entries_.wlSpeed);
    // 480 passes as a whole number and 7.5 through the list; 12.5 is neither and is refused.
    if (!RunSteps::PatternCarries(speed, kWhole) && !InList(speed, entries_.wlSpeed->RangeText()))
        return Named("Speed", speed) + ": " +
               Lookup("the instrument takes whole numbers or a speed of its list");
    return {};
}

// From 400 to 500 a step of 10 fits, while 30 does not, since three steps end at 490 and four at
// 520.
std::string Scan3DPage::StepRefusal() const {
    const double high = Number(*entries_.wlHigh);
    const double low = Number(*entries_.wlLow);
    const double step = Number(*entries_.wlStep);
    // Comes first so that the fit is tested only with a positive step.
    if (!(step > 0)) return Named("Step", step) + " " + Lookup("is not above 0");
    // The instrument scans down from High in steps of Step while the grid is anchored at Low: a
    // step that does not divide the range would file every reading against the wrong
    // wavelength.
    if (!Scan3DPoints::StepFitsRange(low, high, step))
        return Named("Step", step) + ": " + Lookup("does not divide High - Low") + " " +
               ModMain::Num().NumToText(high - low, "", true);
    return {};
}

// Returns the first fault found, naming the region by its row number counted from 1. ValidateSetup
// calls it only after start, end and step were found usable and in order.
std::string Scan3DPage::RegionRefusal(const std::vector<Scan3DPoints::Region>& regions) const {
    const bool temperature = scanParamIdx_ == 2;
    for (size_t i = 0; i < regions.size(); ++i) {
        const Scan3DPoints::Region& r = regions[i];
        const std::string region = Lookup("Region") + " " + std::to_string(i + 1) + " ";
        // Rounding the count up would take the series past End: a sample heated beyond the
        // chosen temperature, or a time point that goes back before the next region's start.
        if (!Scan3DPoints::StaysWithinEnd(r))
            return region + Named("Step", r.step) + ": " + Lookup("the last point lies beyond") +
                   " " + Named("End", r.end);
        // Time points are not sent as set points, so the one-decimal rule does not apply to them.
        if (!temperature) continue;
        // Every temperature point is a set point, which the instrument takes with one decimal.
        const std::pair<const char*, double> cells[] = {
            {"Start", r.start}, {"End", r.end}, {"Step", r.step}};
        for (const auto& [caption, value] : cells) {
            if (!RunSteps::PatternCarries(value, kOneDecimal))
                return region + Named(caption, value) + ": " +
                       Lookup("the instrument takes one decimal");
        }
    }
    return {};
}

// Brings the page to a setup that its own wavelength and region checks accept: 400 to 500 in ten
// steps, and one time region of 0 to 120 in twelve. Entries and dependent state are both set here,
// without relying on SetValue to notify the handlers.
void Scan3DPage::ResetDefaults() {
    entries_.wlLow->SetValue(Variant(400.0));
    entries_.wlHigh->SetValue(Variant(500.0));
    entries_.wlSpeed->SetValue(Variant(480.0));
    entries_.wlStep->SetValue(Variant(10.0));
    entries_.showCorr->SetValue(Variant(false));
    // The flag follows the entry it mirrors, so a new method shows no background.
    showBackground_ = false;
    // The slit is the instrument's: the page shows what the panel was just reset to, or a new
    // method could not be saved as it stands.
    PropertyListPtr settings = panel_.Settings();
    if (settings && settings->IndexOf(DXConst::kSlit) > 0)
        entries_.slit->SetValue(settings->Value(DXConst::kSlit));

    TextUtil& text = ModMain::Text();
    QVEntry& ordinate = *entries_.ordinate;
    ordinate.SetValue(Variant(text.ListItem(1, ordinate.RangeText())));
    // Called directly so that the ordinate index, result definition and axis match the entry in
    // any case. ApplyScanParam below does nothing if the first parameter is already current.
    ApplyOrdinate(1);
    QVEntry& scanParam = *entries_.scanParam;
    scanParam.SetValue(Variant(text.ListItem(1, scanParam.RangeText())));
    ApplyScanParam(1);

    QVSpread& grid = *entries_.regions;
    grid.SetRowCount(1);
    grid.SetCell(kStartCol, 1, Variant(0.0));
    grid.SetCell(kEndCol, 1, Variant(120.0));
    grid.SetCell(kStepCol, 1, Variant(10.0));
}

// Raises when no ordinate has been applied yet, so callers can use the descriptor without a test;
// ScanParamField returns null in that case instead.
FieldDescPtr Scan3DPage::ShownOrdinateField() const {
    FieldList& fields = Require(ordinateFields_, "OrdinateFields");
    if (ordinateFieldIndex_ < 1 || ordinateFieldIndex_ > fields.Count())
        Raise(ErrorNumbers::kObjectNotSet, "No ordinate is shown");
    return fields.Item(ordinateFieldIndex_);
}

FieldDescPtr Scan3DPage::ScanParamField() const {
    if (!scanParamFields_ || scanParamIdx_ < 1 || scanParamIdx_ > scanParamFields_->Count())
        return nullptr;
    return scanParamFields_->Item(scanParamIdx_);
}

// An unusable start, end or step marks the whole region unusable, and ValidateSetup then refuses
// it. A missing equilibration merely counts as 0, as it has no meaning for a time series.
Scan3DPoints::Region Scan3DPage::RegionOf(const Variant& start, const Variant& end,
                                          const Variant& step, const Variant& equilibration) {
    Scan3DPoints::Region r;
    r.usable = UsableNumber(start) && UsableNumber(end) && UsableNumber(step);
    if (r.usable) {
        r.start = start.AsDouble();
        r.end = end.AsDouble();
        r.step = step.AsDouble();
    }
    r.equilibration = UsableNumber(equilibration) ? equilibration.AsDouble() : 0.0;
    return r;
}

std::vector<Scan3DPoints::Region> Scan3DPage::Regions() const {
    const QVSpread& grid = *entries_.regions;
    const int32_t rows = grid.RowCount();
    std::vector<Scan3DPoints::Region> regions;
    // The guard keeps a negative row count from turning into an enormous size in the cast.
    regions.reserve(static_cast<size_t>(std::max(rows, 0)));
    for (int32_t i = 1; i <= rows; ++i) {
        regions.push_back(RegionOf(grid.Cell(kStartCol, i), grid.Cell(kEndCol, i),
                                   grid.Cell(kStepCol, i), grid.Cell(kEquilCol, i)));
    }
    return regions;
}

// Takes a snapshot of the entries as they stand, without validating them, so a layout can also
// describe a setup that ValidateSetup would refuse.
Scan3DResults::Layout Scan3DPage::ResultLayout(bool keepResults) const {
    Scan3DResults::Layout layout;
    layout.low = Number(*entries_.wlLow);
    layout.high = Number(*entries_.wlHigh);
    layout.step = Number(*entries_.wlStep);
    layout.regions = Regions();
    // Tested here instead of calling ShownOrdinateField, which would raise: the table may be laid
    // out before an ordinate is chosen, and the layout's ordinate then stays unset.
    if (ordinateFields_ && ordinateFieldIndex_ >= 1 &&
        ordinateFieldIndex_ <= ordinateFields_->Count())
        layout.ordinate = ordinateFields_->Item(ordinateFieldIndex_);
    FieldDescPtr scanParam = ScanParamField();
    if (scanParam) layout.scanUnit = scanParam->Unit();
    layout.showBackground = showBackground_;
    layout.keepResults = keepResults;
    return layout;
}

// Called after the ordinate, scan parameter, time unit or number of regions has changed; the new
// state must already be in place, because the layout is read from it.
void Scan3DPage::ResetResultTable() {
    // The table's layout needs nothing of the kept results.
    Scan3DResults::ResetResultTable(table_, ResultLayout(false));
}

}  // namespace zuno::scan3d
