#include <gtest/gtest.h>

#include <clocale>

#include "platform/AsciiText.h"
#include "platform/TextCase.h"

namespace zuno {
namespace {

TEST(AsciiTextTest, TrimTakesOnlyTheGivenBlanks) {
    EXPECT_EQ(AsciiText::Trim(" \t Set WL = 500 \t"), "Set WL = 500");
    EXPECT_EQ(AsciiText::Trim("  \t "), "");
    EXPECT_EQ(AsciiText::Trim("value\r\n"), "value\r\n");  // a line end is no blank
    EXPECT_EQ(AsciiText::Trim(" value\r\n", AsciiText::kWhiteSpace), "value");
    EXPECT_EQ(AsciiText::Trim("\xA0x\xA0"), "\xA0x\xA0");  // no-break spaces are content
}

TEST(AsciiTextTest, ClassesAndCaseIgnoreTheProcessLocale) {
    // In a Turkish locale the C library lowers 'I' to a dotless i; keys must not change.
    const char* chosen = nullptr;
    for (const char* name : {"tr_TR.UTF-8", "tr_TR.ISO-8859-9", "de_DE.ISO-8859-1"})
        if ((chosen = std::setlocale(LC_ALL, name))) break;
    EXPECT_EQ(ToLowerAscii("ID-WL"), "id-wl");
    EXPECT_TRUE(EqualsNoCase("InstID", "INSTID"));
    EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4"));  // bytes beyond ASCII compare as they are
    EXPECT_TRUE(AsciiText::StartsWithNoCase("SET WL", "set "));
    EXPECT_FALSE(AsciiText::StartsWithNoCase("Se", "set"));
    EXPECT_FALSE(AsciiText::IsLetter('\xE4'));
    EXPECT_FALSE(AsciiText::IsDigit('\xB2'));  // superscript two in Latin-1
    EXPECT_TRUE(AsciiText::IsLetterOrDigit('7'));
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace zuno
