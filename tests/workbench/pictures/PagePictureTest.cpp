// The page picture: placement in pixels, what is left out or greyed, text and numbers as the
// user reads them, and the pages of both modules in English and German.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/ModMain.h"
#include "platform/Error.h"
#include "scan3d/UCScan3D.h"
#include "tempscan/UCTempScan.h"
#include "workbench/controls/LabelControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/pictures/PagePicture.h"
#include "workbench/pictures/SvgPlot.h"
#include "workbench/refhost/RunSession.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::workbench {
namespace {

// A page made by hand: controls in collection order, nothing else.
class FakePage : public Implements<UserControl> {
  public:
    std::string Name() const override { return "FakePage"; }
    // Sizes and positions are in twips, 15 to a pixel in the picture: 9000 x 6000 becomes 600 x
    // 400.
    int32_t Width() const override { return 9000; }
    int32_t Height() const override { return 6000; }
    void Resize(int32_t, int32_t) override {}
    WindowHandle Window() const override { return 0; }
    void SetWindow(WindowHandle) override {}
    int32_t ControlCount() const override { return static_cast<int32_t>(controls.size()); }
    // Positions count from 1. An index outside the vector makes at() throw; position 0 turns into
    // a huge unsigned index and throws as well.
    ControlPtr ControlAt(int32_t i) const override { return controls.at(i - 1); }
    // Finds nothing, whatever the name. Tests that look up controls open a real module page
    // instead.
    ControlPtr FindControl(const std::string&, int32_t) const override { return nullptr; }

    // Makes a control, places it and appends it to the page, returning the concrete type so that a
    // test can go on setting it up. Left and top are relative to the container, or to the page
    // when the container is null. The default size of 1500 x 300 twips is 100 x 20 pixels.
    template <class T>
    std::shared_ptr<T> Add(const std::string& name, const ControlPtr& container, int32_t left,
                           int32_t top, int32_t width = 1500, int32_t height = 300) {
        auto c = std::make_shared<T>();
        // Index -1 marks a control outside any control array; the picture then names it without a
        // number in brackets.
        c->SetIdentity(name, -1);
        c->SetContainer(container);
        c->SetLeft(left);
        c->SetTop(top);
        c->SetWidth(width);
        c->SetHeight(height);
        controls.push_back(c);
        return c;
    }

    std::vector<ControlPtr> controls;
};

// A plain substring search. Tests put the delimiters into the part, as in ">Go<", to match a whole
// text and not a piece of a longer one.
bool Has(const std::string& svg, const std::string& part) {
    return svg.find(part) != std::string::npos;
}

class PagePicture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The services outlive a single test, so what an earlier one left is released before the
        // host is built. TearDown goes the other way round: first the host, then the services.
        ModMain::ReleaseServices();
        host_ = std::make_unique<WorkbenchHost>([](const std::string&) {});
    }
    void TearDown() override {
        host_.reset();
        ModMain::ReleaseServices();
    }

    // A panel with an entry and a button inside, a hidden label, and a hidden panel holding a
    // visible label.
    void BuildPage() {
        // In pixels the panel lies at 100, 20 and measures 400 x 200.
        panel_ = page_.Add<PanelControl>("Pnl", nullptr, 1500, 300, 6000, 3000);
        // 16311512 is 0xF8E4D8 with blue in the high byte, so red is D8, green E4 and blue F8, and
        // the picture must say #d8e4f8.
        panel_->SetBackColor(16311512);
        entry_ = page_.Add<QVEntryControl>("QVEWave", panel_, 1500, 150, 3000, 300);
        // The caption column takes 1200 twips, or 80 pixels, of the entry's width; the field
        // begins after it.
        entry_->InvokeByName("labelwidth", CallKind::PropertyPut, {Variant(1200)});
        entry_->InvokeByName("outformat", CallKind::PropertyPut, {Variant("0.0")});
        entry_->InvokeByName("unit", CallKind::PropertyPut, {Variant("nm")});
        entry_->SetCaption("Wave");
        // With the format "0.0" set above, the picture shows 12.3 for this value.
        entry_->SetValue(Variant(12.345));
        button_ = page_.Add<QVPicButtonControl>("QVPGo", panel_, 1500, 900);
        button_->SetCaption("Go");
        auto secret = page_.Add<LabelControl>("LblSecret", panel_, 1500, 1500);
        secret->SetCaption("Secret");
        // Hidden by its own setting, inside a visible panel.
        secret->SetVisible(false);
        auto hidden = page_.Add<PanelControl>("PnlHidden", nullptr, 0, 4000, 3000, 1500);
        hidden->SetVisible(false);
        // The label itself stays visible; it must be left out because its panel is hidden.
        page_.Add<LabelControl>("LblInside", hidden, 150, 150)->SetCaption("Inside");
    }

    FakePage page_;
    std::shared_ptr<PanelControl> panel_;
    std::shared_ptr<QVEntryControl> entry_;
    std::shared_ptr<QVPicButtonControl> button_;
    std::unique_ptr<WorkbenchHost> host_;
};

