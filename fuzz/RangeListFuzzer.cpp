// Range and list texts: the headless entry's range ("[a;b]", "{x;y}") and validity, and the
// host's list helpers. Input lines: a range or list text, a value, a separator, a data type.

#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/Dispatch.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/RangeText.h"
#include "workbench/services/TextUtilImpl.h"

namespace zuno::fuzz {
namespace {

void Lists(const std::string& list, const std::string& value, const std::string& separator) {
    workbench::TextUtilImpl text;
    Tolerating([&] { (void)text.ListIndex(value, list); });
    for (int32_t i : {-1, 0, 1, 2, 3, 1000, 2147483647})
        Tolerating([&] { (void)text.ListItem(i, list); });
    std::string rest = list;
    // Every token takes at least one character, or the rest is empty and the loop ends.
    for (int n = 0; !rest.empty() && n < 10000; ++n) (void)text.NextToken(rest, separator);
    (void)text.SplitList(list, separator);
    (void)text.SplitList(value, ";");
}

void Ranges(const std::string& range, const std::string& value, int32_t dataType) {
    using namespace workbench::RangeText;
    const Range parsed = Parse(range);
    for (ValueType type : {ValueType::Boolean, ValueType::Number, ValueType::Long, ValueType::Text,
                           ValueType::Date, ValueType::Empty}) {
        Tolerating([&] { (void)Accepts(parsed, Variant(value), type); });
        Tolerating([&] { (void)FirstValue(parsed, type); });
        Tolerating([&] { (void)Convert(Variant(value), type); });
    }

    auto entry = std::make_shared<workbench::QVEntryControl>();
    Tolerating([&] { entry->SetDataType(dataType); });
    entry->SetRangeText(range);
    Tolerating([&] { entry->SetValue(Variant(value)); });
    (void)entry->IsValid();
    Tolerating([&] { (void)entry->DisplayText(); });  // a date beyond the calendar raises
    Tolerating([&] { (void)entry->UserEdit(Variant(value)); });
    (void)entry->IsValid();
    // The design keys a form description sets as text.
    Tolerating([&] { entry->InvokeByName("outformat", CallKind::PropertyPut, {Variant(value)}); });
    Tolerating([&] { entry->InvokeByName("range", CallKind::PropertyPut, {Variant(range)}); });
    Tolerating([&] { (void)entry->DisplayText(); });  // a date beyond the calendar raises
    Tolerating([&] { entry->InvokeByName("IsValid", CallKind::PropertyGet, {}); });
}

}  // namespace
}  // namespace zuno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zuno::fuzz;
    auto lines = Lines(Text(data, size));
    lines.resize(4);
    const std::string separator = lines[2].empty() ? ";" : lines[2];
    const int32_t dataType = lines[3].empty() ? 2 : (lines[3][0] - '0');
    Lists(lines[0], lines[1], separator);
    Ranges(lines[0], lines[1], dataType);
    return 0;
}
