/*
 * Checks helpers for lists and separated text. Lists in braces are addressed by position from 1,
 * with 0 for not found. NextToken takes one part off the front of its argument, and SplitList
 * returns all parts at once.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "workbench/services/TextUtilImpl.h"

namespace zuno::workbench {
namespace {

// Blanks outside the braces are ignored, but those inside belong to the item, so "2 " matches only
// the second entry of "{1;2 ;3}". An empty item counts as a position too.
TEST(TextUtil, ListIndexAndItemByPosition) {
    TextUtilImpl util;
    struct Case {
        const char* value;
        const char* list;
        int32_t index;
    } cases[] = {
        {"A", "{%T;A}", 2},      {"%T", "{%T;A}", 1},   {"a", "{%T;A}", 0},  // exact text
        {"b", " {a;b} ", 2},     {"", "{;a}", 1},       {"x", "{}", 0},
        {"1", "{0.5;1;2;4}", 2}, {"2 ", "{1;2 ;3}", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util.ListIndex(c.value, c.list), c.index) << c.value << " in " << c.list;
        // Only a found value can be read back, as position 0 gives an empty text.
        if (c.index > 0) {
            EXPECT_EQ(util.ListItem(c.index, c.list), c.value) << c.list;
        }
    }
    EXPECT_EQ(util.ListItem(0, "{T;A}"), "");
    EXPECT_EQ(util.ListItem(3, "{T;A}"), "");
    EXPECT_EQ(util.ListItem(-1, "{T;A}"), "");
}

// Both braces are needed and in the right order, so "}{" is refused as well.
TEST(TextUtil, TextWithoutBracesIsNoList) {
    TextUtilImpl util;
    for (const char* list : {"a;b", "{a;b", "a;b}", "", "}{"}) {
        try {
            util.ListIndex("a", list);
            ADD_FAILURE() << "no error for '" << list << "'";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrorNumbers::kInvalidProcedureCall) << list;
        }
    }
}

TEST(TextUtil, NextTokenLeavesTheRest) {
    TextUtilImpl util;
    struct Case {
        const char* text;
        const char* separator;
        const char* token;
        const char* rest;
    } cases[] = {
        {"E12:Lamp off", ":", "E12", "Lamp off"},
        {"a::b", ":", "a", ":b"},
        {"no separator", ":", "no separator", ""},
        {"", ":", "", ""},
        {"a, b, c", ", ", "a", "b, c"},
        {"abc", "", "abc", ""},  // an empty separator is never found
    };
    for (const auto& c : cases) {
        // NextToken changes its argument, so it needs a string of its own. Only the first
        // separator is removed: "a::b" leaves ":b".
        std::string text = c.text;
        EXPECT_EQ(util.NextToken(text, c.separator), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

// A trailing separator gives an empty last part, but an empty text gives no parts at all.
TEST(TextUtil, SplitListKeepsEmptyParts) {
    TextUtilImpl util;
    using V = std::vector<std::string>;
    EXPECT_EQ(util.SplitList("1;2;;3", ";"), (V{"1", "2", "", "3"}));
    EXPECT_EQ(util.SplitList("a;", ";"), (V{"a", ""}));
    EXPECT_EQ(util.SplitList("", ";"), V{});
    EXPECT_EQ(util.SplitList("a, b", ", "), (V{"a", "b"}));
    EXPECT_EQ(util.SplitList("abc", ""), V{"abc"});
}

}  // namespace
}  // namespace zuno::workbench