TEST_F(PagePicture, PlacesControlsInPixelsAddingTheirContainersOffsets) {
    BuildPage();
    const std::string svg = PageToSvg(page_);
    EXPECT_TRUE(Has(svg, "width=\"600\" height=\"400\"")) << "9000 x 6000 twips";
    // The panel at 1500, 300 twips, in its BGR colour.
    EXPECT_TRUE(Has(svg, "<rect x=\"100\" y=\"20\" width=\"400\" height=\"200\" fill=\"#d8e4f8\""))
        << svg;
    // The entry sits 1500, 150 twips into the panel; its field starts after the caption column.
    EXPECT_TRUE(Has(svg, "<text x=\"200\" y=\"43.96\" fill=\"#000000\">Wave<")) << svg;
    // Left is (1500 + 1500 + 1200) / 15 = 280, from the panel, the entry and the caption column;
    // top is (300 + 150) / 15 = 30.
    EXPECT_TRUE(Has(svg, "<rect x=\"280\" y=\"30\"")) << svg;
}

TEST_F(PagePicture, LeavesOutHiddenControlsAndGreysDisabledOnes) {
    BuildPage();
    button_->SetEnabled(false);
    const std::string svg = PageToSvg(page_);
    for (const char* shown : {">Wave<", ">12.3<", ">nm<", ">Go<"})
        EXPECT_TRUE(Has(svg, shown)) << shown;
    // Both captions and control names are looked for, so a hidden control may not leave even an
    // empty element with its name behind.
    for (const char* hidden : {"Secret", "LblSecret", "Inside", "PnlHidden"})
        EXPECT_FALSE(Has(svg, hidden)) << hidden;
    EXPECT_TRUE(Has(svg, "data-control=\"QVPGo\" data-disabled=\"true\""));
    EXPECT_TRUE(Has(svg, "fill=\"#8d8d8d\">Go<"));
    // The attribute is written for disabled controls and left out for enabled ones, rather than
    // written as false.
    EXPECT_FALSE(Has(svg, "data-control=\"QVEWave\" data-disabled"));
}

TEST_F(PagePicture, ShowsNumbersInTheEntrysFormatWithTheLanguagesSeparator) {
    BuildPage();
    // The separator is an argument of the drawing call; the entry's value and format stay the
    // same.
    EXPECT_TRUE(Has(PageToSvg(page_, ','), ">12,3<"));
    // From here on the entry shows its Boolean as a tick. The test knows the tick by its stroke
    // width of 1.8, so no other part of this page may be drawn with that width.
    entry_->InvokeByName("ctrltype", CallKind::PropertyPut, {Variant(3)});
    entry_->InvokeByName("datatype", CallKind::PropertyPut, {Variant(1)});
    entry_->SetValue(Variant(true));
    const std::string checked = PageToSvg(page_);
    EXPECT_TRUE(Has(checked, "stroke-width=\"1.8\"")) << "the tick";
    entry_->SetValue(Variant(false));
    EXPECT_FALSE(Has(PageToSvg(page_), "stroke-width=\"1.8\""));
}

