// Page layout, detail toggling and the result views of both modules.

#include <filesystem>
#include <fstream>

#include "platform/Services.h"
#include "scan3d/UCScan3D.h"
#include "tempscan/UCTempScan.h"
#include "tests/modules/ModuleFixture.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"

namespace zuno::testing {
namespace {

using scan3d::UCScan3D;
using tempscan::UCTempScan;

// The helpers look controls up with index -1, so they suit only controls that are not part of an
// indexed array. Click passes on the result of UserClick, which lets a test stop when the click
// was not accepted.
class ModuleLayout : public ModuleFixture {
  protected:
    bool Click(UserControl& m, const char* button) {
        return Query<workbench::QVPicButtonControl>(m.FindControl(button, -1))->UserClick();
    }
    int32_t Top(UserControl& m, const char* name) { return m.FindControl(name, -1)->Top(); }
    int32_t Height(UserControl& m, const char* name) { return m.FindControl(name, -1)->Height(); }
};

// With details the setup takes 5220 of the 9000, leaving 3780 for the views. The panels then stack
// with gaps of 15: the first at 3780 + 15 = 3795, the second at 3795 + 1125 + 15 = 4935, the
// instrument panel at 4935 + 1035 + 15 = 5985.
TEST_F(ModuleLayout, ShowAndHideDetailsStackThePanelsBelowTheViews) {
    auto m = Make<UCScan3D>();
    SetUpModule(*m, true);
    m->Resize(11475, 9000);
    m->DisplayPage(1, false);

    ASSERT_TRUE(Click(*m, "QVPShowDetails"));
    EXPECT_EQ(m->SetupHeight(), 5220);
    EXPECT_EQ(Height(*m, "QVGResult"), 3780);
    EXPECT_EQ(Height(*m, "QVSResult"), 3780);
    EXPECT_EQ(Top(*m, "PnlSetupScan1"), 3795);
    EXPECT_EQ(Top(*m, "PnlSetupScan2"), 4935);
    EXPECT_EQ(Top(*m, "PnlInst"), 5985);
    // The button is placed from the bottom edge of the control, here at 8550, and not from the
    // panels above it.
    EXPECT_EQ(Top(*m, "QVPHideDetails"), 9000 - 450);
    EXPECT_TRUE(m->FindControl("PnlInst", -1)->Visible());
    EXPECT_EQ(m->FindControl("UCZUNO", -1)->Width(), 11475 + 15 - 30);

    // Hiding gives the 3015 of the details back to the views: the setup shrinks to 2205 and the
    // graph grows to 6795.
    ASSERT_TRUE(Click(*m, "QVPHideDetails"));
    EXPECT_EQ(m->SetupHeight(), 2205);
    EXPECT_EQ(Height(*m, "QVGResult"), 9000 - 2205);
    EXPECT_FALSE(m->FindControl("PnlInst", -1)->Visible());
    EXPECT_TRUE(m->FindControl("QVPShowDetails", -1)->Visible());
    EXPECT_FALSE(m->FindControl("QVPHideDetails", -1)->Visible());
}

// The host withdraws the edit right while the details are shown: the instrument panel goes and
// leaves no band behind; with the right back it returns, details still shown.
TEST_F(ModuleLayout, WithdrawnEditRightWithDetailsShownLetsTheViewsFillTheControl) {
    // Takes the module as auto& so that one sequence serves both classes. withRight is the setup
    // height with details shown, and first names the module's first panel, which differs between
    // the two.
    auto check = [&](auto& m, int32_t withRight, const char* first) {
        m.DisplayPage(1, false);
        ASSERT_TRUE(Click(m, "QVPShowDetails"));
        host_->UserRights()->AllowAll(false);
        // SetupModule hands over the changed rights and the DisplayPage after it applies them to
        // the layout; the checks rely on both calls, in this order.
        ASSERT_EQ(m.SetupModule(host_->UserConfig(), host_->UserRights()), 0);
        m.DisplayPage(1, false);
        EXPECT_FALSE(m.FindControl("PnlInst", -1)->Visible());
        EXPECT_FALSE(m.FindControl(first, -1)->Visible());
        EXPECT_EQ(Height(m, "QVGResult"), 9000);
        EXPECT_EQ(Height(m, "QVSResult"), 9000);

        host_->UserRights()->AllowAll(true);
        ASSERT_EQ(m.SetupModule(host_->UserConfig(), host_->UserRights()), 0);
        m.DisplayPage(1, false);
        EXPECT_TRUE(m.FindControl("PnlInst", -1)->Visible());
        // The hide button shows again without another click, so the details flag has to survive
        // the time without the right.
        EXPECT_TRUE(m.FindControl("QVPHideDetails", -1)->Visible());
        EXPECT_EQ(Height(m, "QVGResult"), 9000 - withRight);
    };
    {
        SCOPED_TRACE("UCScan3D");
        auto m = Make<UCScan3D>();
        SetUpModule(*m, true);
        m->Resize(11475, 9000);
        check(*m, 5220, "PnlSetupScan1");
        EXPECT_EQ(m->SetupHeight(), 5220);
    }
    {
        SCOPED_TRACE("UCTempScan");
        auto m = Make<UCTempScan>();
        SetUpModule(*m, true);
        m->Resize(10665, 9000);
        // The sum is 5550, which leaves 3450 for the graph.
        check(*m, 960 + 960 + 45 + 3585, "PnlScan");
    }
}

// With a setup height of 1965 the views end at 7035. PnlScan starts 45 below that, at 7080, while
// PnlSetup is still placed with the usual gaps of 15: 7035 + 15 + 960 + 15 = 8025. The two offsets
// are independent, so changing one does not move the other.
TEST_F(ModuleLayout, TemperatureModuleMovesItsFirstPanelBelowTheResultPanel) {
    auto m = Make<UCTempScan>();
    SetUpModule(*m, true);
    m->Resize(10665, 9000);
    m->DisplayPage(1, false);
    const int32_t setup = 960 + 960 + 45;
    EXPECT_EQ(Height(*m, "QVGResult"), 9000 - setup);
    EXPECT_EQ(m->FindControl("QVGResult", -1)->Left(), 0);
    EXPECT_EQ(Top(*m, "PnlScan"), 9000 - setup + 45);
    EXPECT_EQ(Top(*m, "PnlSetup"), 9000 - setup + 15 + 960 + 15);
}

// With details the setup needs 5220, so a height of 2000 would leave the views -3220. They keep
// their earlier 3780, but the remaining steps must still run: the page takes the new height, the
// button moves to 1550, and a later lock still disables the instrument panel.
TEST_F(ModuleLayout, AControlSmallerThanItsPanelsKeepsWorking) {
    auto m = Make<UCScan3D>();
    SetUpModule(*m, true);
    m->Resize(11475, 9000);
    m->DisplayPage(1, false);
    ASSERT_TRUE(Click(*m, "QVPShowDetails"));
    m->Resize(1000, 2000);  // the views would need a negative height: that step is skipped
    EXPECT_EQ(Height(*m, "QVGResult"), 3780);
    EXPECT_EQ(m->FindControl("PgSetup", -1)->Height(), 2000);
    EXPECT_EQ(Top(*m, "QVPShowDetails"), 2000 - 450);
    m->DisplayPage(1, true);
    EXPECT_FALSE(m->FindControl("PnlInst", -1)->Enabled());
}

// These are the settings straight after creation, before any rights, instrument or method are
// given. In both modules the table starts with a single column whose ID equals the caption of the
// graph's axis 1.
TEST_F(ModuleLayout, ViewsStartWithTheModulesAxes) {
    auto scan = Make<UCScan3D>();
    auto temp = Make<UCTempScan>();
    auto g3 = Query<QVGraph>(scan->FindControl("QVGResult", -1));
    auto gt = Query<QVGraph>(temp->FindControl("QVGResult", -1));
    EXPECT_EQ(g3->AxisCaption(1), "Wl");
    EXPECT_EQ(g3->AxisUnit(1), "nm");
    EXPECT_EQ(g3->AxisMin(1), 400);
    EXPECT_EQ(g3->AxisMax(1), 700);
    EXPECT_EQ(g3->AxisUnit(2), "%");
    EXPECT_EQ(g3->AxisMax(2), 100);
    EXPECT_EQ(g3->AxisFormat(2), "0.00");
    EXPECT_EQ(gt->AxisCaption(1), "Temp");
    EXPECT_EQ(gt->AxisUnit(1), "°C");
    EXPECT_EQ(gt->AxisMin(1), 25);
    EXPECT_EQ(gt->AxisMax(1), 50);
    EXPECT_EQ(gt->AxisCaption(2), "Intensity");
    EXPECT_EQ(gt->AxisUnit(2), "#");
    EXPECT_EQ(gt->AxisMax(2), 100);
    EXPECT_TRUE(scan->FindControl("QVGResult", -1)->Visible());
    EXPECT_FALSE(scan->FindControl("QVSResult", -1)->Visible());
    auto t3 = Query<QVSpread>(scan->FindControl("QVSResult", -1));
    ASSERT_EQ(t3->ColCount(), 1);
    EXPECT_EQ(t3->ColDesc(1)->ID(), "Wl");
    auto tt = Query<QVSpread>(temp->FindControl("QVSResult", -1));
    ASSERT_EQ(tt->ColCount(), 1);
    EXPECT_EQ(tt->ColDesc(1)->ID(), "Temp");
}

// The view that becomes visible is announced first with its own code, then the hidden one with 0.
// Switching to the table gives 2 with 76 and then 1 with 0; switching back gives 1 with 124 and
// then 2 with 0.
TEST_F(ModuleLayout, SwitchingViewsAnnouncesTheVisibleViewsMenu) {
    auto m = Make<UCScan3D>();
    auto graph = Query<workbench::QVGraphControl>(m->FindControl("QVGResult", -1));
    auto table = Query<workbench::QVSpreadControl>(m->FindControl("QVSResult", -1));
    ASSERT_TRUE(graph->UserRequestTable());
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{2, 76}, {1, 0}}));
    EXPECT_FALSE(m->GraphShown());
    EXPECT_TRUE(table->Visible());
    Events().clear();
    ASSERT_TRUE(table->UserRequestGraph());
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{1, 124}, {2, 0}}));
    EXPECT_TRUE(m->GraphShown());
}

