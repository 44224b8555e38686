/*
 * Checks that control properties, methods and click handlers work the same whether they are
 * reached by name or through typed C++ calls. Many tests write a value one way and read it back
 * the other, so a name bound to the wrong member shows up. Calls that should be refused run inside
 * ErrorOf, which turns a RuntimeError into its number and gives 0 when none is raised. The fixture
 * resets the in-process classes after each test, so the test that creates controls by ProgId first
 * registers the control classes itself.
 */
#include <memory>

#include "host/ProgIds.h"
#include "host/QVSpread.h"
#include "host/UCZUNO.h"
#include "tests/workbench/controls/ControlsFixture.h"
#include "workbench/controls/ControlClasses.h"
#include "workbench/controls/LabelControl.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"

namespace zuno::workbench {
namespace {

using BindingTest = ControlsTest;

TEST_F(BindingTest, NegativeSizeRaises380AndKeepsTheOldValue) {
    QVPicButtonControl button;
    button.SetHeight(345);
    // Height is refused through the typed setter and Width through the put by name, so both paths
    // have to apply the range check.
    EXPECT_EQ(ErrorOf([&] { button.SetHeight(-1); }), ErrorNumbers::kInvalidPropertyValue);
    EXPECT_EQ(ErrorOf([&] { button.InvokeByName("Width", CallKind::PropertyPut, {-5}); }),
              ErrorNumbers::kInvalidPropertyValue);
    // The refused -1 leaves the 345 stored before it. No put of Width succeeded, so 1200 is the
    // width the button starts with.
    EXPECT_EQ(button.Height(), 345);
    EXPECT_EQ(button.Width(), 1200);
    button.SetTop(-90);  // positions may be negative
    EXPECT_EQ(button.Top(), -90);
}

TEST_F(BindingTest, PropertiesAreReachedByNameIgnoringCase) {
    auto spread = std::make_shared<QVSpreadControl>();
    CallByName(spread, "NRCOLS", CallKind::PropertyPut, {2});
    // The name is a path: col(2) yields the column's descriptor, and Unit is then put on that. The
    // column count is already 2, so the index is within range.
    CallByName(spread, "col(2).Unit", CallKind::PropertyPut, {"nm"});
    CallByName(spread, "PopupCode", CallKind::PropertyPut, {76});
    CallByName(spread, "enablepopup", CallKind::PropertyPut, {true});
    CallByName(spread, "CellValidation", CallKind::PropertyPut, {true});  // kept in the bag
    // The value is text on purpose: the put converts "120" to the number that Left returns below.
    CallByName(spread, "Left", CallKind::PropertyPut, {"120"});
    EXPECT_EQ(spread->ColCount(), 2);
    EXPECT_EQ(spread->ColDesc(2)->Unit(), "nm");
    EXPECT_EQ(spread->PopupCode(), 76);
    EXPECT_TRUE(spread->PopupEnabled());
    EXPECT_EQ(spread->Left(), 120);
    EXPECT_EQ(CallByName(spread, "cellvalidation", CallKind::PropertyGet), Variant(true));
    EXPECT_EQ(CallByName(spread, "COL(2).unit", CallKind::PropertyGet), Variant("nm"));

    bool listed = false;
    // The comparison is case-sensitive: the bag lists the name as it was spelled in the put, even
    // after a read in lower case.
    for (const auto& [name, value] : spread->Properties())
        listed = listed || (name == "CellValidation" && value == Variant(true));
    EXPECT_TRUE(listed) << "bag properties are enumerated";

    auto label = std::make_shared<LabelControl>();
    CallByName(label, "caption", CallKind::PropertyPut, {"Wavelength:"});
    EXPECT_EQ(label->Caption(), "Wavelength:");
}

// Each control class declares a property once; the name it is listed under and every other
// name it answers to reach the same value, and the listing reads back by name.
TEST_F(BindingTest, ListedNamesAndTheirOtherSpellingsReachOneProperty) {
    // The value is put under the name in other, then looked for under listed, which must match the
    // spelling given by Properties() exactly.
    struct Case {
        std::shared_ptr<ControlBase> control;
        const char* other;
        const char* listed;
        Variant value;
    };
    // Each row has a control of its own, so no value carries over. The two spread rows go in
    // opposite directions: nrcols is the listed name for columns, but RowCount is the one for
    // rows.
    const Case cases[] = {
        {std::make_shared<QVEntryControl>(), "paramid", "id", Variant("Wl")},
        {std::make_shared<QVEntryControl>(), "RangeText", "range", Variant("[1;5]")},
        {std::make_shared<QVEntryControl>(), "text", "Value", Variant(3.5)},
        {std::make_shared<QVPicButtonControl>(), "PictureLeft", "PicLeft", Variant(40)},
        {std::make_shared<QVSpreadControl>(), "colcount", "nrcols", Variant(3)},
        {std::make_shared<QVSpreadControl>(), "nrrows", "RowCount", Variant(4)},
    };
    for (const Case& c : cases) {
        c.control->InvokeByName(c.other, CallKind::PropertyPut, {c.value});
        EXPECT_EQ(c.control->InvokeByName(c.listed, CallKind::PropertyGet, {}), c.value) << c.other;
        bool listed = false;
        // Every listed pair is read back, not just the one under test, so a name that is listed
        // but cannot be read by name fails here too.
        for (const auto& [name, value] : c.control->Properties()) {
            EXPECT_EQ(c.control->InvokeByName(name, CallKind::PropertyGet, {}), value) << name;
            listed = listed || (name == c.listed && value == c.value);
        }
        EXPECT_TRUE(listed) << c.listed;
    }
}

TEST_F(BindingTest, ReadOnlyAndReadOnlyByNamePropertiesRefuseAValue) {
    QVGraphControl graph;
    // Name is known but read-only, and has its own error. PopupCount can be read in C++, yet a put
    // by name is answered as if the member did not exist.
    EXPECT_EQ(ErrorOf([&] { graph.InvokeByName("Name", CallKind::PropertyPut, {"g"}); }),
              ErrorNumbers::kReadOnlyProperty);
    MenuItemControl item;
    EXPECT_EQ(ErrorOf([&] { item.InvokeByName("PopupCount", CallKind::PropertyPut, {2}); }),
              ErrorNumbers::kNoSuchMember);
    const auto props = graph.Properties();
    // An assertion that stops the test, because the next line indexes the list. Index 9 is the
    // tenth entry, so nine common properties come before the first axis.
    ASSERT_GT(props.size(), 10u);
    EXPECT_EQ(props[9].first, "axismin1") << "axes follow the common properties";
    // The digit at the end of the name selects the axis: AxisMin2 reads AxisMin(2).
    EXPECT_EQ(graph.InvokeByName("AxisMin2", CallKind::PropertyGet, {}), Variant(graph.AxisMin(2)));
}

TEST_F(BindingTest, UnknownNamesRaise438) {
    auto graph = std::make_shared<QVGraphControl>();
    EXPECT_EQ(ErrorOf([&] { CallByName(graph, "Frobnicate", CallKind::PropertyGet); }),
              ErrorNumbers::kNoSuchMember);
    EXPECT_EQ(ErrorOf([&] { CallByName(graph, "Frobnicate", CallKind::PropertyPut, {1}); }),
              ErrorNumbers::kNoSuchMember);
    EXPECT_EQ(ErrorOf([&] { CallByName(graph, "Frobnicate", CallKind::Method); }),
              ErrorNumbers::kNoSuchMember);
    // The axis name is recognised but 3 is no valid axis, so the error concerns the subscript and
    // not the member.
    EXPECT_EQ(ErrorOf([&] { CallByName(graph, "axismin3", CallKind::PropertyPut, {1}); }),
              ErrorNumbers::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { CallByName(graph, "LegendPosition", CallKind::PropertyPut, {2}); }), 0);
}

TEST_F(BindingTest, ReleaseExtenderByNameDropsHostReferences) {
    auto panel = std::make_shared<PanelControl>();
    auto button = std::make_shared<QVPicButtonControl>();
    // The 2 is the control's index, which the click handler receives as its argument.
    button->SetIdentity("QVPModScan", 2);
    button->SetContainer(panel);
    int clicks = 0, index = 0;
    button->SetOnClick([&](int32_t i) {
        ++clicks;
        index = i;
    });
    EXPECT_TRUE(button->UserClick());
    EXPECT_EQ(index, 2);
    button->SetEnabled(false);
    EXPECT_FALSE(button->UserClick());
    // Enabled again so that, after the release, only the dropped handler can keep a click from
    // being counted.
    button->SetEnabled(true);

    CallByName(button, "releaseextender", CallKind::Method);
    EXPECT_TRUE(button->Released());
    EXPECT_EQ(button->Container(), nullptr);
    button->UserClick();
    // Of the three clicks only the first counts: the second met a disabled button and the third
    // came after the release.
    EXPECT_EQ(clicks, 1);
}

TEST_F(BindingTest, PopupMenuLetsTheScriptChooseAnItem) {
    auto popup = std::make_shared<MenuItemControl>();
    auto copy = std::make_shared<MenuItemControl>();
    int copies = 0;
    copy->SetOnClick([&] { ++copies; });
    popup->PopupMenu(10, 20);
    EXPECT_EQ(copies, 0);
    // The choice has to be made beforehand, since PopupMenu runs the chosen item's click handler
    // before it returns.
    popup->ChooseOnNextPopup(copy);
    popup->PopupMenu(30, 40);
    EXPECT_EQ(copies, 1);
    // The popup that ended without a choice is counted too, while the position is that of the
    // latest one: 30, not 10.
    EXPECT_EQ(popup->PopupCount(), 2);
    EXPECT_EQ(popup->LastPopupX(), 30);
}

TEST_F(BindingTest, EveryControlIsCreatedByItsProgId) {
    RegisterControlClasses();
    EXPECT_TRUE(New<QVEntry>(ProgIds::kQVEntry));
    EXPECT_TRUE(New<QVPicButton>(ProgIds::kQVPicButton));
    EXPECT_TRUE(New<QVSpread>(ProgIds::kQVSpread));
    EXPECT_TRUE(New<QVGraph>(ProgIds::kQVGraph));
    EXPECT_TRUE(New<UCZUNO>(ProgIds::kUCZUNO));
    EXPECT_TRUE(New<Panel>(ProgIds::kPanel));
    EXPECT_TRUE(New<Label>(ProgIds::kLabel));
    EXPECT_TRUE(New<MenuItem>(ProgIds::kMenuItem));
    auto entry = New<Control>(ProgIds::kQVEntry);
    EXPECT_TRUE(Query<QVEntryControl>(entry)) << "scripts reach the user actions";
}

}  // namespace
}  // namespace zuno::workbench
