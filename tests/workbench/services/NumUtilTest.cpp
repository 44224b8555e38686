/*
 * Runs tables of input and expected text through NumUtilImpl to check its conversions between text
 * and numbers, dates, booleans and missing values. Two forms of output are compared: the invariant
 * one, which keeps the decimal point and the year-month-day order in any language, and the display
 * one, which follows the catalogue given to SetCatalog or the separator given to
 * SetDecimalSeparator. Errors are compared by number: 5 for a pattern that cannot be used, 6 for a
 * value that does not fit. Text that cannot be read as a number or date raises nothing and gives 0
 * or the missing value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "host/MissingValues.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "workbench/services/NumUtilImpl.h"

namespace zuno::workbench {
namespace {

// A catalogue that only names its language, enough to choose the display form.
class LanguageOnly : public Implements<TextCatalog> {
  public:
    explicit LanguageOnly(std::string language) : language_(std::move(language)) {}
    std::string Lookup(const std::string& key, const std::string& d) const override {
        // The default wins over the key, as in a catalogue that lacks the key: ("Online", "")
        // gives "Online".
        return d.empty() ? key : d;
    }
    std::shared_ptr<LocalizationDictionary> Dictionary() const override { return nullptr; }
    void ApplyText(const UnknownPtr&, const std::string&, const std::string&) const override {}
    std::string Language() const override { return language_; }

  private:
    std::string language_;
};

// Turns a raised error into its number, so that a case can compare it like any other result.
int32_t ErrorOf(const std::function<void()>& body) { return TrapErrors(body); }

// The longest valid start of the text counts and the rest is ignored: "0x1A" stops at the x and
// gives 0, and "1e" drops the exponent that has no digits and gives 1. Words such as "inf" and
// "nan" are no numbers here.
TEST(NumUtil, TextToNumReadsTheLeadingNumber) {
    NumUtilImpl num;
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"98.7,OK", 98.7}, {"36.2;36.0", 36.2}, {"-.5", -0.5},   {"1e3;5", 1000},
        {"0x1A", 0},       {"inf", 0},          {"nan", 0},      {"  7", 7},
        {"", 0},           {"\t-3", -3},        {"+4.5", 4.5},   {"5.", 5},
        {"1e", 1},         {"2E+", 2},          {"3e-2x", 0.03}, {".", 0},
        {"-", 0},          {"12abc", 12},       {"1 2", 1},      {"1e999", 0},  // out of range
        {"1,5", 1},  // the invariant form has no decimal comma
    };
    // The comparison is exact, so "3e-2x" must give the very double that the literal 0.03 has.
    for (const auto& c : cases) EXPECT_EQ(num.TextToNum(c.text), c.value) << "'" << c.text << "'";
}

// A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. 1e10 lies beyond the largest
// 32-bit integer, 2147483647, and raises 6, whereas TextToNum quietly gives 0 for a number too
// large for a double.
TEST(NumUtil, TextToIntRoundsHalvesToEvenAndRaisesOverflow) {
    NumUtilImpl num;
    EXPECT_EQ(num.TextToInt("2.5"), 2);
    EXPECT_EQ(num.TextToInt("3.5;x"), 4);
    EXPECT_EQ(num.TextToInt("-2.5"), -2);
    EXPECT_EQ(ErrorOf([&] { num.TextToInt("1e10"); }), 6);
}

struct FormatCase {
    double x;
    const char* pattern;
    const char* invariant;
    const char* german;
};

// With a pattern, halves round away from zero, unlike in TextToInt: 2.5 gives 3 and -2.5 gives -3.
// A "0" forces a digit and a "#" drops an unneeded one, so 0.5 under "#.00" starts with the
// separator. An empty pattern keeps at most 15 significant digits, which turns 0.1 + 0.2 into 0.3,
// and changes to an exponent at 1e15 and at 1e-7.
const FormatCase kFormatCases[] = {
    {0.25, "0.0", "0.3", "0,3"},
    {-0.25, "0.0", "-0.3", "-0,3"},
    {7, "00", "07", "07"},
    {0.125, "0.00", "0.13", "0,13"},
    {1.005, "0.00", "1.01", "1,01"},  // the decimal value, not the binary one
    {2.675, "0.00", "2.68", "2,68"},
    {2.5, "0", "3", "3"},
    {-2.5, "0", "-3", "-3"},
    {9.96, "0.0", "10.0", "10,0"},
    {0.99999, "0.0000", "1.0000", "1,0000"},
    {-0.04, "0.0", "0.0", "0,0"},  // no negative zero
    {0, "0.00", "0.00", "0,00"},
    {1234.5678, "0.0000", "1234.5678", "1234,5678"},
    {2.0 / 3.0, "0.00000", "0.66667", "0,66667"},
    {0.000005, "0.00000", "0.00001", "0,00001"},
    {1e20, "0", "100000000000000000000", "100000000000000000000"},
    {0.5, "#.00", ".50", ",50"},
    {12.5, "0.0#", "12.5", "12,5"},
    {12.345, "0.0#", "12.35", "12,35"},
    {0.1 + 0.2, "", "0.3", "0,3"},
    {1.0 / 3.0, "", "0.333333333333333", "0,333333333333333"},
    {1e-7, "", "1E-07", "1E-07"},
    {-1.5e-10, "", "-1.5E-10", "-1,5E-10"},
    {0.0001, "", "0.0001", "0,0001"},
    {123456789012345.0, "", "123456789012345", "123456789012345"},
    {1e15, "", "1E+15", "1E+15"},
    {2.5e100, "", "2.5E+100", "2,5E+100"},
    {-0.0, "", "0", "0"},
    {42, "", "42", "42"},
};

TEST(NumUtil, NumToTextInvariantAndGermanDisplay) {
    NumUtilImpl num;
    // The German catalogue stays set for both columns, so the invariant column also proves that
    // the language has no influence on it.
    num.SetCatalog(std::make_shared<LanguageOnly>("de"));
    for (const auto& c : kFormatCases) {
        EXPECT_EQ(num.NumToText(c.x, c.pattern, false), c.invariant)
            << c.x << " '" << c.pattern << "'";
        EXPECT_EQ(num.NumToText(c.x, c.pattern, true), c.german) << c.x << " '" << c.pattern << "'";
    }
}

// The setter is called after the catalogue and overrides the point that "en" had chosen. It
// changes the display form alone; the invariant text keeps its point.
TEST(NumUtil, DisplayFormFollowsLanguageOrSetter) {
    NumUtilImpl num;
    EXPECT_EQ(num.NumToText(0.5, "0.0", true), "0.5");  // no catalogue: English
    num.SetCatalog(std::make_shared<LanguageOnly>("en"));
    EXPECT_EQ(num.NumToText(0.5, "0.0", true), "0.5");
    num.SetDecimalSeparator(',');
    EXPECT_EQ(num.NumToText(0.5, "0.0", true), "0,5");
    EXPECT_EQ(num.NumToText(0.5, "0.0", false), "0.5");
}

TEST(NumUtil, BadPatternsAndNonFiniteValuesRaise) {
    NumUtilImpl num;
    // A pattern needs at least one digit place and takes no exponent, comma or unit. The decimal
    // mark in a pattern is a point even when the display shows a comma.
    for (const char* pattern : {"0.0E+00", "x", ".", "0,00", "0.0 nm"})
        EXPECT_EQ(ErrorOf([&] { num.NumToText(1, pattern, false); }), 5) << pattern;
    EXPECT_EQ(ErrorOf([&] { num.NumToText(std::nan(""), "0.0", false); }), 6);
    EXPECT_EQ(ErrorOf([&] { num.NumToText(std::numeric_limits<double>::infinity(), "", true); }),
              6);
}

TEST(NumUtil, MissingValuesShowAsEmpty) {
    NumUtilImpl num;
    // The missing number must be recognised before the pattern is applied, or its marker value
    // would be shown as digits.
    EXPECT_EQ(num.NumToText(Missing::kNumber, "0.0", true), "");
    for (ValueType type : {ValueType::Number, ValueType::Long, ValueType::Text, ValueType::Date}) {
        Variant missing = num.MissingValue(type);
        EXPECT_TRUE(num.IsMissing(missing)) << static_cast<int>(type);
        EXPECT_EQ(num.FormatValue(missing, type), "") << static_cast<int>(type);
        EXPECT_EQ(num.ValueToText(missing, type, "", 0), "") << static_cast<int>(type);
    }
    // Zero and False are real values, so the missing value of a type cannot be its zero.
    EXPECT_FALSE(num.IsMissing(Variant(0.0)));
    EXPECT_FALSE(num.IsMissing(Variant(false)));
}

TEST(NumUtil, DatesInvariantAndGerman) {
    NumUtilImpl num;
    Date date = DateTime::MakeDate(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(num.DateToText(date, ""), "2024-03-05 14:07:09");
    // Here dd, mm and hh are replaced by 05, 03 and 14, while yy is no field and is copied as it
    // stands.
    EXPECT_EQ(num.DateToText(date, "dd/mm/yy hh"), "05/03/yy 14");
    num.SetCatalog(std::make_shared<LanguageOnly>("de"));
    EXPECT_EQ(num.DateToText(date, ""), "05.03.2024 14:07:09");
    EXPECT_EQ(num.FormatValue(Variant(date), ValueType::Date), "05.03.2024 14:07:09");
    // The invariant text does not follow the language.
    EXPECT_EQ(num.ValueToText(Variant(date), ValueType::Date, "", 0), "2024-03-05 14:07:09");

    // Reading takes the invariant form although the German catalogue is still set, so stored text
    // can be read back under another language.
    EXPECT_EQ(num.TextToValue("2024-03-05 14:07:09", ValueType::Date, "", 0), Variant(date));
    EXPECT_EQ(num.TextToValue("2024-03-05", ValueType::Date, "", 0),
              Variant(DateTime::MakeDate(2024, 3, 5)));
    // Unreadable dates give the missing date and raise nothing. The day and hour are checked
    // against the calendar, which excludes 30 February and 25:00, and the German display form is
    // not accepted as input.
    for (const char* bad : {"", "2024-02-30", "05.03.2024", "2024-03-05 25:00", "garbage"})
        EXPECT_EQ(num.TextToValue(bad, ValueType::Date, "", 0), Variant(Missing::kDate)) << bad;
}

TEST(NumUtil, ValuesToAndFromInvariantText) {
    NumUtilImpl num;
    num.SetCatalog(std::make_shared<LanguageOnly>("de"));
    // ValueToText writes "0.3" here and FormatValue below writes "0,3" under the same catalogue:
    // the first is for storing, the second for showing.
    EXPECT_EQ(num.ValueToText(Variant(0.25), ValueType::Number, "0.0", 0), "0.3");
    EXPECT_EQ(num.ValueToText(Variant(int32_t{7}), ValueType::Long, "00", 0), "07");
    EXPECT_EQ(num.ValueToText(Variant(true), ValueType::Boolean, "", 0), "True");
    EXPECT_EQ(num.ValueToText(Variant("A"), ValueType::Text, "", 0), "A");
    EXPECT_EQ(num.FormatValue(Variant(0.1 + 0.2), ValueType::Number), "0,3");

    EXPECT_EQ(num.TextToValue("98.7,OK", ValueType::Number, "", 0), Variant(98.7));
    EXPECT_EQ(num.TextToValue("12", ValueType::Long, "", 0), Variant(int32_t{12}));
    EXPECT_EQ(num.TextToValue(" %T ", ValueType::Text, "", 0), Variant(" %T "));
    // The words count in upper or lower case. Other text is read as a number, where anything but
    // zero is true, and empty text is false.
    struct {
        const char* text;
        bool value;
    } booleans[] = {{"True", true}, {"false", false}, {"On", true},  {"OFF", false},
                    {"-1", true},   {"0", false},     {"2.5", true}, {"", false}};
    for (const auto& b : booleans)
        EXPECT_EQ(num.TextToValue(b.text, ValueType::Boolean, "", 0), Variant(b.value)) << b.text;
}

}  // namespace
}  // namespace zuno::workbench