// A save dialog that chooses the given file, or cancels when it is empty.
class ChosenFileDialog : public FileDialogs {
  public:
    explicit ChosenFileDialog(std::string file) : file_(std::move(file)) {}
    int32_t GetOpenFileName(OpenFileName&) override { return 0; }
    // Returns 1 with the file filled in for a choice and 0 for a cancel, and counts each request,
    // so a test can tell a cancelled dialog from one that never opened.
    int32_t GetSaveFileName(OpenFileName& ofn) override {
        ++shown;
        if (file_.empty()) return 0;
        ofn.file = file_;
        return 1;
    }
    int shown = 0;

  private:
    std::string file_;
};

class TableSave : public ModuleLayout {
  protected:
    // The dialogs are set through a static call and would stay in place for later tests, so they
    // are reset before the host goes down.
    void TearDown() override {
        PlatformServices::SetFileDialogs(nullptr);
        ModuleLayout::TearDown();
    }
    void SaveThrough(const std::string& chosen) {
        // Kept in a member so that the test can still read the count after this method returns and
        // the module is gone.
        dialog_ = std::make_shared<ChosenFileDialog>(chosen);
        PlatformServices::SetFileDialogs(dialog_);
        auto m = Make<UCScan3D>();
        host_->Services().env->AddErrorObserver(
            [this](const std::string& t) { errors_.push_back(t); });
        auto graph = Query<workbench::QVGraphControl>(m->FindControl("QVGResult", -1));
        auto table = Query<workbench::QVSpreadControl>(m->FindControl("QVSResult", -1));
        // The graph is the visible view at the start, so the table is brought up first, as a user
        // would do before saving from it.
        ASSERT_TRUE(graph->UserRequestTable());
        ASSERT_TRUE(table->UserRequestSave());
    }
    std::shared_ptr<ChosenFileDialog> dialog_;
    std::vector<std::string> errors_;
};