TEST_F(PagePicture, EscapesTextsAndShowsControlCharactersAsEscapes) {
    BuildPage();
    // The \x escape takes in as many hex digits as follow it; the > after 01 ends it, leaving a
    // single control character.
    entry_->SetCaption("a<b & \"c\" 'd'\x01>");
    // The name goes into an attribute, where a bare quote would end the value early.
    button_->SetIdentity("Q&\"", -1);
    const std::string svg = PageToSvg(page_);
    // XML 1.0 does not allow the character U+0001, not even as a numeric reference, so the picture
    // spells it out as a backslash, x, 0 and 1.
    EXPECT_TRUE(Has(svg, ">a&lt;b &amp; &quot;c&quot; &apos;d&apos;\\x01&gt;<")) << svg;
    EXPECT_TRUE(Has(svg, "data-control=\"Q&amp;&quot;\""));
    EXPECT_FALSE(Has(svg, "a<b"));
    EXPECT_FALSE(Has(svg, "\x01"));
}

TEST_F(PagePicture, WritingToAMissingFolderRaises75NamingTheFile) {
    BuildPage();
    const std::string path = "/nonexistent-folder/page.svg";
    try {
        WritePageSvg(page_, path);
        // FAIL records the failure and returns from the test; by default it throws nothing, so the
        // handler below does not catch it.
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrorNumbers::kPathFileAccessError);
        EXPECT_TRUE(Has(e.what(), path)) << e.what();
    }
}

// Both modules' pages as a host shows them: set up, defaults, details shown.
class ModulePagePicture : public PagePicture {
  protected:
    // Brings a module page to the state a user would meet, in the order a host does it: setup with
    // rights, instrument, captions, size, page, default method. A language has to be loaded before
    // this call, as the captions are set on the way. The checks are EXPECT and not ASSERT because
    // ASSERT cannot leave a function that returns a value.
    template <class Module>
    std::shared_ptr<Module> Open(int32_t width, int32_t height) {
        auto m = Module::Make();
        host_->UserRights()->AllowAll(true);
        EXPECT_EQ(m->SetupModule(host_->UserConfig(), host_->UserRights()), 0);
        EXPECT_EQ(m->SetInstrument(1, host_->InstrumentInfo()), 0);
        m->LocalizeControl();
        m->UpdateConfigDisplay();
        m->Resize(width, height);
        // False opens the page unlocked; a second call with true locks it.
        m->DisplayPage(1, false);
        m->ClearMethod();
        // One click shows the details and turns the button's caption into "Hide Details", which
        // the tests look for.
        EXPECT_TRUE(Query<QVPicButtonControl>(m->FindControl("QVPShowDetails", -1))->UserClick());
        return m;
    }

    // Every caption a user can see is in the picture; no hidden control is.
    void ExpectCaptionsOfVisibleControlsOnly(const UserControl& page, const std::string& svg) {
        for (int32_t i = 1; i <= page.ControlCount(); ++i) {
            const ControlPtr c = page.ControlAt(i);
            std::string id = c->Name();
            // Members of a control array share a name, so the index is added to tell them apart:
            // index 2 of Opt would be looked for as "Opt(2)".
            if (c->Index() >= 0) id += "(" + std::to_string(c->Index()) + ")";
            bool shown = c->Visible();
            // One hidden container anywhere up the chain hides the control; a null container ends
            // the walk at the page.
            for (ControlPtr k = c->Container(); k; k = k->Container())
                shown = shown && k->Visible();
            std::string caption;
            // Controls of other kinds keep an empty caption and are checked by their name alone.
            if (auto e = Query<QVEntryControl>(c)) caption = e->Caption();
            if (auto b = Query<QVPicButtonControl>(c)) caption = b->Caption();
            if (auto l = Query<LabelControl>(c)) caption = l->Caption();
            if (c->Name().rfind("mnu", 0) == 0) continue;  // menus show only when they pop up
            EXPECT_EQ(Has(svg, "data-control=\"" + id + "\""), shown) << id;
            if (!caption.empty()) {
                // Works in both directions: a hidden control's caption must be absent, so it may
                // not equal any text shown elsewhere on the page. Captions are searched unescaped,
                // which suits texts without & or <.
                EXPECT_EQ(Has(svg, ">" + caption + "<"), shown) << id;
            }
        }
    }

