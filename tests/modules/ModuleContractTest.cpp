// The acquisition-module contract both modules share: pages, rights, instrument, menus, titles,
// localisation and the end of a run.

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"
#include "platform/Dispatch.h"
#include "scan3d/UCScan3D.h"
#include "tempscan/UCTempScan.h"
#include "tests/modules/ModuleFixture.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/simulator/SimulatedServer.h"

namespace zuno::testing {
namespace {

using scan3d::UCScan3D;
using tempscan::UCTempScan;

class ModuleContract : public ModuleFixture {};

// Goes through the by-name call, so it works for a control of whichever class FindControl returns.
std::string Caption(const ControlPtr& control) {
    return CallByName(control, "Caption", CallKind::PropertyGet).AsText();
}

// The first three flags are the situation to set up; the remaining fields are the state expected
// after DisplayPage.
struct PageCase {
    const char* name;
    bool mayEdit;
    bool showDetails;
    bool locked;
    bool panelsVisible, instVisible, showButton, hideButton;
    int32_t setupHeight;
};

// The edit right decides whether panels and buttons show, the details flag which button shows and
// whether PnlInst does, and the lock only whether panels are enabled. Heights add up from the
// visible parts: 1125 + 1035 + 45 = 2205 without details, 5220 with the 3015 of the details, and 0
// without the right.
TEST_F(ModuleContract, DisplayPageFollowsRightsDetailsAndLockWhateverThePage) {
    const PageCase cases[] = {
        {"no right to edit", false, false, false, false, false, false, false, 0},
        {"editor, locked", true, false, true, true, false, true, false, 1125 + 1035 + 45},
        {"editor with details", true, true, false, true, true, false, true, 1125 + 1035 + 45 + 3015},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new module for each case, since details shown in one case would otherwise carry over
        // to the next.
        auto m = Make<UCScan3D>();
        SetUpModule(*m, c.mayEdit);
        m->Resize(11475, 9000);
        m->DisplayPage(1, false);
        if (c.showDetails) {
            ASSERT_TRUE(Query<workbench::QVPicButtonControl>(m->FindControl("QVPShowDetails", -1))
                            ->UserClick());
        }
        // Drops the events of the preparing calls, so that exactly the three calls below are
        // counted.
        Events().clear();
        for (int32_t page : {1, 2, 77}) m->DisplayPage(page, c.locked);

        for (const char* panel : {"PnlSetupScan1", "PnlSetupScan2"}) {
            EXPECT_EQ(m->FindControl(panel, -1)->Visible(), c.panelsVisible) << panel;
            // Enabled depends on the lock alone: in the first case the panels are hidden and yet
            // enabled.
            EXPECT_EQ(m->FindControl(panel, -1)->Enabled(), !c.locked) << panel;
        }
        EXPECT_EQ(m->FindControl("PnlInst", -1)->Visible(), c.instVisible);
        EXPECT_EQ(m->FindControl("PnlInst", -1)->Enabled(), !c.locked);
        EXPECT_EQ(m->FindControl("QVPShowDetails", -1)->Visible(), c.showButton);
        EXPECT_EQ(m->FindControl("QVPHideDetails", -1)->Visible(), c.hideButton);
        EXPECT_EQ(m->SetupHeight(), c.setupHeight);
        // Each call announces the views: GraphSelected (1) with the graph's code, then
        // SpreadSelected (2) with 0.
        const std::vector<std::pair<int32_t, int32_t>> announce = {{1, 124}, {2, 0}};
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int i = 0; i < 3; ++i) expected.insert(expected.end(), announce.begin(), announce.end());
        EXPECT_EQ(Events(), expected);
    }
}

TEST_F(ModuleContract, TemperatureModuleAnnouncesTheSameOrderWithItsOwnDispatchIds) {
    auto m = Make<UCTempScan>();
    SetUpModule(*m, true);
    m->Resize(10665, 10000);
    m->DisplayPage(1, false);
    // GraphSelected is dispatch id 2 and SpreadSelected 1 in this module, raised in the same order.
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{2, 124}, {1, 0}}));
    // The two panels and the margin give 1965; the details are not shown, so they add nothing.
    EXPECT_EQ(m->SetupHeight(), 960 + 960 + 45);
}

// An instrument offered under another number is ignored but still answered with 0, so the caller
// gets no sign that it was not taken.
TEST_F(ModuleContract, SetInstrumentTakesOnlyTheFirstInstrument) {
    auto m = Make<UCScan3D>();
    SetUpModule(*m, true);
    auto other = std::make_shared<workbench::InstInfoImpl>();
    other->SetConfigValue("MaxBaseValid", "0 h");
    EXPECT_EQ(m->SetInstrument(2, other), 0);
    // Still the first instrument: its configuration decides, not the one offered as number 2.
    EXPECT_EQ(m->UpdateConfigDisplay(), 0);
    EXPECT_EQ(m->UsedInstType(5), "ZUNS");
    EXPECT_EQ(Make<UCTempScan>()->UsedInstType(1), "ZUNO");
    EXPECT_EQ(m->NrUsedInstruments(), 1);
}

