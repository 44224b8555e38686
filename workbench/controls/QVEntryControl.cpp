/*
 * Models a labelled entry field whose value is converted to the chosen data type as it is stored.
 * Program writes go through SetValue and stay silent, while UserEdit uses the same conversion and
 * then calls the handler that fits the kind of control. Validity is not enforced on storing:
 * IsValid works it out on request from the range text, the data type and the held value. The
 * by-name hooks lead to the same setters and fields.
 */
#include "workbench/controls/QVEntryControl.h"

#include <cmath>

#include "host/ProgIds.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/controls/ControlText.h"
#include "workbench/controls/RangeText.h"

namespace zuno::workbench {

QVEntryControl::QVEntryControl() = default;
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
    // A range test is enough because the type codes run without gaps from kBoolean to kDate.
    if (type < EntryDataType::kBoolean || type > EntryDataType::kDate)
        Raise(ErrorNumbers::kInvalidPropertyValue,
              "Invalid property value: datatype " + std::to_string(type));
    dataType_ = type;
    // A value that does not fit the new type stays as it was rather than being lost.
    Variant converted;
    // Type() already answers with the new type here, so dataType_ has to be set first. Example: a
    // text entry holding "abc" is switched to number; the conversion raises, the trap returns its
    // number instead of 0, and "abc" stays, which IsValid then refuses.
    if (TrapErrors([&] { converted = RangeText::Convert(value_, Type()); }) == 0)
        value_ = converted;
}

void QVEntryControl::SetCtrlType(int32_t type) {
    // The allowed codes are 1, 3 and 5, so they are compared one by one; a range test would let 2
    // and 4 through.
    if (type != EntryCtrlType::kNumeric && type != EntryCtrlType::kCheckBox &&
        type != EntryCtrlType::kDropDown)
        Raise(ErrorNumbers::kInvalidPropertyValue,
              "Invalid property value: ctrltype " + std::to_string(type));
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

bool QVEntryControl::GetProperty(const std::string& key, const std::vector<Variant>& args,
                                 Variant& out) const {
    // "text" gives the held value, not the formatted DisplayText.
    if (key == "value" || key == "text")
        out = value_;
    else if (key == "id" || key == "paramid")
        out = Variant(paramId_);
    else if (key == "range" || key == "rangetext")
        out = Variant(range_);
    else if (key == "interval")
        out = Variant(interval_);
    else if (key == "outformat")
        out = Variant(outFormat_);
    else if (key == "datatype")
        out = Variant(dataType_);
    else if (key == "ctrltype")
        out = Variant(ctrlType_);
    else if (key == "caption")
        out = Variant(caption_);
    else if (key == "unit")
        out = Variant(unit_);
    else if (key == "labelwidth")
        out = Variant(labelWidth_);
    else if (key == "captionbold")
        out = Variant(captionBold_);
    else if (key == "captionalignment")
        out = Variant(captionAlignment_);
    else if (key == "isvalid")
        out = Variant(IsValid());
    else
        return ControlBase::GetProperty(key, args, out);
    return true;
}

bool QVEntryControl::PutProperty(const std::string& key, const std::vector<Variant>& args,
                                 const Variant& value) {
    // Goes through SetValue, so a value written by name is converted as well and no handler is
    // called.
    if (key == "value" || key == "text")
        SetValue(value);
    else if (key == "id" || key == "paramid")
        paramId_ = value.AsText();
    else if (key == "range" || key == "rangetext")
        range_ = value.AsText();
    else if (key == "interval")
        interval_ = value.AsText();
    else if (key == "outformat")
        outFormat_ = value.AsText();
    else if (key == "datatype")
        SetDataType(value.AsLong());
    else if (key == "ctrltype")
        SetCtrlType(value.AsLong());
    else if (key == "caption")
        caption_ = value.AsText();
    else if (key == "unit")
        unit_ = value.AsText();
    else if (key == "labelwidth") {
        // Tested in a local first, so a refused width leaves labelWidth_ unchanged.
        int32_t w = value.AsLong();
        if (w < 0)
            Raise(ErrorNumbers::kInvalidPropertyValue,
                  "Invalid property value: labelwidth " + std::to_string(w));
        labelWidth_ = w;
    } else if (key == "captionbold")
        captionBold_ = value.AsBool();
    else if (key == "captionalignment")
        captionAlignment_ = value.AsLong();
    else
        return ControlBase::PutProperty(key, args, value);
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

bool QVEntryControl::IsDesignFamily(const std::string& key) const {
    return HasPrefix(key,
                     {"caption", "label", "bold", "align", "alignment", "checkstyle", "style",
                      "unitwidth", "entrywidth", "decimals", "maxlength", "locked", "multiline"}) ||
           ControlBase::IsDesignFamily(key);
}

std::vector<std::string> QVEntryControl::PropertyNames() const {
    std::vector<std::string> names = ControlBase::PropertyNames();
    // One name per setting: the second names "text", "paramid" and "rangetext" are left out, as is
    // the computed "isvalid".
    names.insert(names.end(),
                 {"Value", "id", "range", "interval", "outformat", "datatype", "ctrltype",
                  "caption", "unit", "labelwidth", "CaptionBold", "CaptionAlignment"});
    return names;
}

void QVEntryControl::OnReleaseExtender() {
    // The handlers may hold pointers back to this control or its owner; clearing them ends such a
    // cycle.
    onListChanged_ = nullptr;
    onValueChanged_ = nullptr;
}

}  // namespace zuno::workbench
