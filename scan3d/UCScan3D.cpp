#include "scan3d/UCScan3D.h"

#include <algorithm>
#include <cmath>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "framework/base/UVConst.h"
#include "framework/base/UVUtils.h"
#include "framework/module/ResultViewSetup.h"
#include "host/ProgIds.h"
#include "platform/Conversions.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "scan3d/Scan3DBackground.h"
#include "scan3d/Scan3DForm.h"
#include "scan3d/Scan3DRun.h"

namespace zuno::scan3d {
namespace {

ModuleTraits Traits() {
    ModuleTraits t;
    t.controlName = "UCScan3D";
    t.graphSelectedId = 1;
    t.spreadSelectedId = 2;
    t.newDataAvailId = 3;
    t.usedInstType = "ZUNS";
    t.rightObject = "CProcess";
    t.rightAction = "Create";
    t.firstSetupPanel = "PnlSetupScan1";
    t.secondSetupPanel = "PnlSetupScan2";
    t.titleSuffix = " Tavorex 3D";
    t.invalidBaseText = "Background correction was performed";
    t.newBaseText = "Do you want to re-measure the background";
    t.temperatureLayout = false;
    return t;
}

// The instrument panel's words for the ordinate; the entry shows its own list at the same
// positions.
constexpr const char* kPanelOrdinates = "{T;A}";
constexpr const char* kTimeUnits = "{s;m;h}";
constexpr int32_t kStartCol = 1, kEndCol = 2, kStepCol = 3, kEquilCol = 4;

void Check(int32_t code) { ModMain::Messages().CheckResult(code, "*"); }

template <class T>
T& Required(const std::shared_ptr<T>& object, const char* what) {
    if (!object) Raise(ErrorNumbers::kObjectNotSet, std::string(what) + " is not set");
    return *object;
}

bool IsNumber(const Variant& v) {
    return v.Type() == ValueType::Number || v.Type() == ValueType::Long;
}

// A cell that holds a real number, not text, nothing or the host's empty marker.
bool UsableNumber(const Variant& v) {
    return IsNumber(v) && std::isfinite(v.AsDouble()) && !ModMain::Num().IsMissing(v);
}

}  // namespace

UCScan3D::UCScan3D() : ModuleBase(Traits(), Scan3DForm()) {}

std::shared_ptr<UCScan3D> UCScan3D::Make() {
    std::shared_ptr<UCScan3D> control(new UCScan3D());
    control->Create();
    return control;
}

void UCScan3D::BuildResultViews() {
    ordinateFields_ = ResultViewSetup::Scan3DOrdinateFields();
    scanParamFields_ = ResultViewSetup::ScanParamFields();
    instInfo_ = New<InstInfo>(ProgIds::kInstInfo);
    setupDesc_ = New<FieldList>(ProgIds::kFieldList);
    instrumentInfo_ = New<PropertyList>(ProgIds::kPropertyList);
    UVUtils::InstInfoFields(*instrumentInfo_);
    ResultViewSetup::SetUpScan3DViews(Table(), Graph());
}

void UCScan3D::ApplyConfigLimits() {
    // The instrument decides how transmission and absorbance are shown; a failed lookup leaves
    // an empty format.
    auto format = [this](const char* id, const char* key) {
        std::string text;
        (void)TrapErrors([&] { text = instInfo_->ConfigValue(key); });
        (void)TrapErrors(
            [&] { ordinateFields_->Item(ordinateFields_->IndexOf(id))->SetFormat(text); });
    };
    format("T", "FormatTrans");
    format("A", "FormatAbs");

    Entry("QVEWLHigh").SetRangeText("[190;1100]");
    Entry("QVEWLLow").SetRangeText("[190;1100]");
    Entry("QVEWLStep").SetRangeText("[0.1;10]");
    Entry("QVEWLSpeed").SetRangeText("{7.5;15;30;60;120;240;480;960;1920;2880}");
    Entry("QVESlit").SetRangeText(
        UVUtils::RangeText(Required(setupDesc_, "SetupDesc"), UVConst::kSlit, "{0.5;1;2;4}"));
}

// ---- Page ---------------------------------------------------------------------------------------

void UCScan3D::RegisterPageEntries() {
    struct Registration {
        const char* control;
        const char* id;
        const char* descriptionKey;
    };
    static const Registration kEntries[] = {
        {"QVEOrdinate", UVConst::kOrdinate, "Ordinate"},
        {"QVEWLHigh", UVConst::kWLStart, "WL Start"},
        {"QVEWLLow", UVConst::kWLEnd, "WL End"},
        {"QVEWLStep", UVConst::kWLStep, "WL Step"},
        {"QVEWLSpeed", UVConst::kWLSpeed, "WL Speed"},
        {"QVESlit", UVConst::kSlit, "Slit Width"},
        {"QVEScanParam", UVConst::kScanParam, "Scan Param"},
        {"QVEShowCorr", UVConst::kShowCorrection, "Show Background"},
    };
    regionUpdating_ = false;
    for (const Registration& r : kEntries) {
        Check(MethodEntries::RegisterEntry(Ctl<QVEntry>(r.control), r.id,
                                           ModMain::Catalog().Lookup(r.descriptionKey, ""), 1));
    }
    ordinateList_ = Entry("QVEOrdinate").RangeText();
    // The time-unit selector starts at the unit the "Time" descriptor starts with.
    TextUtil& text = ModMain::Text();
    QVEntry& timeUnit = Entry("QVETimeUnit");
    const FieldList& fields = Required(scanParamFields_, "ScanParamFields");
    const int32_t unit = text.ListIndex(fields.Item(fields.IndexOf("Time"))->Unit(), kTimeUnits);
    if (unit >= 1) timeUnit.SetValue(Variant(text.ListItem(unit, timeUnit.RangeText())));
    WirePageHandlers();
}

void UCScan3D::WirePageHandlers() {
    for (const char* name : {"QVEOrdinate", "QVEScanParam", "QVETimeUnit", "QVEShowCorr", "QVESlit",
                             "QVEWLLow", "QVEWLHigh", "QVEWLStep", "QVEWLSpeed"}) {
        // List and check entries report through one notification, typed ones through the
        // other; the page reacts to either.
        auto handler = [this, entry = std::string(name)] {
            (void)TrapErrors([&] { OnEntryChanged(entry); });
        };
        QVEntry& control = Entry(name);
        control.SetOnListChanged(handler);
        control.SetOnValueChanged(handler);
    }
    Panel().SetOnSettingsChanged([this] { (void)TrapErrors([&] { OnSettingsChanged(); }); });
    for (int32_t i = 1; i <= 2; ++i)
        Ctl<QVPicButton>("QVPModScan", i)->SetOnClick([this](int32_t index) {
            OnRegionButton(index);
        });
    RegionGrid().SetOnRowSelectionChanged([this](bool selected) {
        (void)TrapErrors([&] { Ctl<Control>("QVPModScan", 2)->SetEnabled(selected); });
    });
    RegionGrid().SetOnCellChanged(
        [this](int32_t, int32_t) { (void)TrapErrors([&] { OnRegionCellChanged(); }); });
    Ctl<zuno::Panel>("PnlSetupScan1")->SetOnMouseDown([this](int32_t button, int32_t x, int32_t y) {
        (void)TrapErrors([&] { OnPageMouseDown(button, x, y); });
    });
    Ctl<MenuItem>("mnuCopyMethod")->SetOnClick([this] { CopyMethod(); });
}

void UCScan3D::OnEntryChanged(const std::string& name) {
    TextUtil& text = ModMain::Text();
    QVEntry& entry = Entry(name.c_str());
    const Variant value = entry.Value();
    if (name == "QVEOrdinate") {
        const int32_t position = text.ListIndex(value.AsText(), entry.RangeText());
        ApplyOrdinate(position);
        Panel().SetSetting(UVConst::kOrdinate, Variant(text.ListItem(position, kPanelOrdinates)));
        ClearAcqData();
    } else if (name == "QVEScanParam") {
        ApplyScanParam(text.ListIndex(value.AsText(), entry.RangeText()));
    } else if (name == "QVETimeUnit") {
        ApplyTimeUnit(text.ListItem(text.ListIndex(value.AsText(), entry.RangeText()), kTimeUnits));
        ResetResultTable();
    } else if (name == "QVEShowCorr") {
        showBackground_ = value.AsBool();
        ClearAcqData();
        if (acqData_) LoadAcqDataBody(acqData_);
    } else if (name == "QVESlit") {
        Panel().SetSetting(UVConst::kSlit, value);
        ClearAcqData();
    } else if (name == "QVEWLLow") {
        Graph().SetAxisMin(1, value.AsDouble());
        ClearAcqData();
    } else if (name == "QVEWLHigh") {
        Panel().SetSetting(UVConst::kWl, value);
        Graph().SetAxisMax(1, value.AsDouble());
        ClearAcqData();
    } else {
        ClearAcqData();
    }
}

void UCScan3D::OnSettingsChanged() {
    PropertyListPtr settings = Panel().Settings();
    if (!settings) return;
    // Only settings the panel has are copied; an absent one leaves its entry as it is.
    if (settings->IndexOf(UVConst::kSlit) > 0)
        Entry("QVESlit").SetValue(settings->Value(UVConst::kSlit));
    if (settings->IndexOf(UVConst::kWl) > 0)
        Entry("QVEWLHigh").SetValue(settings->Value(UVConst::kWl));
    TextUtil& text = ModMain::Text();
    QVEntry& ordinate = Entry("QVEOrdinate");
    if (settings->IndexOf(UVConst::kOrdinate) > 0) {
        // The panel says "T" where the entry says "%T": translate by position, and accept the
        // entry's own words too.
        const std::string value = settings->Value(UVConst::kOrdinate).AsText();
        int32_t position = text.ListIndex(value, kPanelOrdinates);
        if (position < 1) position = text.ListIndex(value, ordinate.RangeText());
        if (position >= 1)
            ordinate.SetValue(Variant(text.ListItem(position, ordinate.RangeText())));
    }
    ApplyOrdinate(text.ListIndex(ordinate.Value().AsText(), ordinate.RangeText()));
}

void UCScan3D::OnRegionButton(int32_t index) {
    const int32_t failure = TrapErrors([&] {
        regionUpdating_ = true;
        QVSpread& grid = RegionGrid();
        if (index == 1) {
            grid.AddRow();
            const int32_t n = grid.RowCount();
            const Variant start = grid.Cell(kEndCol, n - 1);
            const Variant step = grid.Cell(kStepCol, n - 1);
            grid.SetCell(kStartCol, n, start);
            grid.SetCell(kStepCol, n, step);
            grid.SetCell(kEndCol, n, Variant(start.AsDouble() + 10 * step.AsDouble()));
        } else if (index == 2) {
            grid.DeleteRow(grid.SelectedRow());
            Ctl<Control>("QVPModScan", 2)->SetEnabled(false);
        }
    });
    regionUpdating_ = false;
    if (failure != 0) return;

    (void)TrapErrors([&] {
        QVSpread& grid = RegionGrid();
        auto first = Ctl<Control>("PnlSetupScan1");
        auto second = Ctl<Control>("PnlSetupScan2");
        grid.SetHeight(grid.RowCount() * 255 + 310);
        first->SetHeight(std::max(grid.Top() + grid.Height() + 45, 980) + 90);
        second->SetTop(first->Top() + first->Height() + 15);
        RecomputeSetupHeight();
        ResetResultTable();
        Layout();
    });
}

void UCScan3D::OnRegionCellChanged() {
    if (regionUpdating_) return;
    ClearAcqData();
}

void UCScan3D::OnPageMouseDown(int32_t button, int32_t x, int32_t y) {
    if (button != 2) return;
    auto panel = Ctl<Control>("PnlSetupScan1");
    Ctl<MenuItem>("mnuPopUp")->PopupMenu(panel->Left() + x, panel->Top() + y);
}

void UCScan3D::ApplyOrdinate(int32_t position) {
    MethodEntries::ClearResultDefs();
    FieldList& fields = Required(ordinateFields_, "OrdinateFields");
    ordinateFieldIndex_ = fields.IndexOf(position == 1 ? "T" : "A");
    FieldDescPtr field = ShownOrdinateField();
    MethodEntries::AddResultDef(field->ValueTypeObject(), Variant(""), 1);
    ResetResultTable();
    QVGraph& graph = Graph();
    graph.SetAxisCaption(2, field->Name());
    graph.SetAxisUnit(2, field->Unit());
    graph.SetAxisFormat(2, field->Format());
    graph.SetAxisMax(2, position == 1 ? 100 : 3);
}

void UCScan3D::ApplyScanParam(int32_t position) {
    if (position == scanParamIdx_) return;
    if (position < 1 || position > Required(scanParamFields_, "ScanParamFields").Count())
        Raise(
            ErrorNumbers::kInvalidPropertyValue,
            "The scan parameter must be Time or Temp (position " + std::to_string(position) + ")");
    ClearAcqData();
    scanParamIdx_ = position;
    QVSpread& grid = RegionGrid();
    grid.SetColVisible(kEquilCol, position == 2);
    Entry("QVETimeUnit").SetVisible(position == 1);
    FieldDescPtr field = ScanParamField();
    for (int32_t col = kStartCol; col <= kStepCol; ++col) {
        grid.SetColUnit(col, field->Unit());
        grid.SetColFormat(col, field->Format());
    }
    ResetResultTable();
}

void UCScan3D::ApplyTimeUnit(const std::string& unit) {
    if (scanParamIdx_ == 2) return;
    QVSpread& grid = RegionGrid();
    for (int32_t col = kStartCol; col <= kStepCol; ++col) grid.SetColUnit(col, unit);
    FieldList& fields = Required(scanParamFields_, "ScanParamFields");
    Required(fields.Item(fields.IndexOf("Time")), "The Time descriptor").SetUnit(unit);
}

int32_t UCScan3D::ValidateSetup() {
    int32_t result = 0;
    const int32_t trapped = TrapErrors([&] {
        const int32_t invalid = ModMain::Messages().MessageCode(MethodEntries::InvalidEntry());
        result = MethodEntries::ValidateEntries();
        if (result != 0) return;
        result = invalid;
        if (!RegionGrid().AllCellsValid()) return;
        // The instrument scans down from High in steps of Step while the grid is anchored at
        // Low: a step that does not divide the range would file every reading against the
        // wrong wavelength, and one of 0 or below gives no grid at all.
        const double step = EntryNumber("QVEWLStep");
        if (!Scan3DPoints::StepFitsRange(EntryNumber("QVEWLLow"), EntryNumber("QVEWLHigh"), step))
            return;
        const std::vector<Scan3DPoints::Region> regions = PageRegions();
        for (const Scan3DPoints::Region& r : regions) {
            if (!r.usable || r.start >= r.end || !(r.step > 0)) return;
        }
        for (size_t i = 0; i + 1 < regions.size(); ++i) {
            if (regions[i].end > regions[i + 1].start) return;
        }
        if (TrapErrors([&] { (void)Scan3DPoints::ScanPoints(regions); }) != 0) return;
        result = 0;
    });
    return trapped != 0 ? trapped : result;
}

// ---- Method -------------------------------------------------------------------------------------

void UCScan3D::ResetSetup() {
    Entry("QVEWLLow").SetValue(Variant(400.0));
    Entry("QVEWLHigh").SetValue(Variant(500.0));
    Entry("QVEWLSpeed").SetValue(Variant(480.0));
    Entry("QVEWLStep").SetValue(Variant(10.0));
    Entry("QVEShowCorr").SetValue(Variant(false));
    // The flag follows the entry it mirrors, so a new method shows no background.
    showBackground_ = false;
    // The slit is the instrument's: the page shows what the panel was just reset to, or a new
    // method could not be saved as it stands.
    PropertyListPtr settings = Panel().Settings();
    if (settings && settings->IndexOf(UVConst::kSlit) > 0)
        Entry("QVESlit").SetValue(settings->Value(UVConst::kSlit));

    TextUtil& text = ModMain::Text();
    QVEntry& ordinate = Entry("QVEOrdinate");
    ordinate.SetValue(Variant(text.ListItem(1, ordinate.RangeText())));
    ApplyOrdinate(1);
    QVEntry& scanParam = Entry("QVEScanParam");
    scanParam.SetValue(Variant(text.ListItem(1, scanParam.RangeText())));
    ApplyScanParam(1);

    QVSpread& grid = RegionGrid();
    grid.SetRowCount(1);
    grid.SetCell(kStartCol, 1, Variant(0.0));
    grid.SetCell(kEndCol, 1, Variant(120.0));
    grid.SetCell(kStepCol, 1, Variant(10.0));
}

int32_t UCScan3D::ReadSetup(HostMethod& method) {
    return TrapErrors([&] { ReadSetupBody(method); });
}

int32_t UCScan3D::WriteSetup(HostMethod& method) {
    return TrapErrors([&] { WriteSetupBody(method); });
}

void UCScan3D::ReadMethodPage(HostMethod& method) { ReadSetupBody(method); }

void UCScan3D::ValidatePage() { Check(ValidateSetup()); }

void UCScan3D::WriteMethodPage(HostMethod& method) { WriteSetupBody(method); }

void UCScan3D::ReadSetupBody(HostMethod& method) {
    TextUtil& text = ModMain::Text();
    PropertyListPtr setup = method.InstrumentSetup();
    if (setup) Panel().LoadSettings(*setup);

    QVEntry& ordinate = Entry("QVEOrdinate");
    const Variant ordinateBefore = ordinate.Value();
    const int32_t entriesResult = MethodEntries::ReadEntries(method);
    ReadOrdinate(method, ordinateBefore);
    Check(entriesResult);

    ApplyOrdinate(text.ListIndex(ordinate.Value().AsText(), ordinate.RangeText()));
    showBackground_ = Entry("QVEShowCorr").Value().AsBool();

    QVEntry& scanParam = Entry("QVEScanParam");
    scanParam.SetValue(method.GetParam(UVConst::kScanParam, Variant("Time")));
    const int32_t position = text.ListIndex(scanParam.Value().AsText(), scanParam.RangeText());
    ApplyScanParam(position);
    scanParamIdx_ = position;

    // The time unit travels as the unit of the scan-parameter dimension; a method without that
    // dimension, or with a unit that is no time unit (a temperature series), keeps the shown one.
    if (method.DimCount() >= 2 && method.DimDescCount(2) >= 1) {
        const std::string unit =
            Required(method.DimDesc(2, 1), "The scan-parameter descriptor").Unit();
        const int32_t unitPosition = text.ListIndex(unit, kTimeUnits);
        if (unitPosition >= 1) {
            QVEntry& timeUnit = Entry("QVETimeUnit");
            timeUnit.SetValue(Variant(text.ListItem(unitPosition, timeUnit.RangeText())));
            ApplyTimeUnit(unit);
        }
    }

    ReadRegions(method);
    ClearAcqDataBody();

    QVGraph& graph = Graph();
    graph.SetAxisMin(
        2, method.GetDisplayValue(UVConst::kYAxisMin, Variant(graph.AxisMin(2))).AsDouble());
    graph.SetAxisMax(
        2, method.GetDisplayValue(UVConst::kYAxisMax, Variant(graph.AxisMax(2))).AsDouble());
    graph.SetAutoMax(
        2, method.GetDisplayValue(UVConst::kYAutoMax, Variant(graph.AutoMax(2))).AsBool());
    graph.SetShowGrid(
        1, method.GetDisplayValue(UVConst::kShowGridX, Variant(graph.ShowGrid(1))).AsBool());
    graph.SetShowGrid(
        2, method.GetDisplayValue(UVConst::kShowGridY, Variant(graph.ShowGrid(2))).AsBool());
}

void UCScan3D::ReadOrdinate(HostMethod& method, const Variant& before) {
    // Methods hold the entry's word ("%T"), older ones the panel's ("T"); anything else leaves
    // the entry as it was, like a missing key.
    const int32_t k = method.ParamIndex(UVConst::kOrdinate);
    if (k < 1) return;
    TextUtil& text = ModMain::Text();
    QVEntry& ordinate = Entry("QVEOrdinate");
    const std::string value = method.ParamValue(k).AsText();
    int32_t position = text.ListIndex(value, ordinateList_);
    if (position < 1) position = text.ListIndex(value, kPanelOrdinates);
    ordinate.SetValue(position >= 1 ? Variant(text.ListItem(position, ordinate.RangeText()))
                                    : before);
}

void UCScan3D::ReadRegions(HostMethod& method) {
    const Variant stored = method.GetParam(UVConst::kNrScanRegs, Variant(1));
    const double wanted = stored.AsDouble();
    // Checked before the grid grows: a damaged method must not take all memory.
    if (!(wanted >= 0 && wanted <= Scan3DPoints::kMaxRegions))
        Raise(ErrorNumbers::kInvalidProcedureCall, "The method's NrScanRegs (" + stored.AsText() +
                                                       ") is outside 0 to " +
                                                       std::to_string(Scan3DPoints::kMaxRegions));
    const int32_t count = ToLong(wanted);

    const Variant missing = ModMain::Num().MissingValue(ValueType::Number);
    struct Cells {
        Variant start, end, step, equil;
    };
    std::vector<Cells> cells(static_cast<size_t>(count));
    int64_t points = 0;
    for (int32_t i = 1; i <= count; ++i) {
        Cells& c = cells[static_cast<size_t>(i - 1)];
        c.start = method.GetParam(UVConst::RegionKey(UVConst::kScanStart, i), missing);
        c.end = method.GetParam(UVConst::RegionKey(UVConst::kScanEnd, i), missing);
        c.step = method.GetParam(UVConst::RegionKey(UVConst::kScanStep, i), missing);
        c.equil = method.GetParam(UVConst::RegionKey(UVConst::kEquilTime, i), missing);
        Scan3DPoints::Region region;
        region.usable = UsableNumber(c.start) && UsableNumber(c.end) && UsableNumber(c.step);
        if (region.usable) {
            region.start = c.start.AsDouble();
            region.end = c.end.AsDouble();
            region.step = c.step.AsDouble();
        }
        int32_t n = 0;
        if (TrapErrors([&] { n = Scan3DPoints::RegionCount(region); }) != 0)
            n = Scan3DPoints::kMaxScanPoints + 1;
        points += n;
    }
    if (points > Scan3DPoints::kMaxScanPoints)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "The method's NrScanRegs regions hold more than " +
                  std::to_string(Scan3DPoints::kMaxScanPoints) + " scan points");

