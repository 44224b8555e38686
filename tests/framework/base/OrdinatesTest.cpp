// The ordinate's two vocabularies: the panel's "T"/"A" and the entry's own (possibly localised)
// list meet by position.

#include <gtest/gtest.h>

#include "framework/base/ModMain.h"
#include "framework/base/Ordinates.h"
#include "workbench/services/HostServices.h"

namespace zuno {
namespace {

class OrdinatesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        workbench::RegisterHostServices(services_);
        ModMain::ReleaseServices();
    }
    void TearDown() override { ModMain::ReleaseServices(); }
    workbench::HostServices services_;
};

TEST_F(OrdinatesTest, EitherVocabularyGivesThePosition) {
    const char* entryList = "{%T;Extinktion}";  // the entry's list after localisation
    const struct {
        const char* value;
        int32_t position;
    } cases[] = {{"T", 1}, {"%T", 1}, {"A", 2}, {"Extinktion", 2}, {"a", 0}, {"", 0}, {"Abs", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Ordinates::Position(c.value, entryList), c.position);
    }
    // A word of the panel keeps its meaning whatever the entry's list holds.
    EXPECT_EQ(Ordinates::Position("A", "{A;T}"), 2);
}

TEST_F(OrdinatesTest, APositionIsSpelledInEachVocabulary) {
    EXPECT_EQ(Ordinates::PanelWord(1), "T");
    EXPECT_EQ(Ordinates::PanelWord(2), "A");
    EXPECT_EQ(Ordinates::EntryWord(1, "{%T;A}"), "%T");
    EXPECT_EQ(Ordinates::EntryWord(2, "{%T;Extinktion}"), "Extinktion");
    EXPECT_EQ(Ordinates::PanelWord(0), "");
    EXPECT_STREQ(Ordinates::DescriptorId(1), "T");
    EXPECT_STREQ(Ordinates::DescriptorId(2), "A");
    // Round trip from the entry's word to the panel's and back.
    EXPECT_EQ(
        Ordinates::EntryWord(Ordinates::Position(Ordinates::PanelWord(2), "{%T;A}"), "{%T;A}"),
        "A");
}

}  // namespace
}  // namespace zuno
