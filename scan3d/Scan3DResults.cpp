#include "scan3d/Scan3DResults.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "host/ProgIds.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::scan3d::Scan3DResults {
namespace {

// The casts matter: std::tolower is undefined for a negative char, which letters outside ASCII can
// be.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A scan's curve is named after its result with the scan value in parentheses: "S1(10m)" of a
// run, "S1(10)" of reloaded data. The base name is the name without that suffix; a name
// without one is its own base name.
std::string BaseCurveName(const std::string& curveName) {
    if (curveName.size() < 3 || curveName.back() != ')') return curveName;
    const size_t open = curveName.rfind('(');
    // The last parenthesis counts, so "S1(2)(10m)" gives "S1(2)". Empty parentheses are no suffix,
    // and neither is text that does not start like a number: "S1(old)" stays whole.
    if (open == std::string::npos || open == 0 || open + 2 >= curveName.size()) return curveName;
    const char first = curveName[open + 1];
    const bool value = (first >= '0' && first <= '9') || first == '-' || first == '+' ||
                       first == '.' || first == ',';
    return value ? curveName.substr(0, open) : curveName;
}

const FieldDesc& Ordinate(const Layout& layout) {
    if (!layout.ordinate) Raise(ErrorNumbers::kObjectNotSet, "No ordinate is shown");
    return *layout.ordinate;
}

// The scan columns of one layout. The ordinate's texts are read once for all of them: a
// series lays out a thousand columns, each a few virtual calls and texts otherwise.
class ScanColumns {
  public:
    explicit ScanColumns(const Layout& layout)
        : id_(Ordinate(layout).ID()),
          name_(Ordinate(layout).Name() + "("),
          unit_(Ordinate(layout).Unit()),
          format_(Ordinate(layout).Format()),
          scanUnit_(layout.scanUnit + ")") {}

    // All columns of a region share its key.
    void Add(QVSpread& table, double value, int32_t keyNumber) {
        if (lastKeyNumber_ != keyNumber) {
            key_ = id_ + std::to_string(keyNumber);
            lastKeyNumber_ = keyNumber;
        }
        const std::string number = ModMain::Num().NumToText(value, "", true);
        std::string caption;
        caption.reserve(name_.size() + number.size() + scanUnit_.size());
        caption += name_;
        caption += number;
        caption += scanUnit_;
        FieldDescPtr field = ModMain::Env().NewField(key_, ValueType::Number, caption, unit_, 1,
                                                     format_, "", "", -1, 0, 0);
        table.AddColumn(field, kColumnWidth);
    }

  private:
    std::string id_;
    std::string name_;
    std::string unit_;
    std::string format_;
    std::string scanUnit_;
    // All columns of a region share its key, so its text is made once for a run of them.
    std::string key_;
    std::optional<int32_t> lastKeyNumber_;
};

// The scan columns of stored data follow the data's own scan points; the page's region numbers
// give the keys when the page lists the same points, otherwise each scan is keyed by its number.
void AddDataScanColumns(QVSpread& table, const AcqData& data, const Layout& layout) {
    const int32_t scans = data.DimLength(2);
    std::vector<Scan3DPoints::ScanPoint> page;
    (void)TrapErrors([&] { page = Scan3DPoints::ScanPoints(layout.regions); });
    bool samePoints = static_cast<int32_t>(page.size()) == scans;
    for (int32_t k = 1; samePoints && k <= scans; ++k)
        samePoints = page[static_cast<size_t>(k - 1)].value == data.DimValue(2, 1, k);
    if (scans < 1) return;
    ScanColumns columns(layout);
    for (int32_t k = 1; k <= scans; ++k) {
        const int32_t key = samePoints ? page[static_cast<size_t>(k - 1)].region : k;
        columns.Add(table, data.DimValue(2, 1, k), key);
    }
}

void ShowBackground(QVGraph& graph, QVSpread& table, const AcqData& data, const Layout& layout) {
    CorrectionDataPtr record = data.Correction(1);
    if (!record) Raise(ErrorNumbers::kObjectNotSet, "The background record is not set");
    std::string name = ModMain::Catalog().Lookup("Background", "");
    if (layout.keepResults) name = data.DataName() + "." + name;
    DataVectorPtr x = record->XValues();
    DataVectorPtr y = record->YValues();
    if (!x || !y) Raise(ErrorNumbers::kObjectNotSet, "The background record has no values");
    graph.SetCurveData(graph.AddCurve(name), *x, *y);

    // The column is appended, so it must be added after the scan columns; otherwise the scans
    // would no longer sit at k + 1, where ShowResults writes them.
    const int32_t column = table.AddColumn(BackgroundField(Ordinate(layout)), kColumnWidth);

    // The record holds the scan's order (highest wavelength first) while the rows ascend.
    const int32_t n = std::min(x->Count(), y->Count());
    // The order is read from the data, not assumed. For 500, 450, 400 the record is descending,
    // and row 1 (400) takes item 3. A single value has no order and is taken as it stands.
    const bool descending = n > 1 && x->Item(1) > x->Item(n);
    const int32_t rows = std::min(n, table.RowCount());
    for (int32_t r = 1; r <= rows; ++r)
        table.SetCell(column, r, Variant(y->Item(descending ? n - r + 1 : r)));
}

}  // namespace