    QVSpread& grid = RegionGrid();
    grid.SetRowCount(count);
    for (int32_t i = 1; i <= count; ++i) {
        const Cells& c = cells[static_cast<size_t>(i - 1)];
        grid.SetCell(kStartCol, i, c.start);
        grid.SetCell(kEndCol, i, c.end);
        grid.SetCell(kStepCol, i, c.step);
        grid.SetCell(kEquilCol, i, c.equil);
    }
}

void UCScan3D::WriteSetupBody(HostMethod& method) {
    Check(MethodEntries::WriteEntries(method));
    method.SetParam(UVConst::kScanParam, ValueType::Text,
                    Variant(Entry("QVEScanParam").Value().AsText()));
    QVSpread& grid = RegionGrid();
    const int32_t rows = grid.RowCount();
    method.SetParam(UVConst::kNrScanRegs, ValueType::Long, Variant(rows));
    for (int32_t i = 1; i <= rows; ++i) {
        method.SetParam(UVConst::RegionKey(UVConst::kScanStart, i), ValueType::Number,
                        grid.Cell(kStartCol, i));
        method.SetParam(UVConst::RegionKey(UVConst::kScanEnd, i), ValueType::Number,
                        grid.Cell(kEndCol, i));
        method.SetParam(UVConst::RegionKey(UVConst::kScanStep, i), ValueType::Number,
                        grid.Cell(kStepCol, i));
        method.SetParam(UVConst::RegionKey(UVConst::kEquilTime, i), ValueType::Number,
                        grid.Cell(kEquilCol, i));
    }

    QVGraph& graph = Graph();
    method.SetDisplayValue(UVConst::kYAxisMin, ValueType::Number, Variant(graph.AxisMin(2)));
    method.SetDisplayValue(UVConst::kYAxisMax, ValueType::Number, Variant(graph.AxisMax(2)));
    method.SetDisplayValue(UVConst::kYAutoMax, ValueType::Boolean, Variant(graph.AutoMax(2)));
    method.SetDisplayValue(UVConst::kShowGridX, ValueType::Boolean, Variant(graph.ShowGrid(1)));
    method.SetDisplayValue(UVConst::kShowGridY, ValueType::Boolean, Variant(graph.ShowGrid(2)));

    UVUtils::MergeSetup(method, Required(Panel().Settings(), "The panel's settings"));
    // "Ordinate" is both a registered entry ("%T"/"A") and a setting of the instrument ("T"/"A"),
    // which takes it from the method's setup. The instrument's word is stored, translated by
    // position from the entry's choice so both always agree; reading accepts either word.
    const int32_t k = method.ParamIndex(UVConst::kOrdinate);
    if (k >= 1) {
        TextUtil& text = ModMain::Text();
        QVEntry& ordinate = Entry("QVEOrdinate");
        const int32_t position = text.ListIndex(ordinate.Value().AsText(), ordinate.RangeText());
        if (position >= 1) method.SetParamValue(k, Variant(text.ListItem(position, "{T;A}")));
    }

    WriteGrid(method);

    method.SetModuleID("Tavorex3D");
    method.SetInstrumentCount(1);
    if (!instrumentInfo_) Raise(ErrorNumbers::kObjectNotSet, "InstrumentInfo is not set");
    method.SetInstrument(1, instrumentInfo_);
    method.SetName(moduleTitle_);
    method.SetVersionText("ZUNOScan3D:1.00.00");
}