// Number 2 must not create a server, whereas number 1 creates a new one even for the same
// instrument. The old server has to be released at that point, not when the module ends.
TEST_F(ModuleContract, ASecondSetInstrumentReplacesTheProxy) {
    // Count the server objects the proxies create, and which are still alive.
    int created = 0;
    // Weak pointers, because a shared one would keep each server alive and the check for the
    // released server could not succeed.
    std::vector<std::weak_ptr<Server>> servers;
    ComponentRuntime::RegisterClass(ProgIds::kServer, [&]() -> UnknownPtr {
        auto server = std::make_shared<workbench::SimulatedServer>(host_->Instrument());
        ++created;
        servers.push_back(server);
        return std::static_pointer_cast<Server>(server);
    });
    auto m = Make<UCScan3D>();
    SetUpModule(*m, true);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(m->SetInstrument(2, host_->InstrumentInfo()), 0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(m->SetInstrument(1, host_->InstrumentInfo()), 0);
    // Has to stop the test on failure, as servers[1] is accessed below.
    ASSERT_EQ(created, 2);
    EXPECT_TRUE(servers[0].expired());  // the first proxy and its server are gone
    EXPECT_FALSE(servers[1].expired());
}

// Failing to create the server comes back as code 429 instead of an exception reaching the host.
TEST_F(ModuleContract, AnUnregisteredInstrumentServerFailsSetInstrument) {
    ComponentRuntime::UnregisterClass(ProgIds::kServer);
    auto m = Make<UCScan3D>();
    EXPECT_EQ(m->SetInstrument(1, host_->InstrumentInfo()), 429);
}

// The index is passed by reference; 42 must survive, so a caller may not expect it to be filled
// in.
TEST_F(ModuleContract, MeasureSetupDoesNothing) {
    auto m = Make<UCScan3D>();
    int32_t setupIdx = 42;
    EXPECT_EQ(m->MeasureSetup(1, 1, nullptr, setupIdx), 0);
    EXPECT_EQ(setupIdx, 42);
}

// "graph" and "TABLE" reach their views despite the case. "Chart" names neither, so "Zoom" is
// dropped silently and both views keep their last command.
TEST_F(ModuleContract, MenuCommandsReachTheNamedViewIgnoringCase) {
    auto m = Make<UCScan3D>();
    auto graph = Query<workbench::QVGraphControl>(m->FindControl("QVGResult", -1));
    auto table = Query<workbench::QVSpreadControl>(m->FindControl("QVSResult", -1));
    std::string command = "Copy";
    m->HandleMenuCommand("graph", command);
    EXPECT_EQ(graph->LastMenuCommand(), "Copy");
    command = "Print";
    m->HandleMenuCommand("TABLE", command);
    EXPECT_EQ(table->LastMenuCommand(), "Print");
    command = "Zoom";
    m->HandleMenuCommand("Chart", command);
    EXPECT_EQ(graph->LastMenuCommand(), "Copy");
    EXPECT_EQ(table->LastMenuCommand(), "Print");
}

TEST_F(ModuleContract, ClearMethodTitleIsTheLocalisedNewAndTheModuleCaption) {
    auto scan = Make<UCScan3D>();
    auto temp = Make<UCTempScan>();
    scan->ClearMethod();
    temp->ClearMethod();
    EXPECT_EQ(scan->ModuleTitle(), "New Tavorex 3D");
    EXPECT_EQ(temp->ModuleTitle(), "New ZizeVadi");

    // The title is built when ClearMethod runs, so the method is cleared again after the language
    // change. Only the word for "New" changes; the module caption stays as it is.
    host_->Services().catalog->LoadLanguage("de");
    const std::string neu = host_->Services().catalog->Lookup("New", "");
    ASSERT_NE(neu, "New");
    scan->ClearMethod();
    EXPECT_EQ(scan->ModuleTitle(), neu + " Tavorex 3D");
}

// Ending a run reports success in both situations: with no instrument set, and with LockInstrument
// raising error 70. A null method is accepted too.
TEST_F(ModuleContract, ExitMeasurementSucceedsEvenWhenNothingCanBeUnlocked) {
    auto m = Make<UCScan3D>();
    EXPECT_EQ(m->ExitMeasurement(nullptr), 0);  // no instrument at all
    SetUpModule(*m, true);
    host_->Instrument().Faults().Add(workbench::Fault::Raise("LockInstrument", 70, "Permission denied"));
    EXPECT_EQ(m->ExitMeasurement(nullptr), 0);
}

TEST_F(ModuleContract, LocalizeControlAppliesTheSectionByNameAndIndex) {
    host_->Services().catalog->LoadLanguage("de");
    auto m = Make<UCScan3D>();
    m->LocalizeControl();
    auto catalogText = [&](const char* english) {
        return host_->Services().catalog->Lookup(english, english);
    };
    // Both buttons share the name QVPModScan and differ only by index. Distinct captions show that
    // the index takes part in the lookup; by name alone both would get the same text. Controls
    // outside such an array are found with -1.
    const std::string add = Caption(m->FindControl("QVPModScan", 1));
    const std::string del = Caption(m->FindControl("QVPModScan", 2));
    EXPECT_NE(add, "Add Region");
    EXPECT_NE(del, "Delete Region");
    EXPECT_NE(add, del);
    EXPECT_NE(Caption(m->FindControl("QVPShowDetails", -1)), "Show Details");
    (void)catalogText;
}

}  // namespace
}  // namespace zuno::testing
