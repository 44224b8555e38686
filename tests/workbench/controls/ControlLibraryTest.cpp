// The control library's choices: the curve names the graph hands back, and a library that lacks
// a class or a design property.

#include "host/ProgIds.h"
#include "tests/workbench/controls/ControlsFixture.h"
#include "workbench/controls/ControlClasses.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVGraphControl.h"

namespace zuno::workbench {
namespace {

using ControlLibrary = ControlsTest;
using CurveNames = ControlLibrarySettings::CurveNames;

// Only the last parenthesised group goes, so "DNA (2)(10m)" keeps its "(2)". The name must end
// with the closing parenthesis, which leaves "S1(10s" whole, and something must stand before the
// group, or "(10s)" would become empty. An empty group, as in "S1()", is dropped as well.
TEST(BaseCurveName, DropsOnlyAParenthesisedEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"S1(10s)", "S1"},
        {"DNA (2)(10m)", "DNA (2)"},
        {"Run1.S1(1.5h)", "Run1.S1"},
        {"Background", "Background"},
        {"(10s)", "(10s)"},
        {"S1(10s", "S1(10s"},
        {"", ""},
        {"S1()", "S1"},
    };
    for (const auto& [name, base] : cases) EXPECT_EQ(BaseCurveName(name), base) << name;
}

TEST_F(ControlLibrary, TheGraphHandsBackTheNamesOfItsLibrary) {
    // The second pass registers over the first within one test, so a graph created afterwards must
    // follow the newer settings.
    for (CurveNames choice : {CurveNames::Full, CurveNames::Base}) {
        ControlLibrarySettings settings;
        settings.curveNames = choice;
        RegisterControlClasses(settings);
        auto graph = CreateObject<QVGraphControl>(ProgIds::kQVGraph);
        ASSERT_TRUE(graph);
        graph->AddCurve("S1(10s)");
        EXPECT_EQ(graph->CurveName(1), choice == CurveNames::Full ? "S1(10s)" : "S1");
        // The curve itself keeps its whole name: the legend and the pictures show it.
        EXPECT_EQ(graph->CurveAt(1).name, "S1(10s)");
    }
}

TEST_F(ControlLibrary, AMissingClassCannotBeCreatedAndTheOthersCan) {
    ControlLibrarySettings settings;
    settings.missingClass = ProgIds::kQVGraph;
    RegisterControlClasses(settings);
    // Any error number will do here; the test only requires that creation fails.
    EXPECT_NE(ErrorOf([] { (void)ComponentRuntime::CreateObject(ProgIds::kQVGraph); }), 0);
    EXPECT_TRUE(CreateObject<PanelControl>(ProgIds::kPanel));

    // Registering without settings brings the graph class back, so a missing class does not
    // outlast the next registration.
    RegisterControlClasses();  // the full library again
    EXPECT_TRUE(CreateObject<QVGraphControl>(ProgIds::kQVGraph));
}

TEST_F(ControlLibrary, AMissingDesignPropertyRaises438OnThatClassOnly) {
    ControlLibrarySettings settings;
    settings.missingPropertyClass = ProgIds::kPanel;
    settings.missingProperty = "BackColor";
    RegisterControlClasses(settings);
    auto panel = CreateObject<PanelControl>(ProgIds::kPanel);
    // The setting says "BackColor" and the put says "backcolor": the property is missing in any
    // casing, for writing as well as for reading.
    EXPECT_EQ(
        ErrorOf([&] { panel->InvokeByName("backcolor", CallKind::PropertyPut, {Variant(1)}); }),
        438);
    EXPECT_EQ(ErrorOf([&] { panel->InvokeByName("BackColor", CallKind::PropertyGet, {}); }),
              ErrorNumbers::kNoSuchMember);
    // Left still works on the same panel, so only the named property is taken away.
    EXPECT_EQ(ErrorOf([&] { panel->InvokeByName("Left", CallKind::PropertyPut, {Variant(5)}); }),
              0);
    auto graph = CreateObject<QVGraphControl>(ProgIds::kQVGraph);
    // The graph accepts the very name the panel refuses, because the setting applies to one class
    // and property together.
    EXPECT_EQ(
        ErrorOf([&] { graph->InvokeByName("BackColor", CallKind::PropertyPut, {Variant(1)}); }), 0);
}

}  // namespace
}  // namespace zuno::workbench