void UCScan3D::WriteGrid(HostMethod& method) {
    const double low = EntryNumber("QVEWLLow");
    const double high = EntryNumber("QVEWLHigh");
    const double step = EntryNumber("QVEWLStep");
    const int32_t n = Scan3DPoints::WavelengthCount(low, high, step);

    method.SetDimCount(2);
    method.SetDimDescCount(1, 1);
    FieldDescPtr wl = New<FieldDesc>(ProgIds::kFieldDesc);
    wl->SetID(UVConst::kWl);
    wl->SetType(ValueType::Number);
    wl->SetName(ModMain::Catalog().Lookup("Wl", ""));
    wl->SetUnit("nm");
    wl->SetFormat("0.0");
    method.SetDimDesc(1, 1, wl);
    method.SetDimLength(1, n);
    for (int32_t k = 1; k <= n; ++k)
        method.SetDimValue(1, 1, k, Scan3DPoints::WavelengthAt(low, step, k));

    // A copy: the page later changes the unit of its own "Time" descriptor.
    FieldDescPtr scanParam = New<FieldDesc>(ProgIds::kFieldDesc);
    scanParam->CopyFrom(Required(ScanParamField(), "The scan-parameter descriptor"));
    const bool temperature = EqualsNoCase(scanParam->ID(), "Temp");
    method.SetDimDescCount(2, temperature ? 2 : 1);
    method.SetDimDesc(2, 1, scanParam);
    if (temperature) {
        FieldDescPtr equil = New<FieldDesc>(ProgIds::kFieldDesc);
        equil->SetID(UVConst::kEquilTime);
        equil->SetType(ValueType::Number);
        method.SetDimDesc(2, 2, equil);
    }
    method.SetDimLength(2, 0);
    const std::vector<Scan3DPoints::ScanPoint> points = Scan3DPoints::ScanPoints(PageRegions());
    method.SetDimLength(2, static_cast<int32_t>(points.size()));
    for (size_t j = 0; j < points.size(); ++j) {
        const int32_t i = static_cast<int32_t>(j + 1);
        method.SetDimValue(2, 1, i, points[j].value);
        if (temperature) method.SetDimValue(2, 2, i, points[j].equilibration);
    }
}

