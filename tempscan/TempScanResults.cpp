#include "tempscan/TempScanResults.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "host/CorrectionData.h"
#include "host/DataVector.h"
#include "host/ProgIds.h"
#include "host/PropertyList.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "tempscan/TempInterpolation.h"

namespace zuno::tempscan {
namespace {

constexpr int32_t kCurveColumnWidth = 1300;

// A cell as a number; one that holds none (never measured, or text) counts as missing.
double CellNumber(const Variant& cell, double missing) {
    // Read once: re-gridding asks this of every cell of the table.
    const ValueType type = cell.Type();
    if (type == ValueType::Number || type == ValueType::Long) return cell.AsDouble();
    return missing;
}

}  // namespace

void TempScanResults::Regrid(const TempProgramme& programme) {
    const int32_t n = programme.Count();
    const double missing = ModMain::Num().MissingValue(ValueType::Number).AsDouble();
    std::vector<double> temps(static_cast<size_t>(n));
    for (int32_t r = 1; r <= n; ++r) temps[static_cast<size_t>(r - 1)] = programme.Point(r, n);

    // Each column is read just before it is rewritten, one at a time: a copy of the whole table
    // would cost more than the re-gridding. Rows past the new end go only once every column has
    // been read.
    const int32_t oldRows = table_.RowCount();
    const int32_t cols = table_.ColCount();
    std::vector<double> xs(static_cast<size_t>(oldRows));
    for (int32_t r = 1; r <= oldRows; ++r)
        xs[static_cast<size_t>(r - 1)] = CellNumber(table_.Cell(1, r), std::nan(""));
    // Every column shares the old temperatures, so each row's bracket is found once.
    const std::vector<TempInterpolation::Bracket> brackets =
        TempInterpolation::FindBrackets(xs, temps);
    // Only the rows some bracket names are read: a coarser step needs every other one.
    std::vector<char> used(static_cast<size_t>(oldRows), 0);
    for (const TempInterpolation::Bracket& bracket : brackets)
        for (const int32_t row : {bracket.lo, bracket.hi})
            if (row >= 1 && row <= oldRows) used[static_cast<size_t>(row - 1)] = 1;
    if (n > oldRows) table_.SetRowCount(n);

    std::vector<double> ys(static_cast<size_t>(oldRows), missing);
    for (int32_t c = 2; c <= cols; ++c) {
        for (int32_t r = 1; r <= oldRows; ++r)
            if (used[static_cast<size_t>(r - 1)])
                ys[static_cast<size_t>(r - 1)] = CellNumber(table_.Cell(c, r), missing);
        for (int32_t r = 1; r <= n; ++r) {
            const size_t k = static_cast<size_t>(r - 1);
            table_.SetCell(c, r,
                           Variant(TempInterpolation::InterpolateWith(brackets[k], xs, ys, temps[k],
                                                                      missing)));
        }
    }
    for (int32_t r = 1; r <= n; ++r)
        table_.SetCell(1, r, Variant(temps[static_cast<size_t>(r - 1)]));
    if (n < oldRows) table_.SetRowCount(n);
}

void TempScanResults::FillTempColumn(const TempProgramme& programme) {
    table_.SetColCount(1);
    table_.SetRowCount(0);
    // Reset first, derive after: a new method, a cleared view or stored data must not depend on
    // the programme the page happens to hold.
    int32_t n = 0;
    if (TrapErrors([&] { n = programme.Count(); }) != 0) return;
    table_.SetRowCount(n);
    for (int32_t i = 1; i <= n; ++i) table_.SetCell(1, i, Variant(programme.Point(i, n)));
}

int32_t TempScanResults::FindColumn(const QVSpread& table, const FieldDesc& column) {
    // From the end: kept results of an earlier run may carry the same ID, and the newest column
    // is the one being filled.
    for (int32_t c = table.ColCount(); c >= 2; --c) {
        const FieldDescPtr desc = table.ColDesc(c);
        if (desc && desc->ID() == column.ID() && desc->Name() == column.Name()) return c;
    }
    return 0;
}

void TempScanResults::ResetGraphAxes(double start, double end) {
    graph_.ClearCurves();
    graph_.SetAxisMin(1, start);
    graph_.SetAxisMax(1, end);
}

std::string TempScanResults::CurveName(const AcqData& data, ResType type, int32_t i,
                                       bool keepResults) {
    const std::string name = data.ResultName(type, i);
    return keepResults ? data.DataName() + "." + name : name;
}

FieldDescPtr TempScanResults::CurveColumn(const FieldDesc& ordinate, const char* letter,
                                          int32_t number, const std::string& curveName) {
    auto column = New<FieldDesc>(ProgIds::kFieldDesc);
    column->CopyFrom(ordinate);
    column->SetID(ordinate.ID() + letter + ModMain::Num().IntToText(number, ""));
    column->SetName(ordinate.Name() + "(" + curveName + ")");
    return column;
}

int32_t TempScanResults::LoadTempResults(AcqData& data, bool keepResults,
                                         const FieldDescPtr& ordinate,
                                         const std::function<void()>& clearViews) {
    const int32_t number = TrapErrors([&] {
        clearViews();
        graph_.SetRedraw(false);
        const int32_t rows = data.DimLength(1);
        table_.SetRowCount(rows);
        for (int32_t i = 1; i <= rows; ++i) table_.SetCell(1, i, Variant(data.DimValue(1, 1, i)));
        LoadCurves(data, 1, "R", keepResults, ordinate, rows);
        LoadCurves(data, 3, "S", keepResults, ordinate, rows);
    });
    (void)TrapErrors([&] { graph_.SetRedraw(true); });
    return number;
}

void TempScanResults::LoadCurves(AcqData& data, ResType type, const char* letter, bool keepResults,
                                 const FieldDescPtr& ordinate, int32_t rows) {
    auto x = New<DataVector>(ProgIds::kDataVector);
    auto y = New<DataVector>(ProgIds::kDataVector);
    const double missing = ModMain::Num().MissingValue(ValueType::Number).AsDouble();
    const int32_t count = data.ResultCount(type);
    for (int32_t j = 1; j <= count; ++j) {
        const std::string name = CurveName(data, type, j, keepResults);
        data.ResultProfile(type, j, 1, *x, *y);
        graph_.SetCurveData(graph_.AddCurve(name), *x, *y);
        if (!ordinate) Raise(ErrorNumbers::kObjectNotSet, "No ordinate has been selected");
        const int32_t c =
            table_.AddColumn(CurveColumn(*ordinate, letter, j, name), kCurveColumnWidth);
        // A sample that was stopped early has fewer values than temperatures.
        const int32_t values = y->Count();
        for (int32_t i = 1; i <= rows; ++i)
            table_.SetCell(c, i, Variant(i <= values ? y->Item(i) : missing));
    }
}

void TempScanResults::GetSelectedCurves(AcqData& data, bool keepResults, CurveInfo& info,
                                        CurveInfo& curve) {
    for (ResType type : {1, 3}) {
        const int32_t count = data.ResultCount(type);
        for (int32_t i = 1; i <= count; ++i)
            FindCurve(data, CurveName(data, type, i, keepResults), type, i, info, curve);
    }
}

bool TempScanResults::FindCurve(AcqData& data, const std::string& name, ResType type, int32_t index,
                                CurveInfo& info, CurveInfo& curve) {
    bool found = false;
    for (int32_t k = 1; k <= graph_.SelectedCurveCount() && !found; ++k)
        found = EqualsNoCase(graph_.CurveName(graph_.SelectedCurve(k)), name);
    if (!found) return false;

    const std::string key = ModMain::Num().IntToText(index, "");
    auto resultInfo = New<PropertyList>(ProgIds::kPropertyList);
    data.ResultInfo(type, index, *resultInfo);
    info.Add(key, resultInfo);

    auto record = New<CorrectionData>(ProgIds::kCorrectionData);
    record->SetID(name);
    // The record gets its own copy, so the host may keep it after the table changes.
    auto xDesc = New<FieldDesc>(ProgIds::kFieldDesc);
    xDesc->CopyFrom(*table_.ColDesc(1));
    record->SetXDesc(xDesc);
    record->SetYDesc(ModMain::Env().NewCurveDesc(MethodEntries::ResultDefList()->Item(1), nullptr));
    data.ResultProfile(type, index, 1, *record->XValues(), *record->YValues());
    curve.Add(key, record);
    return true;
}

}  // namespace zuno::tempscan