    // Set ZUNO_PICTURE_DIR to keep the pictures for a look.
    static void Keep(const UserControl& page, const std::string& name, char separator = '.') {
        // Nothing is written while the variable is unset. The folder it names has to exist, as
        // writing into a missing one raises an error.
        if (const char* dir = std::getenv("ZUNO_PICTURE_DIR"))
            WritePageSvg(page, std::string(dir) + "/" + name + ".svg", separator);
    }
};

TEST_F(ModulePagePicture, Scan3DPageShowsWhatTheUserSees) {
    auto m = Open<scan3d::UCScan3D>(11475, 9285);
    const std::string svg = PageToSvg(*m);
    Keep(*m, "scan3d-en");
    // 11475 / 15 = 765 and 9285 / 15 = 619.
    EXPECT_TRUE(Has(svg, "width=\"765\" height=\"619\""));
    ExpectCaptionsOfVisibleControlsOnly(*m, svg);
    EXPECT_TRUE(Has(svg, ">Hide Details<"));
    EXPECT_FALSE(Has(svg, "Show Details"));
    EXPECT_TRUE(Has(svg, "data-control=\"UCZUNO\""));
    EXPECT_TRUE(Has(svg, ">Start [s]<")) << "the region grid's column captions";
    EXPECT_EQ(svg, PageToSvg(*m)) << "the same page gives the same text";
    // Minutes are "min" on the page, in the grid's captions and beside the entries alike.
    ASSERT_TRUE(Query<QVEntryControl>(m->FindControl("QVETimeUnit", -1))
                    ->UserEdit(Variant(std::string("min"))));
    // The unit was changed through UserEdit, as if typed, so the page's own handling ran. The bare
    // "m" may then show neither in brackets nor alone.
    const std::string minutes = PageToSvg(*m);
    EXPECT_TRUE(Has(minutes, ">Start [min]<"));
    EXPECT_FALSE(Has(minutes, "[m]"));
    EXPECT_FALSE(Has(minutes, ">m<"));
}

TEST_F(ModulePagePicture, LockedPageGreysTheControlsInItsDisabledPanels) {
    auto m = Open<scan3d::UCScan3D>(11475, 9285);
    // Open left the page unlocked; this locks it.
    m->DisplayPage(1, true);
    const std::string svg = PageToSvg(*m);
    Keep(*m, "scan3d-locked");
    for (const char* name : {"QVEWLHigh", "QVSScan", "UCZUNO"})
        EXPECT_TRUE(Has(svg, std::string("data-control=\"") + name + "\" data-disabled")) << name;
    // The result graph stays usable on a locked page, so being disabled must come from a control
    // or its containers, not from the page as a whole.
    EXPECT_FALSE(Has(svg, "data-control=\"QVGResult\" data-disabled"));
}

TEST_F(ModulePagePicture, TempScanPageShowsWhatTheUserSees) {
    auto m = Open<tempscan::UCTempScan>(10665, 10215);
    const std::string svg = PageToSvg(*m);
    Keep(*m, "tempscan-en");
    ExpectCaptionsOfVisibleControlsOnly(*m, svg);
    EXPECT_TRUE(Has(svg, ">Increasing<"));
    EXPECT_TRUE(Has(svg, ">°C<"));
}

