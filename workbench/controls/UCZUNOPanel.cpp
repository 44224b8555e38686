/*
 * Holds an instrument's settings in memory and logs the operations called on it. Reads and writes
 * reach the list through Current, which builds it from the defaults when there is none, so
 * ResetSettings and SetSetupDesc start afresh by dropping settings_. Find turns a name into a
 * position in that list. SetSetupDesc and UserChangeSetting test values against the ranges, while
 * LoadSettings and SetSetting only convert them. LoadSettings and UserChangeSetting finish by
 * calling the settings-changed handler.
 */
#include "workbench/controls/UCZUNOPanel.h"

#include "host/ProgIds.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "workbench/controls/ControlText.h"
#include "workbench/controls/RangeText.h"

namespace zuno::workbench {
namespace {

FieldDescPtr MakeDesc(const std::string& key, ValueType type) {
    FieldDescPtr desc = New<FieldDesc>(ProgIds::kFieldDesc);
    desc->SetID(key);
    desc->SetName(key);
    desc->SetType(type);
    return desc;
}

// The defaults, the current list and the lists handed out by Settings each get descriptor objects
// of their own, so a change to one does not show up in another.
FieldDescPtr CopyDesc(const FieldDesc& desc) {
    FieldDescPtr copy = New<FieldDesc>(ProgIds::kFieldDesc);
    copy->CopyFrom(desc);
    return copy;
}

// value as type when it converts and the range allows it.
bool Fits(const Variant& value, const FieldDesc& desc, Variant& converted) {
    // Convert returns an empty value unchanged and Accepts allows anything when there is no range,
    // so without this test an empty value would count as fitting.
    if (value.IsEmpty()) return false;
    if (TrapErrors([&] { converted = RangeText::Convert(value, desc.Type()); }) != 0) return false;
    // When the range refuses the value, converted already holds it, so a caller may use converted
    // only after true.
    return RangeText::Accepts(RangeText::Parse(desc.RangeText()), converted, desc.Type());
}

std::string LogValue(const Variant& v) { return v.AsText(); }

}  // namespace

const ControlPropertyTable& UCZUNOPanel::Table() {
    using C = UCZUNOPanel;
    using Indexes = std::vector<Variant>;
    // Built on the first call and shared by all panels, which is why the accessors take the panel
    // as an argument. Writes go through SetPanelMode and SetSetting, so they are logged like
    // direct calls, and writing "Setting" with an unknown name adds that setting.
    static const ControlPropertyTable table(
        &ControlBase::Table(),
        {
            PropertyOf<C>(
                "PanelMode", [](const C& c) { return c.panelMode_; },
                [](C& c, const Variant& v) { c.SetPanelMode(v.AsLong()); }),
            UnlistedPropertyOf<C>(
                "Setting",
                [](const C& c, const Indexes& indexes) {
                    RequireArgs(indexes, 1, "Setting");
                    return c.Setting(indexes[0].AsText());
                },
                [](C& c, const Indexes& indexes, const Variant& v) {
                    RequireArgs(indexes, 1, "Setting");
                    c.SetSetting(indexes[0].AsText(), v);
                }),
        },
        {"style", "layout", "showcaption", "caption", "instrument"});
    return table;
}

UCZUNOPanel::UCZUNOPanel() : ControlBase(Table()) {}
UCZUNOPanel::~UCZUNOPanel() = default;

void* UCZUNOPanel::QueryInterface(const InterfaceId& iid) {
    // The cast matters because the class has two bases: the UCZUNO part lies at another address
    // than the panel, and a void pointer carries no type by which the caller could correct it.
    if (iid == UCZUNO::kIID) return static_cast<UCZUNO*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

UCZUNOPanel::Defaults UCZUNOPanel::BuiltInDefaults() {
    return {{MakeDesc("Ordinate", ValueType::Text), Variant("T")},
            {MakeDesc("Slit", ValueType::Number), Variant(2.0)},
            {MakeDesc("Wl", ValueType::Number), Variant(500.0)},
            {MakeDesc("IntTime", ValueType::Number), Variant(1.0)}};
}

// Const because readers such as Setting and Find may be the first to need the list; settings_ is
// mutable for that reason.
PropertyList& UCZUNOPanel::Current() const {
    if (!settings_) {
        PropertyListPtr list = New<PropertyList>(ProgIds::kPropertyList);
        // Empty defaults stand for the built-in ones, so a setup description that is null or has
        // no items brings the four built-in settings back.
        const Defaults defaults = defaults_.empty() ? BuiltInDefaults() : defaults_;
        for (const auto& [desc, value] : defaults) list->AddField(CopyDesc(*desc), value);
        // Assigned after the last field is in, so an error while filling leaves no half-built list
        // behind and the next call starts over.
        settings_ = list;
    }
    return *settings_;
}

// Compares IDs, not display names, and the first match wins. With the built-in settings "slit"
// gives 2.
int32_t UCZUNOPanel::Find(const std::string& name) const {
    PropertyList& list = Current();
    for (int32_t i = 1; i <= list.Count(); ++i) {
        FieldDescPtr d = list.Desc(i);
        if (d && EqualsNoCase(d->ID(), name)) return i;
    }
    return 0;
}

void UCZUNOPanel::RaiseSettingsChanged() {
    auto handler = onSettingsChanged_;  // a handler may replace the handlers
    if (handler) handler();
}

// Goes back to the defaults of the last setup description, or to the built-in ones without it. The
// handler is not called.
void UCZUNOPanel::ResetSettings() {
    Log("ResetSettings");
    settings_.reset();
    Current();
}

// The handler runs once, after the last item, even when no key matched. Ranges are not tested
// here.
void UCZUNOPanel::LoadSettings(const PropertyList& settings) {
    Log("LoadSettings(" + std::to_string(settings.Count()) + ")");
    PropertyList& list = Current();
    for (int32_t i = 1; i <= settings.Count(); ++i) {
        FieldDescPtr d = settings.Desc(i);
        if (!d) continue;
        const Variant value = settings.ItemValue(i);
        // A method's setup holds every method parameter; the panel keeps only the instrument's
        // settings, or merging the panel back into the method would undo the page's edits.
        const int32_t at = Find(d->ID());
        if (at == 0) continue;
        // A value of another type is taken over as it came rather than dropped.
        Variant converted = value;
        TrapErrors([&] { converted = RangeText::Convert(value, list.Desc(at)->Type()); });
        list.SetItemValue(at, converted);
    }
    RaiseSettingsChanged();
}

// Neither tests the range nor calls the handler. The log entry is written before the conversion,
// so a call that raises is logged too.
void UCZUNOPanel::SetSetting(const std::string& name, const Variant& value) {
    Log("SetSetting(" + name + "=" + LogValue(value) + ")");
    PropertyList& list = Current();
    const int32_t at = Find(name);
    if (at == 0) {
        // The first value fixes the type of the new setting, and later values are converted to it.
        list.AddField(MakeDesc(name, value.Type()), value);
        return;
    }
    list.SetItemValue(at, RangeText::Convert(value, list.Desc(at)->Type()));
}

PropertyListPtr UCZUNOPanel::Settings() const {
    PropertyList& list = Current();
    PropertyListPtr copy = New<PropertyList>(ProgIds::kPropertyList);
    for (int32_t i = 1; i <= list.Count(); ++i)
        copy->AddField(CopyDesc(*list.Desc(i)), list.ItemValue(i));
    return copy;
}

Variant UCZUNOPanel::Setting(const std::string& name) const {
    const int32_t at = Find(name);
    return at == 0 ? Variant() : Current().ItemValue(at);
}

void UCZUNOPanel::SetInstInfo(const InstInfoPtr& info) {
    Log("SetInstInfo");
    instInfo_ = info;
}

void UCZUNOPanel::RefreshPanel() { Log("RefreshPanel"); }

// Works in two steps: it first finds a default for each described item, then rebuilds the list
// from these and carries over the old values that still fit. Settings the description does not
// name are dropped.
void UCZUNOPanel::SetSetupDesc(const FieldListPtr& desc) {
    Log("SetSetupDesc(" + std::to_string(desc ? desc->Count() : 0) + ")");
    setupDesc_ = desc;
    Defaults defaults;
    if (desc) {
        const Defaults builtIn = BuiltInDefaults();
        for (int32_t i = 1; i <= desc->Count(); ++i) {
            FieldDescPtr item = desc->Item(i);
            if (!item) continue;
            FieldDescPtr copy = CopyDesc(*item);
            Variant value;
            bool found = false;
            for (const auto& [d, v] : builtIn) {
                // The built-in Wl of 500 is kept for a range "[200;900]"; for "[600;900]" it does
                // not fit, and the setting starts at 600, the lower end.
                if (EqualsNoCase(d->ID(), copy->ID()) && Fits(v, *copy, value)) {
                    found = true;
                    break;
                }
            }
            if (!found)
                value = RangeText::FirstValue(RangeText::Parse(copy->RangeText()), copy->Type());
            defaults.emplace_back(copy, value);
        }
    }
    // Keep what is set now where the new description still allows it.
    PropertyListPtr old = settings_;
    // The new defaults must be in place before Current builds the list from them, and old holds
    // the previous list beyond the reset.
    defaults_ = defaults;
    settings_.reset();
    PropertyList& list = Current();
    if (!old) return;
    for (int32_t i = 1; i <= list.Count(); ++i) {
        FieldDescPtr d = list.Desc(i);
        for (int32_t k = 1; k <= old->Count(); ++k) {
            Variant converted;
            // With a range of "[200;600]" an old Wl of 650 does not fit, so the new default of 500
            // stays.
            if (EqualsNoCase(old->Desc(k)->ID(), d->ID()) &&
                Fits(old->ItemValue(k), *d, converted)) {
                list.SetItemValue(i, converted);
                break;
            }
        }
    }
}

void UCZUNOPanel::SetPanelMode(int32_t mode) {
    Log("SetPanelMode(" + std::to_string(mode) + ")");
    panelMode_ = mode;
}

void UCZUNOPanel::LocalizePanel() { Log("LocalizePanel"); }

void UCZUNOPanel::SetOnSettingsChanged(std::function<void()> handler) {
    onSettingsChanged_ = std::move(handler);
}

// Compares only the beginning of each entry: "SetSetting" counts "SetSetting(Wl=500)", and "Set"
// counts entries of all operations that start so.
int32_t UCZUNOPanel::CallCount(const std::string& operation) const {
    int32_t n = 0;
    for (const std::string& entry : callLog_)
        if (entry.compare(0, operation.size(), operation) == 0) ++n;
    return n;
}

// The reach test comes first, so a hidden or disabled panel returns false even for an unknown
// name. Conversion and range test come before the store, so an error leaves the old value and the
// handler is not called. With a range of "[200;900]" the text "600" is stored as the number 600,
// and "950" raises.
bool UCZUNOPanel::UserChangeSetting(const std::string& name, const Variant& value) {
    if (!UserCanReach()) return false;
    const int32_t at = Find(name);
    if (at == 0)
        Raise(ErrorNumbers::kInvalidProcedureCall, "The panel has no setting '" + name + "'");
    PropertyList& list = Current();
    FieldDescPtr desc = list.Desc(at);
    const Variant converted = RangeText::Convert(value, desc->Type());
    if (!RangeText::Accepts(RangeText::Parse(desc->RangeText()), converted, desc->Type()))
        RaiseAbout(ErrorNumbers::kInvalidPropertyValue,
                   name + " " + converted.AsText() + " is not in " + desc->RangeText());
    list.SetItemValue(at, converted);
    RaiseSettingsChanged();
    return true;
}

bool UCZUNOPanel::CallMethod(const std::string& key, const std::vector<Variant>& args,
                             Variant& out) {
    // Keys are compared in lower case only, so they have to arrive that way. True means the call
    // was handled; out is written only by the method that has a result.
    if (key == "resetsettings")
        ResetSettings();
    else if (key == "refreshpanel")
        RefreshPanel();
    else if (key == "localizepanel")
        LocalizePanel();
    else if (key == "setpanelmode") {
        RequireArgs(args, 1, "SetPanelMode");
        SetPanelMode(args[0].AsLong());
    } else if (key == "setsetting") {
        RequireArgs(args, 2, "SetSetting");
        SetSetting(args[0].AsText(), args[1]);
    } else if (key == "userchangesetting") {
        RequireArgs(args, 2, "UserChangeSetting");
        out = Variant(UserChangeSetting(args[0].AsText(), args[1]));
    } else
        return ControlBase::CallMethod(key, args, out);
    return true;
}

void UCZUNOPanel::OnReleaseExtender() {
    // Lets go of what was handed in from outside. The settings and the call log stay readable, and
    // later changes call no handler.
    instInfo_.reset();
    setupDesc_.reset();
    onSettingsChanged_ = nullptr;
}

}  // namespace zuno::workbench
