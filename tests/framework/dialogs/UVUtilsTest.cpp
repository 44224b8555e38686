/*
 * Checks the helpers that read, copy and extend the host's field lists, methods and property
 * lists. Each test builds its objects under the host's class names, which the base fixture
 * registers, fills them with descriptors from Desc, calls one helper and inspects the object or
 * the clipboard afterwards. The clipboard is replaced by one that logs its calls, so that the
 * order of clearing and writing can be compared as well as the text. Positions in these lists
 * count from 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "framework/base/ModMain.h"
#include "framework/base/UVUtils.h"
#include "host/ProgIds.h"
#include "platform/Error.h"
#include "platform/Services.h"

namespace zuno {
namespace {

// Keeps the order of calls, so a text set without clearing first shows.
class RecordingClipboard : public Clipboard {
  public:
    std::vector<std::string> calls;
    void Clear() override { calls.push_back("Clear"); }
    void SetText(const std::string& text) override { calls.push_back("SetText:" + text); }
    // The tests compare the log of calls, so nothing has to be given back here.
    std::string Text() override { return {}; }
};

class UVUtilsTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        PlatformServices::SetClipboard(clipboard);
    }
    void TearDown() override {
        PlatformServices::SetClipboard(nullptr);
        HostFixture::TearDown();
    }

    // An empty range is a real case and not just a default: RangeText treats it like a field that
    // is not there.
    static FieldDescPtr Desc(const std::string& id, ValueType type, const std::string& name = "",
                             const std::string& range = "") {
        auto desc = New<FieldDesc>(ProgIds::kFieldDesc);
        desc->SetID(id);
        desc->SetType(type);
        desc->SetName(name);
        desc->SetRangeText(range);
        return desc;
    }

    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
};

// The field's own range wins; an empty range and an unknown ID both give the text passed in.
TEST_F(UVUtilsTest, RangeTextFallsBackToTheDefault) {
    auto list = New<FieldList>(ProgIds::kFieldList);
    list->Add(Desc("Speed", ValueType::Number, "", "[1;100]"));
    list->Add(Desc("Mode", ValueType::Text, "", ""));
    EXPECT_EQ(UVUtils::RangeText(*list, "Speed", "[0;1]"), "[1;100]");
    EXPECT_EQ(UVUtils::RangeText(*list, "Mode", "{A;B}"), "{A;B}");
    EXPECT_EQ(UVUtils::RangeText(*list, "Missing", "{A;B}"), "{A;B}");
}

TEST_F(UVUtilsTest, CopyMethodTextOfAnEmptyMethod) {
    auto method = New<HostMethod>(ProgIds::kHostMethod);
    UVUtils::CopyMethodText(*method);
    // The heading is written even when there are no parameters, and the clipboard is still cleared
    // first.
    EXPECT_EQ(clipboard->calls, (std::vector<std::string>{"Clear", "SetText:Parameter:\n"}));
}

TEST_F(UVUtilsTest, CopyMethodTextListsNamesAndDisplayValues) {
    auto method = New<HostMethod>(ProgIds::kHostMethod);
    // The count is set before the slots are filled, since descriptors and values are stored by
    // position.
    method->SetParamCount(3);
    method->SetParamDesc(1, Desc("Speed", ValueType::Number, "Scan speed"));
    method->SetParamValue(1, 2.5);
    // Shown as the descriptor's type says, whatever the stored value's own kind.
    method->SetParamDesc(2, Desc("Cycles", ValueType::Long, "Cycles"));
    // Stored as 2.5 but shown as 2, because the descriptor's type is Long; the first parameter
    // holds the same value and shows 2.5 under its Number type.
    method->SetParamValue(2, 2.5);
    method->SetParamDesc(3, Desc("Mode", ValueType::Text, "Mode"));
    method->SetParamValue(3, "Abs");
    UVUtils::CopyMethodText(*method);
    EXPECT_EQ(clipboard->calls,
              (std::vector<std::string>{
                  "Clear", "SetText:Parameter:\nScan speed\t2.5\nCycles\t2\nMode\tAbs\n"}));
}

// Settings are matched to parameters by ID. "Speed" is already at position 1, so only its value
// changes, from 1 to 5; "Mode" is unknown to the method and is added at position 2 with both its
// descriptor and its value.
TEST_F(UVUtilsTest, MergeSetupUpdatesInPlaceAndAppends) {
    auto method = New<HostMethod>(ProgIds::kHostMethod);
    auto own = Desc("Speed", ValueType::Number, "Own speed");
    method->SetParamCount(1);
    method->SetParamDesc(1, own);
    method->SetParamValue(1, 1.0);

    auto settings = New<PropertyList>(ProgIds::kPropertyList);
    settings->AddField(Desc("Speed", ValueType::Number, "Setting speed"), 5.0);
    settings->AddField(Desc("Mode", ValueType::Text, "Mode"), "Abs");
    UVUtils::MergeSetup(*method, *settings);

    // Stops the test here if nothing was appended, as the checks below read position 2.
    ASSERT_EQ(method->ParamCount(), 2);
    EXPECT_EQ(method->ParamValue(1), Variant(5.0));
    EXPECT_EQ(method->ParamDesc(1)->Name(), "Own speed");  // existing parameters keep theirs
    EXPECT_EQ(method->ParamDesc(2)->ID(), "Mode");
    EXPECT_EQ(method->ParamValue(2), Variant("Abs"));
    EXPECT_EQ(method->ParamIndex("Mode"), 2);
}

// The helper adds to the list without disturbing what is there, so the five new fields take
// positions 2 to 6 behind "Before".
TEST_F(UVUtilsTest, InstInfoFieldsAppendsFiveMissingValues) {
    auto list = New<PropertyList>(ProgIds::kPropertyList);
    list->AddField(Desc("Before", ValueType::Text), "kept");
    UVUtils::InstInfoFields(*list);

    HostApp& app = ModMain::App();
    // The first four keys are asked of the host application, so the test follows whatever names it
    // uses; only "InstFirmRev" is fixed.
    struct Expected {
        std::string key;
        ValueType type;
    } expected[] = {{app.InstNameKey(), ValueType::Text},
                    {app.InstIDKey(), ValueType::Text},
                    {app.InstTypeKey(), ValueType::Text},
                    {app.LastValidatedKey(), ValueType::Date},
                    {"InstFirmRev", ValueType::Text}};
    ASSERT_EQ(list->Count(), 6);
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t pos = i + 2;
        EXPECT_EQ(list->Desc(pos)->ID(), expected[i].key) << pos;
        EXPECT_EQ(list->Desc(pos)->Type(), expected[i].type) << pos;
        // The value must be the missing marker that the number service recognises.
        EXPECT_TRUE(ModMain::Num().IsMissing(list->ItemValue(pos))) << pos;
    }
    // Position 5 is the date field. Its name is compared with the catalog's own answer, so the
    // check holds in whichever language the catalog gives.
    EXPECT_EQ(list->Desc(5)->Name(), ModMain::Catalog().Lookup("Last validated", ""));
}

}  // namespace
}  // namespace zuno
