/*
 * Pins the text form of a Guid: parsing takes it with or without braces and in either case, while
 * formatting yields braces and upper-case digits.
 */
#include <gtest/gtest.h>

#include "platform/Guid.h"

namespace zuno {
namespace {

TEST(GuidTest, ParsesAndFormatsTheBracedForm) {
    const std::string text = "{0123ABCD-4567-89EF-FEDC-BA9876543210}";
    auto guid = Guid::Parse(text);
    ASSERT_TRUE(guid);
    // The leading pair of digits, 01, lands in byte 0; a byte-swapped first field would put CD
    // there.
    EXPECT_EQ(guid->bytes[0], 0x01);
    EXPECT_EQ(guid->bytes[15], 0x10);
    EXPECT_EQ(guid->ToString(), text);
    EXPECT_EQ(Guid::Parse("0123abcd-4567-89ef-fedc-ba9876543210"), guid);
    EXPECT_EQ(Guid{}.ToString(), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTest, RejectsAnythingElse) {
    // Braces have to come as a pair, and one digit too few or too many is refused.
    for (const char* text :
         {"", "{}", "{0123ABCD-4567-89EF-FEDC-BA9876543210",
          "0123ABCD-4567-89EF-FEDC-BA9876543210}", "{0123ABCD-4567-89EF-FEDC-BA987654321}",
          "{0123ABCD-4567-89EF-FEDC-BA98765432100}", "{0123ABCD-4567-89EF-FEDCBA9876543210-}",
          "{0123ABCG-4567-89EF-FEDC-BA9876543210}", "{0123ABCD 4567-89EF-FEDC-BA9876543210}",
          "ZUNOHost.HostMethod"}) {
        EXPECT_FALSE(Guid::Parse(text)) << text;
    }
}

}  // namespace
}  // namespace zuno