TEST_F(ModulePagePicture, ResultViewsShowTheMeasuredCurvesAndTheTable) {
    auto m = Open<tempscan::UCTempScan>(10665, 10215);
    const WorkbenchHost::ModuleInstance instance{FindKnownModule("ZUNOTempScan"), m, m, nullptr};
    RunPlan plan;
    // Types 30.0 into the entry of that name before the run starts.
    plan.edits = {{"QVETempEnd", Variant(30.0)}};
    plan.outputDir = ::testing::TempDir();
    ASSERT_EQ(RunMeasurement(*host_, instance, plan).code, 0);
    const std::string graph = PageToSvg(*m);
    Keep(*m, "tempscan-graph");
    EXPECT_TRUE(Has(graph, ">Sample 1<")) << "the curve's name in the legend";

    // Asking the graph for its table swaps the views: the graph leaves the picture and the grid
    // takes its place.
    ASSERT_TRUE(Query<QVGraphControl>(m->FindControl("QVGResult", -1))->UserRequestTable());
    const std::string table = PageToSvg(*m);
    Keep(*m, "tempscan-table");
    auto grid = Query<QVSpreadControl>(m->FindControl("QVSResult", -1));
    // Without rows the caption checks below would say nothing about a table filled from a run.
    ASSERT_GE(grid->RowCount(), 1);
    EXPECT_FALSE(Has(table, "data-control=\"QVGResult\""));
    for (int32_t c = 1; c <= grid->ColCount(); ++c) {
        if (!grid->ColVisible(c)) continue;
        const FieldDescPtr d = grid->ColDesc(c);
        // The expected heading is the name alone, or with the unit in brackets: Wave with nm reads
        // "Wave [nm]".
        const std::string caption =
            d->Unit().empty() ? d->Name() : d->Name() + " [" + d->Unit() + "]";
        EXPECT_TRUE(Has(table, ">" + caption + "<")) << caption;
    }
}

// Once the user ended the run no further sample starts, even when the module cleared the
// request at the end of the sample it was measuring; the run still ends and shows its data.
TEST_F(ModulePagePicture, NoSampleStartsOnceTheUserEndedTheRun) {
    auto m = Open<tempscan::UCTempScan>(10665, 10215);
    const WorkbenchHost::ModuleInstance instance{FindKnownModule("ZUNOTempScan"), m, m, nullptr};
    RunPlan plan;
    plan.edits = {{"QVETempEnd", Variant(27.0)}};
    plan.samples = {{"First"}, {"Second"}, {"Third"}};
    plan.outputDir = ::testing::TempDir();
    // Zero until the first point arrives, so userEnded answers false at the start and true from
    // the first point of sample 1 on. Both callbacks refer to this variable, which outlives the
    // run.
    int32_t lastSample = 0;
    plan.onPoint = [&](ResType, int32_t sample, int32_t, int32_t, double) { lastSample = sample; };
    plan.userEnded = [&] { return lastSample >= 1; };
    const RunOutcome outcome = RunMeasurement(*host_, instance, plan);
    // Ending a run early counts as success: the code is 0, and the measured data and the graph are
    // still delivered.
    EXPECT_EQ(outcome.code, 0);
    EXPECT_TRUE(outcome.measured);
    EXPECT_EQ(lastSample, 1) << "the second sample never started";
    EXPECT_FALSE(outcome.graphPath.empty());
}

