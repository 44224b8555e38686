// Number texts: the readers and writers of number text, the host's number reader and formatter
// and the value conversions of NumUtil. Input lines: a number or value text, a pattern, a date
// pattern. Every finite number written shortest must read back as itself.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/NumberText.h"
#include "workbench/services/NumUtilImpl.h"

namespace zuno::fuzz {
namespace {

void Numbers(const std::string& text, const std::string& pattern, const std::string& datePattern) {
    workbench::NumUtilImpl num;
    const double x = num.TextToNum(text);
    Tolerating([&] { (void)num.TextToInt(text); });
    (void)NumberText::Leading(text);
    (void)NumberText::ReadWhole(text, ',');
    (void)NumberText::WholeInteger<int32_t>(text);
    (void)NumberText::WholeInteger<uint64_t>(text);
    if (const std::optional<double> whole = NumberText::Whole(text)) {
        // A whole number is also the text's leading number, and its shortest text reads back.
        if (NumberText::Leading(text) != whole && text.find_first_of("\r\n") == std::string::npos)
            std::abort();
        if (NumberText::Whole(NumberText::Shortest(*whole)) != whole) std::abort();
    }
    for (bool display : {false, true}) {
        Tolerating([&] { (void)num.NumToText(x, pattern, display); });
        Tolerating([&] { (void)num.NumToText(x, "0.00000", display); });
        Tolerating([&] { (void)num.NumToText(x, "", display); });
    }
    for (double y :
         {0.0, -0.0, 1.005, -2.5, 1e15, 1e-5, 123456789012345678.0,
          std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        Tolerating([&] { (void)NumberText::Format(y, pattern, '.'); });
    Tolerating([&] { (void)num.IntToText(static_cast<int32_t>(text.size()) - 3, pattern); });
    Tolerating([&] { (void)num.DateToText(Date{x}, datePattern); });

    for (ValueType type : {ValueType::Boolean, ValueType::Number, ValueType::Long, ValueType::Text,
                           ValueType::Date, ValueType::Empty}) {
        Tolerating([&] {
            Variant v = num.TextToValue(text, type, pattern, 0);
            (void)num.ValueToText(v, type, pattern, 0);
            (void)num.FormatValue(v, type);
            (void)num.IsMissing(v);
        });
        Tolerating([&] { (void)num.ValueToText(Variant(text), type, pattern, 0); });
        Tolerating([&] { (void)num.ValueToText(Variant(x), type, pattern, 0); });
    }
}

}  // namespace
}  // namespace zuno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zuno::fuzz;
    auto lines = Lines(Text(data, size));
    lines.resize(3);
    Numbers(lines[0], lines[1], lines[2]);
    // The bytes as a double too, so every bit pattern meets the formatter.
    if (size >= sizeof(double)) {
        double x = 0;
        std::memcpy(&x, data, sizeof x);
        Tolerating([&] { (void)zuno::NumberText::Format(x, lines[1], ','); });
        Tolerating([&] { (void)zuno::NumberText::General(x, '.'); });
        using zuno::NumberText::Whole;
        if (std::isfinite(x) && Whole(zuno::NumberText::Shortest(x)) != x) std::abort();
        if (std::isfinite(x) && Whole(zuno::NumberText::ShortestFixed(x)) != x) std::abort();
        if (std::isfinite(x) && Whole(zuno::NumberText::Significant(x, 17)) != x) std::abort();
        (void)zuno::NumberText::Fixed(x, static_cast<int>(size % 40), ',');
        (void)zuno::NumberText::FixedUpTo(x, static_cast<int>(size % 40));
    }
    return 0;
}