// The count of 1 proves that the dialog was asked; without it, a save request that went nowhere
// would pass as well.
TEST_F(TableSave, CancelledSaveWritesAndShowsNothing) {
    SaveThrough("");
    EXPECT_EQ(dialog_->shown, 1);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(TableSave, ChosenFileReceivesTheTable) {
    const auto path = std::filesystem::temp_directory_path() / "zuno-module-table.txt";
    // Removes a file left by an earlier run, which could otherwise satisfy the check without
    // anything being saved.
    std::filesystem::remove(path);
    SaveThrough(path.string());
    EXPECT_TRUE(errors_.empty());
    std::ifstream in(path);
    std::string header;
    std::getline(in, header);
    // If the file could not be opened, the header stays empty and this check fails, so it covers
    // the existence of the file too.
    EXPECT_NE(header.find("nm"), std::string::npos);
    std::filesystem::remove(path);
}

// The folder does not exist, so the write cannot succeed. The failure must reach the user as
// exactly one message that is not empty.
TEST_F(TableSave, FailingSaveShowsTheMessageOfTheTablesCode) {
    SaveThrough("/nonexistent-folder/zuno/table.txt");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_FALSE(errors_[0].empty());
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder/zuno/table.txt"));
}

}  // namespace
}  // namespace zuno::testing