void UCScan3D::CopyMethod() {
    (void)TrapErrors([&] {
        HostMethodPtr method = New<HostMethod>(ProgIds::kHostMethod);
        // The copy shows whatever the page holds, also a setup that saving would refuse.
        (void)WriteSetup(Required(method, "The temporary method"));
        UVUtils::CopyMethodText(*method);
    });
}

// ---- Measurement --------------------------------------------------------------------------------

CZUNOProxy& UCScan3D::Proxy() {
    if (!proxy_) Raise(ErrorNumbers::kObjectNotSet, "No instrument has been assigned");
    return *proxy_;
}

FieldDescPtr UCScan3D::ShownOrdinateField() {
    FieldList& fields = Required(ordinateFields_, "OrdinateFields");
    if (ordinateFieldIndex_ < 1 || ordinateFieldIndex_ > fields.Count())
        Raise(ErrorNumbers::kObjectNotSet, "No ordinate is shown");
    return fields.Item(ordinateFieldIndex_);
}

void UCScan3D::InitMeasurementBody(const HostMethodPtr& method, const AcqDataPtr& data) {
    Check(Scan3DRun(*this).PrepareRun(Required(method, "Method"), data));
}

void UCScan3D::ExitMeasurementBody(const HostMethodPtr& /*method*/) {
    Check(Scan3DRun(*this).Exit());
}

