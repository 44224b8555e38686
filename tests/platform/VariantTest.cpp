/*
 * Checks how a Variant turns text, numbers, Booleans and dates into one another. Text is read and
 * written in one fixed form whatever the process locale is. Failures are raised as numbered
 * errors: 13 when the text does not fit the wanted type, 6 when the number is out of range.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/DateTime.h"
#include "platform/Variant.h"
#include "tests/platform/Raised.h"

namespace zuno {
namespace {

using testing::ErrorOf;

TEST(VariantTest, TextConvertsOnlyWhenItIsAnInvariantNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    // Blanks and tabs around a number are skipped, True is -1, and 1e-400, too small for a double,
    // becomes 0 without an error.
    const Case numbers[] = {{" 12.5 ", 12.5}, {"-3", -3},   {"+4", 4},
                            {"1e3", 1000},    {".5", 0.5},  {"\t7\t", 7},
                            {"True", -1},     {"false", 0}, {"1e-400", 0}};
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Variant(c.text).AsDouble(), c.expected);
    }
    for (const char* text : {"abc", "", "  ", "1,5", "12.5x", "+-1", "0x10", "nan", "inf", "1e"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf([&] { Variant(text).AsDouble(); }), 13);
    }
    // Well formed but beyond the largest double, about 1.8e308, so this is an overflow and not a
    // type mismatch.
    EXPECT_EQ(ErrorOf([] { Variant("1e400").AsDouble(); }), 6);
}

TEST(VariantTest, NumbersConvertThroughTheCheckedConversions) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(Variant(2.5).AsLong(), 2);
    EXPECT_EQ(Variant("3.5").AsLong(), 4);
    EXPECT_EQ(Variant(true).AsLong(), -1);
    EXPECT_EQ(Variant(true).AsDouble(), -1.0);
    // Above 2147483647, the largest int32_t.
    EXPECT_EQ(ErrorOf([] { Variant(1e10).AsLong(); }), 6);
    EXPECT_EQ(ErrorOf([] { Variant("abc").AsLong(); }), 13);
    EXPECT_EQ(ErrorOf([] { Variant("abc").AsBool(); }), 13);
    EXPECT_TRUE(Variant("2").AsBool());
    EXPECT_EQ(Variant(int32_t{7}).ConvertedTo(ValueType::Text), Variant("7"));
    EXPECT_EQ(Variant("7").ConvertedTo(ValueType::Long), Variant(int32_t{7}));
    EXPECT_EQ(Variant().AsDouble(), 0.0);
    EXPECT_EQ(Variant().AsText(), "");
}

TEST(VariantTest, TextFormOfNumbersHasFifteenSignificantDigits) {
    EXPECT_EQ(Variant(12.5).AsText(), "12.5");
    // Seventeen digits would show 0.10000000000000001 here.
    EXPECT_EQ(Variant(0.1).AsText(), "0.1");
    EXPECT_EQ(Variant(1.0 / 3).AsText(), "0.333333333333333");
    EXPECT_EQ(Variant(-0.0).AsText(), "0");
    EXPECT_EQ(Variant(250.0).AsText(), "250");
}

TEST(VariantTest, ConversionsIgnoreTheProcessLocale) {
    // A locale with a decimal comma, when the system has one; the results must not change.
    const char* chosen = nullptr;
    // setlocale returns null and changes nothing when a locale is not installed, so the loop stops
    // at the first one available.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"})
        if ((chosen = std::setlocale(LC_ALL, name))) break;
    EXPECT_EQ(Variant("12.5").AsDouble(), 12.5);
    EXPECT_EQ(ErrorOf([] { Variant("12,5").AsDouble(); }), 13);
    EXPECT_EQ(Variant(12.5).AsText(), "12.5");
    // The locale belongs to the whole process, so later tests need it back.
    std::setlocale(LC_ALL, "C");
}

TEST(VariantTest, DatesConvertFromTheirInvariantText) {
    EXPECT_EQ(Variant("2024-02-29 13:05:09").AsDate(), DateTime::MakeDate(2024, 2, 29, 13, 5, 9));
    EXPECT_EQ(Variant("2024-02-29").AsDate(), DateTime::MakeDate(2024, 2, 29));
    EXPECT_EQ(Variant(DateTime::MakeDate(2024, 2, 29, 13, 5, 9)).AsText(), "2024-02-29 13:05:09");
    // Not dates: these fall back to a number and so are type mismatches.
    for (const char* text : {"2023-02-29", "2024-13-01", "2024-01-05 junk", "2024-01-05 25:00:00",
                             "2024-01-05 -1:00:00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf([&] { Variant(text).AsDate(); }), 13);
    }
    // A plain number becomes the Date of the same value, its fraction kept.
    EXPECT_EQ(Variant(36526.5).AsDate(), (Date{36526.5}));
}

}  // namespace
}  // namespace zuno