// A 3D run stopped in its first of two samples: the data keeps the first sample only, so the
// page, the graph and the saved table show what was measured, not the sample that never began.
TEST_F(ModulePagePicture, ASampleTheRunNeverCameToIsNotInTheDataNorShown) {
    auto m = Open<scan3d::UCScan3D>(11475, 9285);
    const WorkbenchHost::ModuleInstance instance{FindKnownModule("ZUNOScan3D"), m, m, nullptr};
    RunPlan plan;
    plan.samples = {{"First"}, {"Never"}};
    // A folder of its own keeps this run's table apart from those other tests save.
    plan.outputDir = ::testing::TempDir() + "/never-started";
    int64_t points = 0;
    plan.onPoint = [&](ResType, int32_t, int32_t, int32_t, double) {
        // The stop is requested once, at exactly the 20th point, while userEnded tests for 20 or
        // more and so stays true if further points still come in.
        if (++points == 20) host_->Services().env->RequestStop();
    };
    plan.userEnded = [&] { return points >= 20; };
    const RunOutcome outcome = RunMeasurement(*host_, instance, plan);
    // Has to be an ASSERT, as the data is dereferenced next.
    ASSERT_TRUE(outcome.measured) << outcome.failedStep;
    ASSERT_EQ(outcome.data->Results().size(), 1u);
    EXPECT_EQ(outcome.data->Results()[0].name, "First");
    // The saved table's first row holds the first scan's value beside its wavelength.
    std::ifstream in(outcome.tablePath);
    std::string header, row;
    ASSERT_TRUE(std::getline(in, header) && std::getline(in, row)) << outcome.tablePath;
    const size_t tab = row.find('\t');
    ASSERT_NE(tab, std::string::npos) << row;
    // The character after the first tab must begin a value; an empty cell would have another tab
    // or the end there. If the tab is the last character, row[tab + 1] is the terminating null,
    // which is valid to read and no digit. The cast is needed because isdigit is undefined for
    // negative char values.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(row[tab + 1]))) << header << "\n" << row;
}

// The tick labels of one axis of a graph picture, in order.
std::vector<std::string> TickLabels(const std::string& svg, const std::string& anchor) {
    // Cuts out the text between the anchor attribute and the next "<", so the attribute has to be
    // the last one in its tag. Labels that do not end in a digit are dropped, which sorts out axis
    // titles using the same anchor: "0.5" stays, "Temp [°C]" goes.
    std::vector<std::string> labels;
    const std::string start = "text-anchor=\"" + anchor + "\">";
    for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        const size_t from = at + start.size();
        const std::string label = svg.substr(from, svg.find('<', from) - from);
        if (!label.empty() && (std::isdigit(static_cast<unsigned char>(label.back())) != 0))
            labels.push_back(label);
    }
    return labels;
}

// Absorbances on an axis the module gave a format of four decimals and the unit "#".
std::shared_ptr<QVGraphControl> AbsorbanceGraph(int32_t curves) {
    auto graph = std::make_shared<QVGraphControl>();
    graph->SetAxisCaption(1, "Temp");
    graph->SetAxisUnit(1, "°C");
    graph->SetAxisMin(1, 25);
    graph->SetAxisMax(1, 95);
    graph->SetAxisCaption(2, "Intensity");
    graph->SetAxisUnit(2, "#");
    graph->SetAxisFormat(2, "0.0000");
    graph->SetAxisMin(2, 0);
    graph->SetAxisMax(2, 100);
    // With no curves asked for, the graph still has its axes, and a test can add curves of its
    // own.
    for (int32_t c = 1; c <= curves; ++c) {
        std::vector<double> x, y;
        for (int i = 0; i <= 70; ++i) {
            x.push_back(25 + i);
            // An S-shaped step of height 0.6 centred at x = 60, each curve 0.05 above the one
            // before. Curve 1 runs from about 0.05 through 0.05 + 0.6 / 2 = 0.35 at 60 to about
            // 0.65 at 95.
            y.push_back(0.05 * c + 0.6 / (1 + std::exp((60.0 - 25 - i) / 3)));
        }
        // AddCurve returns the number under which the curve's data is then set.
        const int32_t k = graph->AddCurve("Sample " + std::to_string(c));
        graph->SetCurveData(k, DataVectorImpl(x), DataVectorImpl(y));
    }
    return graph;
}

