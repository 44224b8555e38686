/*
 * Checks the instrument panel, which keeps a list of named settings. The settings start with
 * built-in values and can be redefined by a setup description, whose ranges then decide what a
 * user may enter. Changes made by code are silent; a user change and LoadSettings raise the
 * notification that the fixture counts in changes_.
 */
#include <memory>

#include "host/ProgIds.h"
#include "tests/workbench/controls/ControlsFixture.h"
#include "workbench/controls/UCZUNOPanel.h"

namespace zuno::workbench {
namespace {

FieldDescPtr Desc(const std::string& id, ValueType type, const std::string& range = {}) {
    FieldDescPtr d = New<FieldDesc>(ProgIds::kFieldDesc);
    d->SetID(id);
    d->SetType(type);
    d->SetRangeText(range);
    return d;
}

class PanelTest : public ControlsTest {
  protected:
    // The base class is set up first, so that its preparations are in place when the panel is
    // created.
    void SetUp() override {
        ControlsTest::SetUp();
        panel_ = std::make_shared<UCZUNOPanel>();
        panel_->SetOnSettingsChanged([this] { ++changes_; });
    }
    std::shared_ptr<UCZUNOPanel> panel_;
    int changes_ = 0;
};

TEST_F(PanelTest, DefaultSettings) {
    PropertyListPtr s = panel_->Settings();
    ASSERT_EQ(s->Count(), 4);
    EXPECT_EQ(panel_->Setting("Ordinate"), Variant("T"));
    EXPECT_EQ(panel_->Setting("slit"), Variant(2.0));
    EXPECT_EQ(panel_->Setting("Wl"), Variant(500.0));
    EXPECT_EQ(panel_->Setting("IntTime"), Variant(1.0));
    s->SetItemValue(1, Variant("A"));
    EXPECT_EQ(panel_->Setting("Ordinate"), Variant("T")) << "Settings gives a copy";
}

TEST_F(PanelTest, OnlyTheUserAndLoadSettingsRaiseSettingsChanged) {
    // Three changes by code, the reset among them, leave the counter at 0. Wl is set after the
    // reset, which is why 650 is read back.
    panel_->SetSetting("Slit", "4");
    panel_->ResetSettings();
    panel_->SetSetting("Wl", 650.0);
    EXPECT_EQ(changes_, 0);
    EXPECT_EQ(panel_->Setting("Wl"), Variant(650.0));

    EXPECT_TRUE(panel_->UserChangeSetting("Ordinate", "A"));
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(panel_->Setting("Ordinate"), Variant("A"));

    PropertyListPtr loaded = New<PropertyList>(ProgIds::kPropertyList);
    // "WL" finds the setting Wl, while "Speed" has no setting to go to and is dropped. The whole
    // load raises one notification, taking the counter from 1 to 2.
    loaded->AddField(Desc("WL", ValueType::Number), Variant(320.0));
    loaded->AddField(Desc("Speed", ValueType::Number), Variant(240.0));
    panel_->LoadSettings(*loaded);
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(panel_->Setting("Wl"), Variant(320.0)) << "keys match ignoring case";
    EXPECT_TRUE(panel_->Setting("Speed").IsEmpty()) << "other keys are no instrument settings";
    EXPECT_EQ(panel_->Settings()->Count(), 4);
}

TEST_F(PanelTest, SetupDescriptionDefinesTheSettings) {
    FieldListPtr desc = New<FieldList>(ProgIds::kFieldList);
    // The description replaces the four built-in settings by its own three. A built-in value stays
    // if the new range allows it, as 500 does in [190;1100]; otherwise the first member of the
    // list is taken, 0.5 for Slit. Lamp has no built-in value and starts with its first member,
    // On.
    desc->Add(Desc("Slit", ValueType::Number, "{0.5;1;4}"));
    desc->Add(Desc("Wl", ValueType::Number, "[190;1100]"));
    desc->Add(Desc("Lamp", ValueType::Text, "{On;Off}"));
    panel_->SetSetupDesc(desc);
    EXPECT_EQ(panel_->Settings()->Count(), 3);
    EXPECT_EQ(panel_->Setting("Slit"), Variant(0.5)) << "built-in 2 is not in the list";
    EXPECT_EQ(panel_->Setting("Wl"), Variant(500.0));
    EXPECT_EQ(panel_->Setting("Lamp"), Variant("On"));

    // 2 is a number but not in the list, and "far" is no number, so the errors differ. Both are
    // raised before anything is stored or notified.
    EXPECT_EQ(ErrorOf([&] { panel_->UserChangeSetting("Slit", 2.0); }),
              ErrorNumbers::kInvalidPropertyValue);
    EXPECT_EQ(ErrorOf([&] { panel_->UserChangeSetting("Wl", "far"); }),
              ErrorNumbers::kTypeMismatch);
    EXPECT_EQ(panel_->Setting("Wl"), Variant(500.0));
    EXPECT_EQ(changes_, 0);

    panel_->SetPanelMode(2);
    panel_->RefreshPanel();
    panel_->LocalizePanel();
    // The log keeps the order of the calls and gives the number of fields for SetSetupDesc.
    // Reading a setting and the refused user changes leave no entry.
    EXPECT_EQ(panel_->CallLog(), (std::vector<std::string>{"SetSetupDesc(3)", "SetPanelMode(2)",
                                                           "RefreshPanel", "LocalizePanel"}));
}

}  // namespace
}  // namespace zuno::workbench
