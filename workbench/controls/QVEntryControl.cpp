#include "workbench/controls/QVEntryControl.h"

#include <cmath>

#include "host/ProgIds.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/controls/ControlText.h"
#include "workbench/controls/RangeText.h"

namespace zuno::workbench {

const ControlPropertyTable& QVEntryControl::Table() {
    using C = QVEntryControl;
    static const ControlPropertyTable table(
        &ControlBase::Table(),
        {
            PropertyOf<C>(
                "Value", [](const C& c) { return c.value_; },
                [](C& c, const Variant& v) { c.SetValue(v); }, {"text"}),
            FieldOf<C>("id", &C::paramId_, {"paramid"}),
            FieldOf<C>("range", &C::range_, {"rangetext"}),
            FieldOf<C>("interval", &C::interval_),
            FieldOf<C>("outformat", &C::outFormat_),
            PropertyOf<C>(
                "datatype", [](const C& c) { return c.dataType_; },
                [](C& c, const Variant& v) { c.SetDataType(v.AsLong()); }),
            PropertyOf<C>(
                "ctrltype", [](const C& c) { return c.ctrlType_; },
                [](C& c, const Variant& v) { c.SetCtrlType(v.AsLong()); }),
            FieldOf<C>("caption", &C::caption_),
            FieldOf<C>("unit", &C::unit_),
            PropertyOf<C>(
                "labelwidth", [](const C& c) { return c.labelWidth_; },
                [](C& c, const Variant& v) {
                    int32_t w = v.AsLong();
                    if (w < 0)
                        RaiseAbout(ErrorNumbers::kInvalidPropertyValue,
                                   "labelwidth " + std::to_string(w));
                    c.labelWidth_ = w;
                }),
            FieldOf<C>("CaptionBold", &C::captionBold_),
            FieldOf<C>("CaptionAlignment", &C::captionAlignment_),
            UnlistedPropertyOf<C>(
                "IsValid", [](const C& c) { return c.IsValid(); }, nullptr),
        },
        {"caption", "label", "bold", "align", "alignment", "checkstyle", "style", "unitwidth",
         "entrywidth", "decimals", "maxlength", "locked", "multiline"});
    return table;
}

QVEntryControl::QVEntryControl() : ControlBase(Table()) {}
QVEntryControl::~QVEntryControl() = default;

void* QVEntryControl::QueryInterface(const InterfaceId& iid) {
    if (iid == QVEntry::kIID) return static_cast<QVEntry*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

// The cast needs ValueType to number its kinds as EntryDataType does. SetDataType keeps dataType_
// within 1 to 5.
ValueType QVEntryControl::Type() const { return static_cast<ValueType>(dataType_); }

// The conversion runs before the assignment, so when it raises the old value is still there.
void QVEntryControl::SetValue(const Variant& value) { value_ = RangeText::Convert(value, Type()); }

void QVEntryControl::SetDataType(int32_t type) {
    if (type < EntryDataType::kBoolean || type > EntryDataType::kDate)
        RaiseAbout(ErrorNumbers::kInvalidPropertyValue, "datatype " + std::to_string(type));
    dataType_ = type;
    // A value that does not fit the new type stays as it was rather than being lost.
    Variant converted;
    if (TrapErrors([&] { converted = RangeText::Convert(value_, Type()); }) == 0)
        value_ = converted;
}

void QVEntryControl::SetCtrlType(int32_t type) {
    if (type != EntryCtrlType::kNumeric && type != EntryCtrlType::kCheckBox &&
        type != EntryCtrlType::kDropDown)
        RaiseAbout(ErrorNumbers::kInvalidPropertyValue, "ctrltype " + std::to_string(type));
    ctrlType_ = type;
}

FieldDescPtr QVEntryControl::FieldDescriptor() const {
    // A new descriptor is filled from the current fields on every call. The value, the interval
    // and the control type are not passed on.
    FieldDescPtr desc = New<FieldDesc>(ProgIds::kFieldDesc);
    desc->SetID(paramId_);
    desc->SetName(caption_);
    desc->SetUnit(unit_);
    desc->SetFormat(outFormat_);
    desc->SetRangeText(range_);
    desc->SetType(Type());
    return desc;
}

bool QVEntryControl::IsValid() const {
    const RangeText::Range range = RangeText::Parse(range_);
    // A value that cannot even be compared with the range (a date beyond the calendar) is not
    // valid; asking must not fail.
    bool accepted = false;
    if (TrapErrors([&] { accepted = RangeText::Accepts(range, value_, Type()); }) != 0)
        return false;
    // An empty value skips the type test that follows, so for it the answer of the range decides
    // alone.
    if (!accepted) return false;
    // A number entry needs a number, whatever its range says.
    if ((Type() == ValueType::Number || Type() == ValueType::Long) && !value_.IsEmpty() &&
        value_.Type() != ValueType::Number && value_.Type() != ValueType::Long)
        return false;
    // NaN and infinity have the type Number and so pass the test above; they are caught here.
    if (value_.Type() == ValueType::Number && !std::isfinite(value_.AsDouble())) return false;
    return true;
}

void QVEntryControl::SetOnListChanged(std::function<void()> handler) {
    onListChanged_ = std::move(handler);
}

void QVEntryControl::SetOnValueChanged(std::function<void()> handler) {
    onValueChanged_ = std::move(handler);
}

std::string QVEntryControl::DisplayText() const {
    // The type of the held value decides, not that of the entry: text left over in a number entry
    // is shown as it is, without the number format.
    if (value_.Type() == ValueType::Number || value_.Type() == ValueType::Long)
        return ControlText::FormatNumber(value_.AsDouble(), outFormat_);
    return value_.AsText();
}

bool QVEntryControl::UserEdit(const Variant& value) {
    if (!UserCanReach()) return false;
    // Raises when the value cannot be converted. No handler has run by then, and the old value is
    // kept.
    SetValue(value);
    const bool isList =
        ctrlType_ == EntryCtrlType::kDropDown || ctrlType_ == EntryCtrlType::kCheckBox;
    // A copy, so a handler that replaces the handlers does not pull the rug from under itself.
    auto handler = isList ? onListChanged_ : onValueChanged_;
    // Runs after the value is stored, so a handler that reads the entry sees the new one. It also
    // runs when the user enters the same value again.
    if (handler) handler();
    return true;
}

bool QVEntryControl::CallMethod(const std::string& key, const std::vector<Variant>& args,
                                Variant& out) {
    // GetProperty answers the same key, so scripts may ask for validity as a property or as a
    // method.
    if (key == "isvalid") {
        out = Variant(IsValid());
    } else if (key == "useredit") {
        RequireArgs(args, 1, "UserEdit");
        out = Variant(UserEdit(args[0]));
    } else {
        return ControlBase::CallMethod(key, args, out);
    }
    return true;
}

void QVEntryControl::OnReleaseExtender() {
    // The handlers may hold pointers back to this control or its owner; clearing them ends such a
    // cycle.
    onListChanged_ = nullptr;
    onValueChanged_ = nullptr;
}

}  // namespace zuno::workbench