TEST(GraphPicture, TicksAreRoundFiveToEightAndInTheUsersDecimalSeparator) {
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(std::string(1, separator));
        PlotLabels labels;
        labels.decimalSeparator = separator;
        const std::string svg = GraphToSvg(*AbsorbanceGraph(3), labels);
        for (const char* anchor : {"end", "middle"}) {
            // Each axis is found by its own text anchor.
            const std::vector<std::string> ticks = TickLabels(svg, anchor);
            SCOPED_TRACE(anchor);
            EXPECT_GE(ticks.size(), 5u);
            EXPECT_LE(ticks.size(), 8u);
            // Looks at the labels of an axis together: 0.00, 0.25, 0.50 pass because one of them
            // ends in 5, while 0.20, 0.40 fail as their last digit is always 0. Labels without a
            // separator do not count.
            bool decimals = false, lastDigitUsed = false;
            for (const std::string& t : ticks) {
                EXPECT_EQ(t.find(separator == '.' ? ',' : '.'), std::string::npos) << t;
                const size_t point = t.find(separator);
                if (point == std::string::npos) continue;
                decimals = true;
                lastDigitUsed = lastDigitUsed || t.back() != '0';
                // For "0.25" this is 4 - 1 - 1 = 2 decimals, the most allowed, although the axis
                // format asks for four.
                EXPECT_LE(t.size() - point - 1, 2u) << "decimals the spacing needs: " << t;
            }
            EXPECT_TRUE(!decimals || lastDigitUsed) << "no decimal that is always zero";
        }
        EXPECT_FALSE(Has(svg, "[#]")) << "no unit for a quantity without one";
        EXPECT_TRUE(Has(svg, ">Intensity<"));
    }
}

TEST(GraphPicture, TheLegendSaysHowManyCurvesItLeavesOut) {
    PlotLabels labels;
    labels.yTitle = "Absorbance [A]";
    labels.note = "last of 2 samples";
    const std::string few = GraphToSvg(*AbsorbanceGraph(3), labels);
    EXPECT_FALSE(Has(few, "more curves"));
    EXPECT_TRUE(Has(few, ">last of 2 samples<"));
    EXPECT_TRUE(Has(few, ">Absorbance [A]<"));
    // A title given in the labels replaces the caption the graph has for that axis.
    EXPECT_FALSE(Has(few, "Intensity"));

    const std::string many = GraphToSvg(*AbsorbanceGraph(40), labels);
    int listed = 0;
    // Adds 1 for each name found. The closing "<" keeps "Sample 1" from matching "Sample 10". How
    // many fit is left to the layout; the test only demands that listed and left out add up to 40.
    for (int c = 1; c <= 40; ++c) listed += Has(many, ">Sample " + std::to_string(c) + "<");
    ASSERT_LT(listed, 40);
    EXPECT_TRUE(Has(many, ">+ " + std::to_string(40 - listed) + " more curves<")) << listed;
    EXPECT_TRUE(Has(many, ">last of 2 samples<"));

    // Too many to read: an even choice from the first to the last, and the legend says so.
    const std::string all = GraphToSvg(*AbsorbanceGraph(200), labels);
    size_t paths = 0;
    // Counts one path per drawn curve, so nothing else in the picture may be drawn as a path.
    for (size_t at = all.find("<path "); at != std::string::npos; at = all.find("<path ", at + 1))
        ++paths;
    EXPECT_EQ(paths, static_cast<size_t>(kChosenCurves));
    EXPECT_TRUE(Has(all, ">Sample 1<"));
    EXPECT_TRUE(Has(all, ">Sample 200<"));
    // Spells out the value of kChosenCurves, so changing that constant means changing this text
    // too.
    EXPECT_TRUE(Has(all, ">12 of 200 curves shown<"));
    EXPECT_FALSE(Has(all, "more curves"));
}

