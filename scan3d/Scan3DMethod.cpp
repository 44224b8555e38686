/*
 * Moves a 3D scan setup between the page's controls and a host method. Reading goes through the
 * controls and then calls the page's Apply methods, so that axes, columns and units follow the
 * loaded values; regions come last and are checked as a whole before the grid changes. Writing
 * stores the same settings under the same keys and also derives a grid with wavelengths in
 * dimension 1 and scan points in dimension 2. Failures are raised as errors, and neither direction
 * undoes the steps already done.
 */
#include "scan3d/Scan3DMethod.h"

#include <vector>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "framework/base/Ordinates.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVConst.h"
#include "framework/base/UVUtils.h"
#include "host/DXConst.h"
#include "host/ProgIds.h"
#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno::scan3d::Scan3DMethod {
namespace {

using RunSteps::Require;

// Must run after MethodEntries::ReadEntries, which may already have put the stored word into the
// entry; that is why the caller passes in the value from before that call.
void ReadOrdinate(HostMethod& method, const Scan3DPage& page, const Variant& before) {
    // Methods hold the entry's word ("%T"), older ones the panel's ("T"); anything else leaves
    // the entry as it was, like a missing key.
    const int32_t k = method.ParamIndex(UVConst::kOrdinate);
    // Host indexes start at 1, so anything lower means that the method has no such key.
    if (k < 1) return;
    QVEntry& ordinate = *page.Entries().ordinate;
    // The stored word is turned into a position and the position into the entry's own word, so "T"
    // gives position 1 and then "%T".
    const int32_t position =
        Ordinates::Position(method.ParamValue(k).AsText(), page.OrdinateList());
    ordinate.SetValue(position >= 1 ? Variant(Ordinates::EntryWord(position, ordinate.RangeText()))
                                    : before);
}

// Works in two passes: the first reads and counts all regions, the second fills the grid. A method
// refused in the first pass therefore leaves the regions on the page as they were.
void ReadRegions(HostMethod& method, const Scan3DPage& page) {
    const Variant stored = method.GetParam(UVConst::kNrScanRegs, Variant(1));
    // The limit is tested on the double and in negated form, so that NaN is refused too and the
    // conversion to a 32-bit count below stays in range.
    const double wanted = stored.AsDouble();
    // Checked before the grid grows: a damaged method must not take all memory.
    if (!(wanted >= 0 && wanted <= Scan3DPoints::kMaxRegions))
        Raise(ErrorNumbers::kInvalidProcedureCall, "The method's NrScanRegs (" + stored.AsText() +
                                                       ") is outside 0 to " +
                                                       std::to_string(Scan3DPoints::kMaxRegions));
    const int32_t count = ToLong(wanted);

    // Stands in for a cell that the method lacks. RegionOf does not accept this marker as a
    // number, so a region missing its start, end or step counts as unusable.
    const Variant missing = ModMain::Num().MissingValue(ValueType::Number);
    struct Cells {
        Variant start, end, step, equil;
    };
    std::vector<Cells> cells(static_cast<size_t>(count));
    // A 64-bit sum cannot overflow here, however large the 32-bit counts of the regions are.
    int64_t points = 0;
    for (int32_t i = 1; i <= count; ++i) {
        Cells& c = cells[static_cast<size_t>(i - 1)];
        c.start = method.GetParam(UVConst::RegionKey(UVConst::kScanStart, i), missing);
        c.end = method.GetParam(UVConst::RegionKey(UVConst::kScanEnd, i), missing);
        c.step = method.GetParam(UVConst::RegionKey(UVConst::kScanStep, i), missing);
        c.equil = method.GetParam(UVConst::RegionKey(UVConst::kEquilTime, i), missing);
        // The same conversion as Scan3DPage::Regions uses, so a region is judged here as it will
        // be once it is in the grid.
        const Scan3DPoints::Region region = Scan3DPage::RegionOf(c.start, c.end, c.step, c.equil);
        int32_t n = 0;
        // A region whose count cannot be worked out is entered as one point over the limit, which
        // is enough to have the whole method refused below.
        if (TrapErrors([&] { n = Scan3DPoints::RegionCount(region); }) != 0)
            n = Scan3DPoints::kMaxScanPoints + 1;
        points += n;
    }
    if (points > Scan3DPoints::kMaxScanPoints)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "The method's NrScanRegs regions hold more than " +
                  std::to_string(Scan3DPoints::kMaxScanPoints) + " scan points");

