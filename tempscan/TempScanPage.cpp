#include "tempscan/TempScanPage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "framework/base/Ordinates.h"
#include "framework/base/PanelSettings.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVConst.h"
#include "host/DXConst.h"
#include "platform/Error.h"

namespace zuno::tempscan {
namespace {

// Set points go to the instrument with one decimal, as the run sends them.
constexpr const char* kSetpointPattern = "0.0";

// The value as the instrument receives it through pattern.
std::string SentText(double value, const std::string& pattern) {
    return ModMain::Num().NumToText(value, pattern, false);
}

}  // namespace

TempScanPage::TempScanPage(TempScanEntries entries, QVGraph& graph, UCZUNO& panel,
                           FieldListPtr ordinateFields, TempScanResults& results)
    : entries_(std::move(entries)),
      graph_(graph),
      panel_(panel),
      ordinateFields_(std::move(ordinateFields)),
      results_(results) {}

void TempScanPage::SetStartValues() {
    entries_.tempStart->SetValue(25.0);
    entries_.tempEnd->SetValue(50.0);
    entries_.tempStep->SetValue(1.0);
    entries_.park->SetValue(25.0);
    entries_.equilTime->SetValue(60.0);
    entries_.tempUp->SetValue(true);
    entries_.tempDown->SetValue(false);
}

void TempScanPage::RegisterEntries() {
    // The form leaves the entries empty; an empty Step would make the first programme (and so
    // the first ClearMethod) fail, so the page starts with the values of a new method.
    entries_.intTime->SetValue(1.0);
    SetStartValues();

    TextCatalog& catalog = ModMain::Catalog();
    const struct {
        const QVEntryPtr& entry;
        const char* key;
        const char* descriptionKey;
    } registered[] = {
        {entries_.intTime, UVConst::kIntTime, "Int.Time"},
        {entries_.tempStart, UVConst::kTempStart, "Temp.Start"},
        {entries_.tempEnd, UVConst::kTempEnd, "Temp.End"},
        {entries_.tempStep, UVConst::kTempStep, "Temp.Step"},
        {entries_.park, UVConst::kTempPark, "Temp.Park"},
        {entries_.equilTime, UVConst::kTempEquil, "Temp.Equil."},
        {entries_.tempUp, UVConst::kTempUp, "Temp Up"},
        {entries_.tempDown, UVConst::kTempDown, "Temp Down"},
    };
    for (const auto& r : registered) {
        RunSteps::Check(
            MethodEntries::RegisterEntry(r.entry, r.key, catalog.Lookup(r.descriptionKey, ""), 1));
    }

    // List and check entries report a user's edit as a list change, typed entries as a value
    // change.
    entries_.ordinate->SetOnListChanged([this] { OnOrdinateChanged(); });
    entries_.intTime->SetOnValueChanged([this] { OnIntTimeChanged(); });
    // Slit and wavelength are the instrument's: an edit goes to the panel, and through its
    // settings into the method, as on the panel itself.
    entries_.slit->SetOnListChanged([this] { ForwardChecked(DXConst::kSlit, *entries_.slit); });
    entries_.wl->SetOnValueChanged([this] { ForwardChecked(DXConst::kWl, *entries_.wl); });
    entries_.tempStart->SetOnValueChanged([this] { OnStartOrEndChanged(true); });
    entries_.tempEnd->SetOnValueChanged([this] { OnStartOrEndChanged(false); });
    entries_.tempStep->SetOnValueChanged([this] { RegridResults(); });
    entries_.tempUp->SetOnListChanged(
        [this] { OnDirectionChanged(*entries_.tempUp, *entries_.tempDown); });
    entries_.tempDown->SetOnListChanged(
        [this] { OnDirectionChanged(*entries_.tempDown, *entries_.tempUp); });
    panel_.SetOnSettingsChanged([this] { OnSettingsChanged(); });
}

void TempScanPage::ApplyConfigLimits(const FieldList& setupDesc) {
    const std::pair<const char*, QVEntry*> limited[] = {{DXConst::kIntTime, entries_.intTime.get()},
                                                        {DXConst::kSlit, entries_.slit.get()},
                                                        {DXConst::kWl, entries_.wl.get()}};
    for (const auto& [key, entry] : limited) {
        const int32_t k = setupDesc.IndexOf(key);
        if (k >= 1) entry->SetRangeText(setupDesc.Item(k)->RangeText());
    }
}

void TempScanPage::ResetDefaults() {
    entries_.intTime->SetValue(1.0);
    entries_.ordinate->SetValue(ModMain::Text().ListItem(1, entries_.ordinate->RangeText()));
    SelectOrdinate(1);
    SetStartValues();
    // The panel was reset without telling: the entries that mirror it show what a run will use.
    OnSettingsChanged();
}

void TempScanPage::SelectOrdinate(int32_t index) {
    if (index == ordinateIndex_) return;
    ordinateIndex_ = index;
    MethodEntries::ClearResultDefs();
    ordinateFieldIndex_ = ordinateFields_->IndexOf(Ordinates::DescriptorId(index));
    MethodEntries::AddResultDef(ShownOrdinateField()->ValueTypeObject(), Variant(""), 1);
    results_.FillTempColumn(Programme());
}

FieldDescPtr TempScanPage::ShownOrdinateField() const {
    return ordinateFields_->Item(ordinateFieldIndex_);
}

void TempScanPage::CheckSendable(const FieldList& setupDesc) const {
    // What goes out as set points: the programme's points and the park temperature. End only
    // bounds the programme, so End 50.25 with Start 25 and Step 1 sends 25 ... 50 unchanged.
    for (const QVEntry* entry : {entries_.tempStart.get(), entries_.park.get()}) {
        const double value = entry->Value().AsDouble();
        if (!RunSteps::PatternCarries(value, kSetpointPattern))
            Refuse(*entry, value, kSetpointPattern);
    }
    // With Start sendable, a point that is not can only come from Step.
    const TempProgramme programme = Programme();
    const int32_t count = programme.Count();
    for (int32_t i = 1; i <= count; ++i) {
        if (!RunSteps::PatternCarries(programme.Point(i, count), kSetpointPattern)) {
            Refuse(*entries_.tempStep, entries_.tempStep->Value().AsDouble(), kSetpointPattern);
        }
    }
    // The wavelength reaches the method through the panel's settings and the instrument in the
    // pattern of its setup description.
    const PropertyListPtr settings = panel_.Settings();
    if (!settings || settings->IndexOf(DXConst::kWl) < 1) return;
    const Variant wl = settings->Value(DXConst::kWl);
    if (wl.Type() != ValueType::Number && wl.Type() != ValueType::Long) return;
    const int32_t k = setupDesc.IndexOf(DXConst::kWl);
    const std::string pattern = k >= 1 ? setupDesc.Item(k)->Format() : kSetpointPattern;
    if (!pattern.empty() && !RunSteps::PatternCarries(wl.AsDouble(), pattern))
        Refuse(*entries_.wl, wl.AsDouble(), pattern);
}

void TempScanPage::Refuse(const QVEntry& entry, double value, const std::string& pattern) const {
    NumUtil& num = ModMain::Num();
    const FieldDescPtr desc = entry.FieldDescriptor();
    std::string text = desc->Name() + " " + num.NumToText(value, "", true);
    if (!desc->Unit().empty()) text += " " + desc->Unit();
    text += " " + ModMain::Catalog().Lookup("cannot be sent to the instrument, which takes", "") +
            " " + SentText(value, pattern);
    RunSteps::Quietly([&] { ModMain::Env().ShowError(text); });
    Raise(ModMain::Messages().MessageCode(MethodEntries::InvalidEntry()), text);
}

TempProgramme TempScanPage::Programme() const {
    return TempProgramme::FromEntries(*entries_.tempStart, *entries_.tempEnd, *entries_.tempStep,
                                      *entries_.tempUp);
}

void TempScanPage::RegridResults() {
    (void)TrapErrors([&] { results_.Regrid(Programme()); });
}

void TempScanPage::OnOrdinateChanged() {
    RunSteps::Quietly([&] {
        TextUtil& text = ModMain::Text();
        const int32_t index =
            text.ListIndex(entries_.ordinate->Value().AsText(), entries_.ordinate->RangeText());
        if (index < 1) return;
        // The panel hears of the new ordinate even when the table cannot be reset (a programme
        // without points), so page and instrument never disagree.
        RunSteps::Quietly([&] { SelectOrdinate(index); });
        panel_.SetSetting(DXConst::kOrdinate, Variant(Ordinates::PanelWord(index)));
    });
}

void TempScanPage::OnIntTimeChanged() { ForwardToPanel(DXConst::kIntTime, *entries_.intTime); }

void TempScanPage::ForwardToPanel(const char* key, const QVEntry& entry) {
    RunSteps::Quietly([&] { panel_.SetSetting(key, entry.Value()); });
}

void TempScanPage::ForwardChecked(const char* key, QVEntry& entry) {
    RunSteps::Quietly([&] { (void)PanelSettings::ForwardChecked(panel_, key, entry); });
}

void TempScanPage::OnStartOrEndChanged(bool start) {
    const int32_t number = TrapErrors([&] {
        RegridResults();
        if (start)
            graph_.SetAxisMin(1, entries_.tempStart->Value().AsDouble());
        else
            graph_.SetAxisMax(1, entries_.tempEnd->Value().AsDouble());
    });
    if (number != 0)
        RunSteps::Quietly(
            [&] { ModMain::Env().ShowError(ModMain::Messages().MessageText(number)); });
}

void TempScanPage::OnDirectionChanged(QVEntry& changed, QVEntry& other) {
    // The two boxes act as one choice: checking one clears the other, and neither can be
    // cleared on its own.
    RunSteps::Quietly([&] {
        if (changed.Value().AsBool())
            other.SetValue(false);
        else
            changed.SetValue(true);
    });
    RegridResults();
}

void TempScanPage::OnSettingsChanged() {
    RunSteps::Quietly([&] {
        PropertyListPtr settings = panel_.Settings();
        const std::pair<const char*, QVEntry*> mirrored[] = {
            {DXConst::kIntTime, entries_.intTime.get()},
            {DXConst::kSlit, entries_.slit.get()},
            {DXConst::kWl, entries_.wl.get()}};
        // A setting the panel does not have leaves its entry as it is.
        for (const auto& mirror : mirrored) {
            const char* key = mirror.first;
            QVEntry* entry = mirror.second;
            if (settings->IndexOf(key) >= 1)
                RunSteps::Quietly([&] { entry->SetValue(settings->Value(key)); });
        }
        if (settings->IndexOf(DXConst::kOrdinate) < 1) return;
        // The panel speaks "T"/"A"; a value already in the entry's own words is taken as it is.
        const std::string range = entries_.ordinate->RangeText();
        const int32_t position =
            Ordinates::Position(settings->Value(DXConst::kOrdinate).AsText(), range);
        if (position < 1) return;
        entries_.ordinate->SetValue(Ordinates::EntryWord(position, range));
        SelectOrdinate(ModMain::Text().ListIndex(entries_.ordinate->Value().AsText(), range));
    });
}

}  // namespace zuno::tempscan