void UCScan3D::MeasureSampleBody(const HostMethodPtr& method, ResType type, int32_t sampleNo,
                                 const SampleInfoPtr& sample) {
    Check(Scan3DRun(*this).ScanSeriesRun(Required(method, "Method"), type, sampleNo, sample));
}

void UCScan3D::MeasureCorrectionBody(const HostMethodPtr& method, const AcqDataPtr& data) {
    Scan3DRun run(*this);
    Check(Scan3DBackground(*this, run).MeasureBackground(Required(method, "Method"), data));
}

// ---- Results ------------------------------------------------------------------------------------

void UCScan3D::ClearAcqDataBody() {
    const Scan3DResults::Layout layout = CurrentLayout();
    Scan3DResults::ResetResultTable(Table(), layout);
    Scan3DResults::ResetGraphRange(Graph(), layout);
}

void UCScan3D::ResetResultTable() { Scan3DResults::ResetResultTable(Table(), CurrentLayout()); }

void UCScan3D::LoadAcqDataBody(const AcqDataPtr& data) {
    acqData_ = data;
    ClearAcqData();
    if (!data) return;
    // Only the last result of a type is shown; samples (type 3) before standards (type 1).
    for (ResType type : {3, 1}) {
        const int32_t n = data->ResultCount(type);
        if (n >= 1) {
            Scan3DResults::ShowResults(Graph(), Table(), data, type, n, CurrentLayout());
            return;
        }
    }
}