    QVSpread& grid = *page.Entries().regions;
    grid.SetRowCount(count);
    for (int32_t i = 1; i <= count; ++i) {
        const Cells& c = cells[static_cast<size_t>(i - 1)];
        grid.SetCell(Scan3DPage::kStartCol, i, c.start);
        grid.SetCell(Scan3DPage::kEndCol, i, c.end);
        grid.SetCell(Scan3DPage::kStepCol, i, c.step);
        grid.SetCell(Scan3DPage::kEquilCol, i, c.equil);
    }
}

// Stores the row count and then each row under keys numbered from 1. Keys of higher numbers from
// an earlier, longer list are not removed; ReadRegions ignores them because it stops at the count.
void WriteRegions(HostMethod& method, const Scan3DPage& page) {
    QVSpread& grid = *page.Entries().regions;
    const int32_t rows = grid.RowCount();
    method.SetParam(UVConst::kNrScanRegs, ValueType::Long, Variant(rows));
    for (int32_t i = 1; i <= rows; ++i) {
        method.SetParam(UVConst::RegionKey(UVConst::kScanStart, i), ValueType::Number,
                        grid.Cell(Scan3DPage::kStartCol, i));
        method.SetParam(UVConst::RegionKey(UVConst::kScanEnd, i), ValueType::Number,
                        grid.Cell(Scan3DPage::kEndCol, i));
        method.SetParam(UVConst::RegionKey(UVConst::kScanStep, i), ValueType::Number,
                        grid.Cell(Scan3DPage::kStepCol, i));
        method.SetParam(UVConst::RegionKey(UVConst::kEquilTime, i), ValueType::Number,
                        grid.Cell(Scan3DPage::kEquilCol, i));
    }
}

// Axis 2 is the y axis. The limits of the x axis are not stored, since the page derives them from
// the Low and High entries.
void WriteDisplaySettings(HostMethod& method, QVGraph& graph) {
    method.SetDisplayValue(UVConst::kYAxisMin, ValueType::Number, Variant(graph.AxisMin(2)));
    method.SetDisplayValue(UVConst::kYAxisMax, ValueType::Number, Variant(graph.AxisMax(2)));
    method.SetDisplayValue(UVConst::kYAutoMax, ValueType::Boolean, Variant(graph.AutoMax(2)));
    method.SetDisplayValue(UVConst::kShowGridX, ValueType::Boolean, Variant(graph.ShowGrid(1)));
    method.SetDisplayValue(UVConst::kShowGridY, ValueType::Boolean, Variant(graph.ShowGrid(2)));
}

// Derives the measuring grid from the page: one wavelength descriptor in dimension 1, the scan
// parameter in dimension 2, with the equilibration time as a second descriptor for a temperature
// scan.
void WriteGrid(HostMethod& method, const Scan3DPage& page) {
    const Scan3DEntries& entries = page.Entries();
    const double low = entries.wlLow->Value().AsDouble();
    const double high = entries.wlHigh->Value().AsDouble();
    const double step = entries.wlStep->Value().AsDouble();
    const int32_t n = Scan3DPoints::WavelengthCount(low, high, step);

    method.SetDimCount(2);
    method.SetDimDescCount(1, 1);
    FieldDescPtr wl = New<FieldDesc>(ProgIds::kFieldDesc);
    wl->SetID(DXConst::kDescWl);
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
    scanParam->CopyFrom(Require(page.ScanParamField(), "The scan-parameter descriptor"));
    // Decided by the descriptor's ID, not by its position in the list. The flag also governs
    // whether equilibration times are written with the points below.
    const bool temperature = EqualsNoCase(scanParam->ID(), DXConst::kDescTemp);
    method.SetDimDescCount(2, temperature ? 2 : 1);
    method.SetDimDesc(2, 1, scanParam);
    if (temperature) {
        FieldDescPtr equil = New<FieldDesc>(ProgIds::kFieldDesc);
        equil->SetID(UVConst::kEquilTime);
        equil->SetType(ValueType::Number);
        method.SetDimDesc(2, 2, equil);
    }
    // Emptied before the regions are checked, so a refusal below leaves no scan points of an
    // earlier grid in the method.
    method.SetDimLength(2, 0);
    const std::vector<Scan3DPoints::Region> regions = page.Regions();
    // A region without points would silently vanish from the grid (Copy Method writes what
    // validation would refuse): the grid is refused instead.
    for (size_t i = 0; i < regions.size(); ++i) {
        if (Scan3DPoints::RegionCount(regions[i]) < 1)
            Raise(ErrorNumbers::kInvalidPropertyValue,
                  "Region " + std::to_string(i + 1) +
                      " has no scan points: its Start, End and Step must be numbers, Step above 0");
    }
    const std::vector<Scan3DPoints::ScanPoint> points = Scan3DPoints::ScanPoints(regions);
    method.SetDimLength(2, static_cast<int32_t>(points.size()));
    // The vector counts from 0 and the host's dimension from 1.
    for (size_t j = 0; j < points.size(); ++j) {
        const int32_t i = static_cast<int32_t>(j + 1);
        method.SetDimValue(2, 1, i, points[j].value);
        if (temperature) method.SetDimValue(2, 2, i, points[j].equilibration);
    }
}

}  // namespace

