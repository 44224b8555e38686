/*
 * Checks values against the types and ranges of entries and method parameters and words the result
 * for the user. Misfit is the core for a value with a known type: RefusedValue and InvalidParams
 * put a name in front of its reason. InvalidEntries instead relies on the entry's own IsValid and
 * adds just the wording. An empty string or an empty list means that nothing is wrong. GridRows
 * does no checking; it lists a grid's contents with the same value format.
 */
#include "workbench/refhost/EntryCheck.h"

#include <cmath>

#include "platform/Error.h"
#include "workbench/controls/RangeText.h"
#include "workbench/services/ShownValue.h"

namespace zuno::workbench::EntryCheck {
namespace {

// Numbers stand bare and other values in quotes, so the text "5" can be told from the number 5 in
// a message. The empty value is tested first because it would otherwise show as blank.
std::string Shown(const Variant& value) {
    if (value.IsEmpty()) return "(empty)";
    if (value.Type() == ValueType::Number || value.Type() == ValueType::Long) return value.AsText();
    return "\"" + value.AsText() + "\"";
}

bool IsNumberType(ValueType type) { return type == ValueType::Number || type == ValueType::Long; }

// A field without a name is labelled with its ID, so a column in a grid row does not lose its
// label.
std::string AxisLabel(const FieldDesc& desc) {
    const std::string name = desc.Name().empty() ? desc.ID() : desc.Name();
    return ShownValue::Captioned(name, desc.Unit());
}

// Why value does not fit a field of this type and range, or "".
std::string Misfit(const Variant& value, ValueType type, const std::string& rangeText) {
    // The order matters: the value is converted first, and the later tests look at the converted
    // value, since a typed text such as "12" becomes a number only then.
    Variant converted;
    // TrapErrors turns an error raised by the conversion into a nonzero number, so a value that
    // cannot be converted becomes a reason and not an exception for the caller.
    if (TrapErrors([&] { converted = RangeText::Convert(value, type); }) != 0)
        return Shown(value) + " is no " + (IsNumberType(type) ? "number" : "value of its kind");
    // Tested before the range, so that infinity and NaN are refused even where the field has no
    // range at all.
    if (converted.Type() == ValueType::Number && !std::isfinite(converted.AsDouble()))
        return Shown(value) + " is no finite number";
    // An empty value passes this test; whether it may stand is left to the range check below.
    if (IsNumberType(type) && !converted.IsEmpty() && converted.Type() != ValueType::Number &&
        converted.Type() != ValueType::Long)
        return Shown(value) + " is no number";
    bool accepted = false;
    const RangeText::Range range = RangeText::Parse(rangeText);
    // An error raised while comparing counts the same as a refusal.
    if (TrapErrors([&] { accepted = RangeText::Accepts(range, converted, type); }) != 0 ||
        !accepted) {
        const std::string allowed = Allowed(rangeText);
        return Shown(value) + " is not allowed" + (allowed.empty() ? "" : " (" + allowed + ")");
    }
    return {};
}

}  // namespace

// The text follows the kind of the parsed range: an interval from 190 to 1100 gives "allowed from
// 190 to 1100", and a list of sec and min gives "allowed: one of sec, min". No range gives an
// empty string, which callers test before they add brackets.
std::string Allowed(const std::string& rangeText) {
    const RangeText::Range range = RangeText::Parse(rangeText);
    switch (range.kind) {
        case RangeText::Kind::Any:
            return {};
        case RangeText::Kind::Interval:
            return "allowed from " + Variant(range.low).AsText() + " to " +
                   Variant(range.high).AsText();
        case RangeText::Kind::List: {
            std::string items;
            for (const std::string& item : range.items) items += (items.empty() ? "" : ", ") + item;
            return "allowed: one of " + items;
        }
        case RangeText::Kind::Malformed:
            break;
    }
    // Reached by a malformed range, which is quoted as it stands so that the user can see that the
    // range and not the value is at issue.
    return "its range \"" + rangeText + "\" allows nothing";
}

std::string EntryName(const QVEntryControl& entry) {
    std::string name = entry.Name();
    if (!entry.Caption().empty()) name += " (" + entry.Caption() + ")";
    return name;
}

std::string RefusedValue(const QVEntryControl& entry, const Variant& value) {
    const std::string why =
        Misfit(value, static_cast<ValueType>(entry.DataType()), entry.RangeText());
    return why.empty() ? why : EntryName(entry) + ": " + why;
}

std::vector<std::string> InvalidEntries(const UserControl& page) {
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= page.ControlCount(); ++i) {
        // Controls on the page that are not entries yield null here and are passed over.
        auto entry = Query<QVEntryControl>(page.ControlAt(i));
        if (!entry || entry->IsValid()) continue;
        std::string line = EntryName(*entry) + ": " + Shown(entry->Value()) + " is not allowed";
        const std::string allowed = Allowed(entry->RangeText());
        if (!allowed.empty()) line += " (" + allowed + ")";
        // The mark tells the user why the entry at fault cannot be seen on the page.
        if (!entry->Visible()) line += " [hidden]";
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> GridRows(const QVSpreadControl& grid) {
    std::vector<std::string> rows;
    for (int32_t r = 1; r <= grid.RowCount(); ++r) {
        std::string row = std::to_string(r) + ":";
        bool first = true;
        for (int32_t c = 1; c <= grid.ColCount(); ++c) {
            const FieldDescPtr desc = grid.ColDesc(c);
            // A hidden column or one without a descriptor is left out. The separator therefore
            // hangs on first and not on c, or a row whose first column is hidden would begin with
            // a comma.
            if (!grid.ColVisible(c) || !desc) continue;
            row += (first ? " " : ", ") + AxisLabel(*desc) + " " + Shown(grid.Cell(c, r));
            first = false;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> InvalidParams(const HostMethodImpl& method) {
    std::vector<std::string> lines;
    for (int32_t k = 1; k <= method.ParamCount(); ++k) {
        const FieldDescPtr desc = method.ParamDesc(k);
        // A parameter without a descriptor has no type or range to be checked against.
        if (!desc) continue;
        const std::string why = Misfit(method.ParamValue(k), desc->Type(), desc->RangeText());
        if (why.empty()) continue;
        std::string name = desc->ID();
        // The name is added only where it says more than the ID.
        if (!desc->Name().empty() && desc->Name() != desc->ID()) name += " (" + desc->Name() + ")";
        lines.push_back("parameter " + name + ": " + why);
    }
    return lines;
}

}  // namespace zuno::workbench::EntryCheck