int32_t UCScan3D::ShowResults(const AcqDataPtr& data, ResType type, int32_t index) {
    return TrapErrors(
        [&] { Scan3DResults::ShowResults(Graph(), Table(), data, type, index, CurrentLayout()); });
}

void UCScan3D::GetSelectedCurvesBody(const CurveInfoPtr& info, const CurveInfoPtr& curve) {
    if (!acqData_) return;
    CurveInfo& infos = Required(info, "pInfo");
    CurveInfo& curves = Required(curve, "pCurve");
    for (ResType type : {1, 3}) {
        const int32_t n = acqData_->ResultCount(type);
        for (int32_t i = 1; i <= n; ++i) {
            Scan3DResults::FindCurve(Graph(), *acqData_, acqData_->ResultName(type, i), type, i,
                                     infos, curves, ScanParamField());
        }
    }
}

// ---- Helpers ------------------------------------------------------------------------------------

Scan3DResults::Layout UCScan3D::CurrentLayout() const {
    Scan3DResults::Layout layout;
    layout.low = EntryNumber("QVEWLLow");
    layout.high = EntryNumber("QVEWLHigh");
    layout.step = EntryNumber("QVEWLStep");
    layout.regions = PageRegions();
    if (ordinateFields_ && ordinateFieldIndex_ >= 1 &&
        ordinateFieldIndex_ <= ordinateFields_->Count())
        layout.ordinate = ordinateFields_->Item(ordinateFieldIndex_);
    FieldDescPtr scanParam = ScanParamField();
    if (scanParam) layout.scanUnit = scanParam->Unit();
    layout.showBackground = showBackground_;
    layout.keepResults = keepResults_;
    return layout;
}

