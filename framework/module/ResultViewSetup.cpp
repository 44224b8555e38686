/*
 * Prepares the result views of the two modules before there is data to show: it builds the field
 * descriptors, empties the table down to one column and gives the graph axes their starting
 * captions and ranges. Descriptors come from NewValueField, which takes the caption from the
 * message catalogue through ModMain, so the catalogue and environment must be reachable when these
 * functions run. The lists are new on each call and belong to the caller.
 */
#include "framework/module/ResultViewSetup.h"

#include "framework/base/ModMain.h"
#include "host/DXConst.h"
#include "host/ProgIds.h"

namespace zuno::ResultViewSetup {
namespace {

std::string Text(const std::string& key) { return ModMain::Catalog().Lookup(key, ""); }

}  // namespace

// captionKey is a catalogue key, not the text shown; it is looked up once, when the descriptor is
// built.
FieldDescPtr NewValueField(const std::string& id, const std::string& captionKey,
                           const std::string& unit, const std::string& format) {
    return ModMain::Env().NewField(id, ValueType::Number, Text(captionKey), unit, 1, format, "", "",
                                   -1, 0, 0);
}

FieldListPtr Scan3DOrdinateFields() {
    auto list = New<FieldList>(ProgIds::kFieldList);
    list->Add(NewValueField(DXConst::kDescT, "T", "%", "0.00"));
    list->Add(NewValueField(DXConst::kDescA, "Abs", "#", "0.0000"));
    return list;
}

FieldListPtr TempScanOrdinateFields() {
    auto list = New<FieldList>(ProgIds::kFieldList);
    list->Add(NewValueField(DXConst::kDescT, "T", "%", "0.00"));
    list->Add(NewValueField(DXConst::kDescA, "A", "#", "0.00000"));
    // Items are numbered from 1, so the loop runs up to and including Count: here 1 and 2.
    for (int32_t i = 1; i <= list->Count(); ++i) list->Item(i)->SetFlag(1);
    return list;
}

FieldListPtr ScanParamFields() {
    auto list = New<FieldList>(ProgIds::kFieldList);
    list->Add(NewValueField(DXConst::kDescTime, "Time", "s", "0.0"));
    list->Add(NewValueField(DXConst::kDescTemp, "Temp.", "°C", "0.0"));
    return list;
}

// The table is emptied before the wavelength column is added, because setting the column count to
// 0 afterwards would drop it again.
void SetUpScan3DViews(QVSpread& table, QVGraph& graph) {
    table.Clear();
    table.SetColCount(0);
    table.SetRowCount(0);
    table.AddColumn(NewValueField(DXConst::kDescWl, "Wl", "nm", "0.0"), 1300);

    graph.SetAxisCaption(1, "Wl");
    graph.SetAxisUnit(1, "nm");
    graph.SetAxisMin(1, 400);
    graph.SetAxisMax(1, 700);
    graph.SetAxisCaption(2, Text("T"));
    graph.SetAxisUnit(2, "%");
    graph.SetAxisMin(2, 0);
    graph.SetAxisMax(2, 100);
    graph.SetAxisFormat(2, "0.00");
}

// Unlike the 3D set-up, this also clears the graph's curves and adds its single column as a key
// column.
void SetUpTempScanViews(QVSpread& table, QVGraph& graph) {
    table.Clear();
    table.SetRowCount(0);
    table.SetColCount(0);
    table.AddKeyColumn(NewValueField(DXConst::kDescTemp, "Temp.", "°C", "0.0"), 1400);

    graph.SetAxisCaption(1, "Temp");
    graph.SetAxisUnit(1, "°C");
    graph.SetAxisMin(1, 25);
    graph.SetAxisMax(1, 50);
    graph.SetAxisCaption(2, "Intensity");
    graph.SetAxisUnit(2, "#");
    graph.SetAxisMin(2, 0);
    graph.SetAxisMax(2, 100);
    graph.ClearCurves();
}

// The keys are asked from the host application on each call, so the field table is a local and not
// a constant. Fields are appended in table order.
void TempScanInstrumentFields(PropertyList& list) {
    HostApp& app = ModMain::App();
    NumUtil& num = ModMain::Num();
    const struct {
        std::string key;
        const char* captionKey;
        ValueType type;
    } fields[] = {{app.InstTypeKey(), "Type", ValueType::Text},
                  {app.InstNameKey(), "Name", ValueType::Text},
                  {app.InstIDKey(), "ID", ValueType::Text},
                  {app.LastValidatedKey(), "Last validated", ValueType::Date}};
    for (const auto& f : fields) {
        auto desc =
            ModMain::Env().NewField(f.key, f.type, Text(f.captionKey), "", 1, "", "", "", -1, 0, 0);
        // Each field starts with the missing value of its own type, so the date field gets a
        // date's missing value and not a text's.
        list.AddField(desc, num.MissingValue(f.type));
    }
}

}  // namespace zuno::ResultViewSetup