// The modules write minutes "m": a picture says "min", in axis titles and in the curve names
// the module built from a scan's time; other names and units are shown as they are.
TEST(GraphPicture, MinutesReadMinInAxisTitlesAndCurveNames) {
    auto graph = AbsorbanceGraph(0);
    graph->SetAxisCaption(1, "Time");
    graph->SetAxisUnit(1, "m");
    // A name changes only if it ends in a bracket holding a number and "m", with something before
    // the bracket. A minus sign and either decimal separator count as part of the number. The rest
    // stay as they are: seconds, no number, text after the bracket, or nothing before it.
    const std::pair<const char*, const char*> names[] = {
        {"Abs(5m)", "Abs(5 min)"},     {"DNA (2)(-2.5m)", "DNA (2)(-2.5 min)"},
        {"Abs(1,5m)", "Abs(1,5 min)"}, {"Abs(10s)", "Abs(10s)"},
        {"Film(m)", "Film(m)"},        {"Sample 1", "Sample 1"},
        {"Abs(5m) 2", "Abs(5m) 2"},    {"(5m)", "(5m)"}};
    for (const auto& [name, shown] : names) {
        const int32_t k = graph->AddCurve(name);
        graph->SetCurveData(k, DataVectorImpl(std::vector<double>{1, 2}),
                            DataVectorImpl(std::vector<double>{0.1, 0.2}));
    }
    const std::string svg = GraphToSvg(*graph, PlotLabels{});
    EXPECT_TRUE(Has(svg, ">Time [min]<")) << svg;
    for (const auto& [name, shown] : names)
        EXPECT_TRUE(Has(svg, ">" + std::string(shown) + "<")) << name;
    // The unchanged "Abs(5m) 2" does not match here, since a space and not "<" follows its
    // bracket.
    EXPECT_FALSE(Has(svg, ">Abs(5m)<"));
}

TEST_F(ModulePagePicture, AButtonsCaptionFitsTheButton) {
    // Must come before Open, which puts the captions on the controls.
    host_->Services().catalog->LoadLanguage("de");
    auto scan = Open<scan3d::UCScan3D>(11475, 9285);
    const std::string svg = PageToSvg(*scan, ',');
    const size_t at = svg.find(">Details ausblenden<");
    ASSERT_NE(at, std::string::npos);
    // Goes back from the caption to the start of its own text tag and takes the attributes in
    // between. A font size found there belongs to this caption alone; the longer German text needs
    // one to fit the button.
    const std::string tag = svg.substr(svg.rfind("<text", at), at - svg.rfind("<text", at));
    EXPECT_TRUE(Has(tag, "font-size=")) << tag;
}

TEST_F(ModulePagePicture, GermanPagesShowTheGermanCaptions) {
    host_->Services().catalog->LoadLanguage("de");
    auto scan = Open<scan3d::UCScan3D>(11475, 9285);
    // Both modules are opened on the same host, so they share its language and rights.
    auto temp = Open<tempscan::UCTempScan>(10665, 10215);
    const std::string scanSvg = PageToSvg(*scan, ',');
    const std::string tempSvg = PageToSvg(*temp, ',');
    Keep(*scan, "scan3d-de", ',');
    Keep(*temp, "tempscan-de", ',');
    for (const char* german :
         {">Wellenlänge:<", ">Hoch<", ">Details ausblenden<", ">Bereich hinzufügen<"})
        EXPECT_TRUE(Has(scanSvg, german)) << german;
    for (const char* german : {">Steigend<", ">Ausgleichszeit<", ">Ende<"})
        EXPECT_TRUE(Has(tempSvg, german)) << german;
    // Catches captions that were left in English although the translated ones are present.
    EXPECT_FALSE(Has(scanSvg, ">High<"));
    EXPECT_FALSE(Has(tempSvg, ">Increasing<"));
}

}  // namespace
}  // namespace zuno::workbench