// Works on a new descriptor because the ordinate's own one belongs to the shown ordinate and must
// keep its ID and name. These are set after CopyFrom, which would overwrite them.
FieldDescPtr BackgroundField(const FieldDesc& ordinate) {
    FieldDescPtr field = New<FieldDesc>(ProgIds::kFieldDesc);
    field->CopyFrom(ordinate);
    field->SetID(ordinate.ID() + "Base");
    field->SetName(ordinate.Name() + "(Background)");
    return field;
}

void ResetResultTable(QVSpread& table, const Layout& layout) {
    table.SetRowCount(0);
    table.SetColCount(1);
    int32_t rows = 0;
    if (layout.step > 0)
        (void)TrapErrors(
            [&] { rows = Scan3DPoints::WavelengthCount(layout.low, layout.high, layout.step); });
    table.SetRowCount(rows);
    for (int32_t r = 1; r <= rows; ++r)
        table.SetCell(1, r, Variant(Scan3DPoints::WavelengthAt(layout.low, layout.step, r)));
    // A region list too long to lay out shows no scan columns; saving refuses it, and the page
    // must stay usable (a new method starts by laying out the old regions).
    std::vector<Scan3DPoints::ScanPoint> points;
    (void)TrapErrors([&] { points = Scan3DPoints::ScanPoints(layout.regions); });
    if (points.empty()) return;
    ScanColumns columns(layout);
    for (const Scan3DPoints::ScanPoint& point : points)
        columns.Add(table, point.value, point.region);
}

void ResetGraphRange(QVGraph& graph, const Layout& layout) {
    graph.ClearCurves();
    graph.SetAxisMin(1, layout.low);
    graph.SetAxisMax(1, layout.high);
}

void ShowResults(QVGraph& graph, QVSpread& table, const AcqDataPtr& data, ResType type,
                 int32_t index, const Layout& layout) {
    if (!data || index < 1 || index > data->ResultCount(type)) return;
    graph.SetRedraw(false);
    // Drawing is switched on again whatever happens, so a failed display does not freeze it.
    try {
        const int32_t rows = data->DimLength(1);
        // The old scan columns go before the rows change, so their cells are not resized.
        table.SetColCount(1);
        table.SetRowCount(rows);
        for (int32_t r = 1; r <= rows; ++r) table.SetCell(1, r, Variant(data->DimValue(1, 1, r)));
        AddDataScanColumns(table, *data, layout);

        if (data->CorrectionCount() >= 1 && layout.showBackground)
            ShowBackground(graph, table, *data, layout);

        const std::string name = data->ResultName(type, index);
        DataVectorPtr x = New<DataVector>(ProgIds::kDataVector);
        CurveSetPtr set = New<CurveSet>(ProgIds::kCurveSet);
        data->ResultData(type, index, 1, *x, *set);
        const int32_t scans = std::min(set->Count(), data->DimLength(2));
        for (int32_t k = 1; k <= scans; ++k) {
            DataVectorPtr values = set->Vector(k);
            if (!values) Raise(ErrorNumbers::kObjectNotSet, "A stored scan has no values");
            const std::string curveName =
                name + "(" + ModMain::Num().NumToText(data->DimValue(2, 1, k), "", true) + ")";
            graph.SetCurveData(graph.AddCurve(curveName), *x, *values);
            const int32_t points = std::min({x->Count(), values->Count(), table.RowCount()});
            for (int32_t r = 1; r <= points; ++r) table.SetCell(k + 1, r, Variant(values->Item(r)));
        }
    } catch (...) {
        graph.SetRedraw(true);
        throw;
    }
    graph.SetRedraw(true);
}

bool FindCurve(QVGraph& graph, const AcqData& data, const std::string& name, ResType type,
               int32_t index, CurveInfo& info, CurveInfo& curve, const FieldDescPtr& xDesc) {
    bool found = false;
    const int32_t selected = graph.SelectedCurveCount();
    for (int32_t k = 1; k <= selected && !found; ++k) {
        // The search ends at the first match, so a result with several selected scans is still
        // added once.
        const std::string curveName = graph.CurveName(graph.SelectedCurve(k));
        found = SameNameIgnoringCase(curveName, name) ||
                SameNameIgnoringCase(BaseCurveName(curveName), name);
    }
    if (!found) return false;

    const std::string key = ModMain::Num().IntToText(index, "");
    PropertyListPtr properties = New<PropertyList>(ProgIds::kPropertyList);
    data.ResultInfo(type, index, *properties);
    // The information and the curve go into their collections under the same key, the result's
    // index as text, so that one can be found from the other.
    info.Add(key, properties);

    ResultDefListPtr defs = MethodEntries::ResultDefList();
    if (!defs || defs->Count() < 1) Raise(ErrorNumbers::kObjectNotSet, "No result definition");
    CorrectionDataPtr record = New<CorrectionData>(ProgIds::kCorrectionData);
    record->SetID(name);
    record->SetXDesc(xDesc);
    record->SetYDesc(ModMain::Env().NewCurveDesc(defs->Item(1), nullptr));
    data.ResultProfile(type, index, 1, *record->XValues(), *record->YValues());
    curve.Add(key, record);
    return true;
}

}  // namespace zuno::scan3d::Scan3DResults