void ReadMethodPage(HostMethod& method, Scan3DPage& page, UCZUNO& panel) {
    TextUtil& text = ModMain::Text();
    const Scan3DEntries& entries = page.Entries();
    PropertyListPtr setup = method.InstrumentSetup();
    // The panel is loaded before the entries, so that the method's own entry values are applied
    // after anything the panel reports to the page. Without a setup the panel keeps its settings.
    if (setup) panel.LoadSettings(*setup);

    QVEntry& ordinate = *entries.ordinate;
    const Variant ordinateBefore = ordinate.Value();
    // The result is kept and checked after ReadOrdinate, so that the ordinate entry holds a word
    // of its list, or its former value, even when an error is raised.
    const int32_t entriesResult = MethodEntries::ReadEntries(method);
    ReadOrdinate(method, page, ordinateBefore);
    RunSteps::Check(entriesResult);

    page.ApplyOrdinate(text.ListIndex(ordinate.Value().AsText(), ordinate.RangeText()));
    page.TakeShowBackground();

    QVEntry& scanParam = *entries.scanParam;
    scanParam.SetValue(method.GetParam(UVConst::kScanParam, Variant(DXConst::kDescTime)));
    page.ApplyScanParam(text.ListIndex(scanParam.Value().AsText(), scanParam.RangeText()));

    // The time unit travels as the unit of the scan-parameter dimension; a method without that
    // dimension, or with a unit that is no time unit (a temperature series), keeps the shown one.
    if (method.DimCount() >= 2 && method.DimDescCount(2) >= 1) {
        const std::string unit =
            Require(method.DimDesc(2, 1), "The scan-parameter descriptor").Unit();
        // The position in kTimeUnits selects the item at the same place in the selector's list:
        // position 2 selects "min". This follows ApplyScanParam, which may have set the columns to
        // the descriptor's unit.
        const int32_t unitPosition = text.ListIndex(unit, Scan3DPage::kTimeUnits);
        if (unitPosition >= 1) {
            QVEntry& timeUnit = *entries.timeUnit;
            timeUnit.SetValue(Variant(text.ListItem(unitPosition, timeUnit.RangeText())));
            page.ApplyTimeUnit(unit);
        }
    }

    ReadRegions(method, page);
}

// The graph's present value serves as the default, so a missing key changes nothing. Call this
// after ReadMethodPage: ApplyOrdinate there sets the y-axis maximum to 100 or 3 and would
// overwrite the loaded one.
void ReadDisplaySettings(HostMethod& method, QVGraph& graph) {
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

void WriteScan3DMethod(HostMethod& method, const Scan3DPage& page, UCZUNO& panel, QVGraph& graph,
                       const PropertyListPtr& instrumentInfo, const std::string& title) {
    const Scan3DEntries& entries = page.Entries();
    RunSteps::Check(MethodEntries::WriteEntries(method));
    method.SetParam(UVConst::kScanParam, ValueType::Text,
                    Variant(entries.scanParam->Value().AsText()));
    WriteRegions(method, page);
    WriteDisplaySettings(method, graph);

    // Merged after the entries are written and before the ordinate is translated, because the
    // merge can bring in a value for the same key.
    UVUtils::MergeSetup(method, Require(panel.Settings(), "The panel's settings"));
    // "Ordinate" is both a registered entry ("%T"/"A") and a setting of the instrument ("T"/"A"),
    // which takes it from the method's setup. The instrument's word is stored, translated by
    // position from the entry's choice so both always agree; reading accepts either word.
    const int32_t k = method.ParamIndex(UVConst::kOrdinate);
    if (k >= 1) {
        const QVEntry& ordinate = *entries.ordinate;
        const int32_t position =
            ModMain::Text().ListIndex(ordinate.Value().AsText(), ordinate.RangeText());
        // "%T" at position 1 is stored as "T", and "A" at position 2 as "A".
        if (position >= 1) method.SetParamValue(k, Variant(Ordinates::PanelWord(position)));
    }

    // Can refuse the regions. The module ID, instrument, name and version below are then left as
    // they were.
    WriteGrid(method, page);

    method.SetModuleID(kModuleID);
    method.SetInstrumentCount(1);
    (void)Require(instrumentInfo, "InstrumentInfo");
    method.SetInstrument(1, instrumentInfo);
    method.SetName(title);
    method.SetVersionText(kVersionText);
}

}  // namespace zuno::scan3d::Scan3DMethod