std::vector<Scan3DPoints::Region> UCScan3D::PageRegions() const {
    QVSpread& grid = RegionGrid();
    const int32_t rows = grid.RowCount();
    std::vector<Scan3DPoints::Region> regions;
    regions.reserve(static_cast<size_t>(std::max(rows, 0)));
    for (int32_t i = 1; i <= rows; ++i) {
        const Variant start = grid.Cell(kStartCol, i);
        const Variant end = grid.Cell(kEndCol, i);
        const Variant step = grid.Cell(kStepCol, i);
        const Variant equil = grid.Cell(kEquilCol, i);
        Scan3DPoints::Region r;
        r.usable = UsableNumber(start) && UsableNumber(end) && UsableNumber(step);
        if (r.usable) {
            r.start = start.AsDouble();
            r.end = end.AsDouble();
            r.step = step.AsDouble();
        }
        r.equilibration = UsableNumber(equil) ? equil.AsDouble() : 0.0;
        regions.push_back(r);
    }
    return regions;
}

FieldDescPtr UCScan3D::ScanParamField() const {
    if (!scanParamFields_ || scanParamIdx_ < 1 || scanParamIdx_ > scanParamFields_->Count())
        return nullptr;
    return scanParamFields_->Item(scanParamIdx_);
}

double UCScan3D::EntryNumber(const char* name) const { return Entry(name).Value().AsDouble(); }

QVEntry& UCScan3D::Entry(const char* name) const { return *Ctl<QVEntry>(name); }

QVSpread& UCScan3D::RegionGrid() const { return *Ctl<QVSpread>("QVSScan"); }

}  // namespace zuno::scan3d
