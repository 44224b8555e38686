// The parts of the web host below the browser: the user's actions on a real module page, the
// page as JSON, the event stream, the access token and the host thread.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "framework/base/ModMain.h"
#include "platform/Error.h"
#include "platform/Services.h"
#include "scan3d/UCScan3D.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/refhost/WorkbenchHost.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"
#include "workbench/storage/RunFiles.h"
#include "workbench/web/AccessToken.h"
#include "workbench/web/EventStream.h"
#include "workbench/web/HostThread.h"
#include "workbench/web/LiveModule.h"
#include "workbench/web/PageActions.h"
#include "workbench/web/PageJson.h"
#include "workbench/web/WebApi.h"
#include "workbench/web/WebEvents.h"
#include "workbench/web/WebPlatform.h"

namespace zuno::workbench {
namespace {

using nlohmann::json;

// Sets up one real scan page under a WorkbenchHost for each test. Act sends an action straight to
// the page, while Live wraps the same page in a LiveModule, so an edit made through Act is what
// SaveMethod or ShowStored then finds. Nobody serves thread_ here: the tests of this fixture do
// all their work on the test's own thread.
class WebPage : public ::testing::Test {
  protected:
    void SetUp() override {
        ModMain::ReleaseServices();
        // The host's report lines collect in reported_, where MethodLines looks them up. The
        // lambda holds this, so the host must go before the fixture does; TearDown sees to that.
        host_ = std::make_unique<WorkbenchHost>(
            [this](const std::string& line) { reported_.push_back(line); });
        page_ = scan3d::UCScan3D::Make();
        host_->UserRights()->AllowAll(true);
        // A failed ASSERT ends SetUp and skips the test body, yet TearDown still runs. The page is
        // made before this point, so TearDown can call it in either case.
        ASSERT_EQ(page_->SetupModule(host_->UserConfig(), host_->UserRights()), 0);
        ASSERT_EQ(page_->SetInstrument(1, host_->InstrumentInfo()), 0);
        page_->LocalizeControl();
        page_->UpdateConfigDisplay();
        page_->Resize(11475, 9285);
        page_->DisplayPage(1, false);
        page_->ClearMethod();
    }
    // Takes things down in the reverse order of use: the LiveModule was built on the host and the
    // page, so it goes first, then the page, then the host. Resetting the host earlier would leave
    // the LiveModule with a dangling reference.
    void TearDown() override {
        live_.reset();
        page_->ReleaseExtender();
        page_.reset();
        host_.reset();
        ModMain::ReleaseServices();
    }

    // The separator is the decimal sign of the user's language, a point unless a test passes a
    // comma. What PageActions throws passes through to the test.
    json Act(const json& action, char sep = '.') { return PageActions::Act(*page_, action, sep); }
    // The page as the web host drives it, made once per test.
    LiveModule& Live() {
        // Built on the first call, so a test that never asks for it runs without the page being
        // adopted by the host.
        if (!live_)
            live_ = std::make_unique<LiveModule>(*host_, host_->Adopt(Known(), page_), thread_,
                                                 events_, LiveRunSettings{});
        return *live_;
    }
    // The lookup result is dereferenced unchecked, so the name has to be one that FindKnownModule
    // knows.
    static const KnownModule& Known() { return *FindKnownModule("ZUNOScan3D"); }
    // Reads the number from the control itself and not from the page's JSON, so a check does not
    // depend on how the value is formatted. The name must be that of an entry control.
    Variant Value(const char* entry) {
        return Query<QVEntryControl>(page_->FindControl(entry, -1))->Value();
    }
    // Searches the list from the start and returns a copy of the first match. A missing id fails
    // the test but does not stop it: the caller goes on with a null value.
    json Control(const json& page, const std::string& id) {
        for (const json& c : page["controls"])
            if (c["id"] == id) return c;
        ADD_FAILURE() << "no control " << id;
        return {};
    }

    // The reported lines that name a method being loaded or cleared, from `from` on.
    std::vector<std::string> MethodLines(size_t from) const {
        // Callers take reported_.size() before an action and pass it as `from`, which leaves out
        // the lines of set-up and of earlier cases. The search heeds case and finds both
        // LoadMethod and ClearMethod.
        std::vector<std::string> lines;
        for (size_t i = from; i < reported_.size(); ++i)
            if (reported_[i].find("Method") != std::string::npos) lines.push_back(reported_[i]);
        return lines;
    }

    std::vector<std::string> reported_;
    std::unique_ptr<WorkbenchHost> host_;
    std::shared_ptr<scan3d::UCScan3D> page_;
    HostThread thread_;
    EventStream events_;
    std::unique_ptr<LiveModule> live_;
};

// The cases share one entry and depend on their order: a refused text is expected to leave the
// value of the case before it. So "1.5" sets 1.5, and "ten" and "2,5" after it must both still
// find 1.5.
TEST_F(WebPage, TypedValuesReachTheEntryAsTheUserTypedThem) {
    struct Case {
        const char* text;
        char sep;
        const char* outcome;
        double value;  // what the entry holds afterwards
    } cases[] = {
        {"600", '.', "ok", 600},     {"2.5", '.', "ok", 2.5}, {"7,5", ',', "ok", 7.5},
        {"1.5", ',', "ok", 1.5},      // the point still reads as one on a German page
        {"ten", '.', "raised", 1.5},  // refused by the entry: the value stays
        {"2,5", '.', "raised", 1.5},  // a comma is no decimal point on an English page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const json answer =
            Act({{"action", "edit"}, {"control", "QVEWLStep"}, {"value", c.text}}, c.sep);
        EXPECT_EQ(answer["outcome"], c.outcome);
        EXPECT_DOUBLE_EQ(Value("QVEWLStep").AsDouble(), c.value);
    }
    // A raised outcome brings the error's number along in the answer, beside the outcome checked
    // above.
    EXPECT_EQ(Act({{"action", "edit"}, {"control", "QVEWLStep"}, {"value", "ten"}})["number"], 13);
}

// Two kinds of failure are kept apart. A sound request for a control out of the user's reach gets
// a normal answer with the outcome "refused"; a request that makes no sense throws
// std::invalid_argument and gives no answer at all.
TEST_F(WebPage, WhatTheUserCannotReachIsRefusedAndAMalformedActionIsThePagesFault) {
    // Hidden until the details are shown.
    const json hidden = Act({{"action", "click"}, {"control", "QVPHideDetails"}});
    EXPECT_EQ(hidden["outcome"], "refused");
    // In turn: a control that does not exist, an edit without a value, an index that is not a
    // number, a click on an entry field, an unknown action, and an array where an object is due.
    for (const json& bad : {json{{"action", "edit"}, {"control", "NoSuchEntry"}, {"value", "1"}},
                            json{{"action", "edit"}, {"control", "QVEWLStep"}},
                            json{{"action", "click"}, {"control", "QVPModScan(one)"}},
                            json{{"action", "click"}, {"control", "QVEWLStep"}},
                            json{{"action", "fly"}}, json::array()}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(Act(bad), std::invalid_argument);
    }
}

// A menu is not held open between two requests. The first press reports the items and ends with
// nothing picked; the second repeats the same press with "choose" added, so that the menu pops up
// again and the item is taken from it.
TEST_F(WebPage, APopupIsReportedAndThePickedItemChosenAsItPopsUpAgain) {
    const json press = {
        {"action", "mouse"}, {"control", "PnlSetupScan1"}, {"button", 2}, {"x", 300}, {"y", 200}};
    // Emptied first, so that the empty text checked below proves that the dismissed menu copied
    // nothing.
    PlatformServices::GetClipboard().Clear();
    const json shown = Act(press);
    ASSERT_TRUE(shown.contains("popup")) << shown.dump();
    EXPECT_EQ(shown["popup"]["menu"], "mnuPopUp");
    // ASSERT, because the next line reads the first item.
    ASSERT_EQ(shown["popup"]["items"].size(), 1u);
    EXPECT_EQ(shown["popup"]["items"][0]["id"], "mnuCopyMethod");
    EXPECT_EQ(PlatformServices::GetClipboard().Text(), "") << "dismissed: nothing was picked";

    // A copy, so that `press` stays without "choose" and can be sent again at the end as a plain
    // press.
    json pick = press;
    pick["choose"] = "mnuCopyMethod";
    const json picked = Act(pick);
    EXPECT_EQ(picked["outcome"], "ok");
    EXPECT_FALSE(picked.contains("popup"));
    EXPECT_NE(PlatformServices::GetClipboard().Text(), "");
    // The choice is not kept for a later press.
    PlatformServices::GetClipboard().Clear();
    Act(press);
    EXPECT_EQ(PlatformServices::GetClipboard().Text(), "");
}

TEST_F(WebPage, ThePageShowsPlacesStatesAndNumbersInTheUsersLanguage) {
    // Typed with a point, since Act defaults to one, and shown with a comma below: the entry holds
    // the number 2.5, and the separator given to PageJson::Page decides how it is written.
    ASSERT_EQ(Act({{"action", "edit"}, {"control", "QVEWLStep"}, {"value", "2.5"}})["outcome"],
              "ok");
    const json page = PageJson::Page(*page_, ',');
    EXPECT_EQ(Control(page, "QVEWLStep")["text"], "2,5");
    EXPECT_EQ(Control(page, "QVEWLStep")["container"], "PnlSetupScan2");
    EXPECT_EQ(Control(page, "QVPHideDetails")["visible"], false);
    EXPECT_EQ(Control(page, "QVPModScan(1)")["kind"], "button");
    EXPECT_EQ(Control(page, "UCZUNO")["reachable"], false) << "inside the hidden panel";
    const json grid = Control(page, "QVSScan")["table"];
    ASSERT_EQ(grid["rows"].size(), 1u);
    // The third cell of the first row: the separator applies to the cells of a grid as well as to
    // entries.
    EXPECT_EQ(grid["rows"][0][2], "10,0");
    const json ordinate = Control(page, "QVEOrdinate");
    EXPECT_EQ(ordinate["ctrlType"], "list");
    // Two plain strings in braces make a JSON array of two items here, not an object with one key.
    EXPECT_EQ(ordinate["items"], json({"%T", "A"}));
}

TEST_F(WebPage, AnUploadedMethodIsReadWithTheReadersChecksAndMustBeThisModules) {
    LiveModule& live = Live();
    ASSERT_EQ(Act({{"action", "edit"}, {"control", "QVEWLHigh"}, {"value", "600"}})["outcome"],
              "ok");
    const std::string method = live.SaveMethod();
    // The entry must differ from the saved 600 before the load; otherwise the 600 found afterwards
    // would not show that the method was read.
    ASSERT_EQ(Act({{"action", "edit"}, {"control", "QVEWLHigh"}, {"value", "550"}})["outcome"],
              "ok");
    EXPECT_EQ(live.LoadMethod(method)["code"], 0);
    EXPECT_DOUBLE_EQ(Value("QVEWLHigh").AsDouble(), 600);

    std::string other = method;
    const std::string id = "\"" + Known().methodModuleId + "\"";
    // Stops the test if the id is not in the text, since replace would throw on npos. The quotes
    // belong to the search, so a longer name that merely contains the id is not hit.
    ASSERT_NE(other.find(id), std::string::npos);
    other.replace(other.find(id), id.size(), "\"SomeOtherModule\"");
    // A sound method of another module, JSON that is no method, and no text at all: all three must
    // end in the same error number.
    for (const std::string& text :
         {other, std::string("{\"not\": \"a method\"}"), std::string("")}) {
        SCOPED_TRACE(text.substr(0, 40));
        // Caught by hand and not with EXPECT_THROW, because the error's number is checked as well
        // as its type.
        try {
            live.LoadMethod(text);
            ADD_FAILURE() << "loaded";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrorNumbers::kBadFileFormat) << e.Text();
        }
    }
    // The refused loads must leave the page as it was, with the 600 of the good one.
    EXPECT_DOUBLE_EQ(Value("QVEWLHigh").AsDouble(), 600);
}

// An earlier run is shown with the method it was measured with, found as show-data finds it:
// the method file beside the data, else the data's own copy, else none; the method being
// edited comes back each time.
TEST_F(WebPage, AStoredRunIsShownWithItsOwnMethodAndTheEditedOneComesBack) {
    LiveModule& live = Live();
    ASSERT_EQ(Act({{"action", "edit"}, {"control", "QVEWLHigh"}, {"value", "600"}})["outcome"],
              "ok");
    // Taken from the page while it shows 600. The page is set to 550 further down, so the measured
    // and the edited method can be told apart by this one value.
    auto measured = std::make_shared<HostMethodImpl>();
    ASSERT_EQ(page_->UpdateMethod(measured), 0);
    auto data = std::make_shared<AcqDataImpl>();
    data->InitFromMethod(*measured);
    data->AddResult(3, 1, "Sample 1");

    // The process id keeps test runs that go on at the same time out of each other's folder.
    // Whatever an earlier process with the same id left there is removed first.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zuno-web-show-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string kept =
        RunFiles::PathIn(dir.string() + "/kept", "ZUNOScan3D", RunFiles::Kind::Data);
    const std::string old =
        RunFiles::PathIn(dir.string() + "/old", "ZUNOScan3D", RunFiles::Kind::Data);
    std::filesystem::create_directories(dir / "kept");
    std::filesystem::create_directories(dir / "old");
    // Given the whole method, the store keeps a copy of it with the data; the other call passes
    // just the module's id. Both stores are let go at once, as the files they leave are what is
    // needed.
    DataStore::Create(kept, data, *measured).reset();
    DataStore::Create(old, data, Known().methodModuleId).reset();  // keeps no method
    const std::string beside =
        RunFiles::PathIn(dir.string() + "/old", "ZUNOScan3D", RunFiles::Kind::Method);

    // The method being edited from here on. Each case below must end with this 550, although the
    // run it shows was measured with 600.
    ASSERT_EQ(Act({{"action", "edit"}, {"control", "QVEWLHigh"}, {"value", "550"}})["outcome"],
              "ok");
    // The order matters: "none" and "the method beside" use the same data file, and the last case
    // writes the method file that the middle one must not find.
    struct Case {
        const char* what;
        std::string data;
        std::string beside;  // a method file written beside the data first
        std::string loaded;  // the line telling which method describes the data
    } cases[] = {
        {"the data's own copy", kept, "", "ZUNOScan3D: LoadMethod the method stored in " + kept},
        {"none", old, "", "ZUNOScan3D: ClearMethod"},
        {"the method beside", old, beside, "ZUNOScan3D: LoadMethod " + beside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.beside.empty()) MethodFile::Save(*measured, c.beside);
        // Marks where this case's lines begin. Exactly two are expected: the first loads or clears
        // for the stored run, the second brings the edited method back.
        const size_t from = reported_.size();
        EXPECT_EQ(live.ShowStored(c.data)["code"], 0);
        const std::vector<std::string> lines = MethodLines(from);
        ASSERT_EQ(lines.size(), 2u);
        // Compares the start of the line only, so the host may report more after the part that
        // matters.
        EXPECT_EQ(lines[0].substr(0, c.loaded.size()), c.loaded) << lines[0];
        EXPECT_NE(lines[1].find("LoadMethod (the method being edited)"), std::string::npos);
        EXPECT_DOUBLE_EQ(Value("QVEWLHigh").AsDouble(), 550);
    }
    std::filesystem::remove_all(dir);
}

// The runs list offers, newest first, only the run folders that the routes of a run open: the
// output folder's own, not a link to a folder elsewhere that holds a module's data.
TEST_F(WebPage, TheRunsListOffersOnlyTheRunFoldersTheOtherRoutesOpen) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("zuno-web-runs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path out = dir / "out";
    // Two runs with the same time stamp, the second told apart by its "-2", and a folder outside
    // the output folder that holds the same kind of data file.
    for (const fs::path& folder : {out / "2027-01-02_090000_ZUNOScan3D",
                                   out / "2027-01-02_090000_ZUNOScan3D-2", dir / "elsewhere"}) {
        fs::create_directories(folder);
        // The temporary stream creates the file and closes it again. An empty file is enough, as
        // the list below expects these folders.
        std::ofstream(RunFiles::PathIn(folder.string(), "ZUNOScan3D", RunFiles::Kind::Data));
    }
    // The target has a proper data file, so being a link is what must keep this folder out.
    fs::create_directory_symlink(dir / "elsewhere", out / "linked");

    // WebApi takes a list of modules, so this test builds its own LiveModule instead of calling
    // Live. The list ends with the test body, before TearDown lets go of the page and the host it
    // refers to.
    std::vector<std::unique_ptr<LiveModule>> modules;
    modules.push_back(std::make_unique<LiveModule>(*host_, host_->Adopt(Known(), page_), thread_,
                                                   events_, LiveRunSettings{}));
    WebApi api({"", "", out.string(), "en"}, AccessToken("t"), thread_, events_,
               std::make_shared<WebPlatform>(thread_, events_), modules);
    // Finds the route in the server's own table and calls its handler with a request made by hand,
    // so no socket is involved. An empty `run` leaves the parameter out altogether.
    const auto answer = [&](const std::string& path, const std::string& run) {
        for (const WebRoute& route : WebApi::Routes()) {
            if (route.path != path) continue;
            httplib::Request req;
            if (!run.empty()) req.params.emplace("run", run);
            httplib::Response res;
            api.Handle(route, req, res);
            return std::make_pair(res.status, json::parse(res.body));
        }
        ADD_FAILURE() << "no route " << path;
        return std::make_pair(0, json());
    };

    const auto [listed, runs] = answer("/api/runs", "");
    EXPECT_EQ(listed, 200);
    // With equal time stamps the "-2" folder counts as the newer one and comes first.
    EXPECT_EQ(runs["runs"], json::parse(R"([
        {"run": "2027-01-02_090000_ZUNOScan3D-2", "module": "ZUNOScan3D", "writing": false},
        {"run": "2027-01-02_090000_ZUNOScan3D", "module": "ZUNOScan3D", "writing": false}])"));
    EXPECT_EQ(answer("/api/files", "2027-01-02_090000_ZUNOScan3D").first, 200);
    // Leaving the link off the list is not enough: asking for it by name must be refused too.
    EXPECT_EQ(answer("/api/files", "linked").first, 400);
    fs::remove_all(dir);
}

// The user's documentation lists the routes and the event types as the server has them, in the
// table's order, with the busy rule of each route.
TEST(WebApiTables, TheDocumentedRoutesAndEventsAreTheServers) {
    std::ifstream in(std::string(ZUNO_DOCS_DIR) + "/web.md");
    ASSERT_TRUE(in);
    std::vector<std::string> routes, events;
    bool inSection = false;
    // Captures the method, the path and the busy word of a table row. A row beginning "| `GET
    // /api/runs` | served |" becomes "GET /api/runs served", the form that the server's table is
    // brought into below.
    const std::regex route(R"(^\| `(GET|POST) ([^`]+)` \| (served|409) \|.*)");
    // Takes lower-case letters alone between the backticks, so a route, with its space and
    // slashes, cannot pass for an event.
    const std::regex event(R"(^\| `([a-z]+)` \|.*)");
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
        // Every second-level heading switches the section on or off, so tables elsewhere in the
        // document are ignored. A "### " heading does not match and leaves the section as it is.
        if (line.rfind("## ", 0) == 0) inSection = line == "## Routes and events";
        if (!inSection) continue;
        if (std::regex_match(line, match, route))
            routes.push_back(match[1].str() + " " + match[2].str() + " " + match[3].str());
        else if (std::regex_match(line, match, event))
            events.push_back(match[1].str());
    }
    std::vector<std::string> served;
    for (const WebRoute& r : WebApi::Routes())
        served.push_back(std::string(r.method) + " " + r.path + " " +
                         (r.refusedDuringRun ? "409" : "served"));
    // Comparing whole vectors makes a missing row, a doubled row or a different order fail as
    // well.
    EXPECT_EQ(routes, served);
    EXPECT_EQ(events,
              std::vector<std::string>(std::begin(WebEvents::kAll), std::end(WebEvents::kAll)));
}

TEST(WebEventStream, AReaderGetsEveryEventInOrderOrIsToldToLoadAfresh) {
    EventStream events;
    // The reader keeps its own place in the stream. Next takes it by reference and moves it on,
    // which is why it equals Last once both events have been read.
    int64_t after = events.Last();
    EXPECT_EQ(events.Next(after, 1), "") << "nothing yet";
    events.Publish("status", R"({"text":"one"})");
    events.Publish("status", R"({"text":"two"})");
    const std::string both = events.Next(after, 1);
    EXPECT_LT(both.find("one"), both.find("two"));
    EXPECT_EQ(both.find("reload"), std::string::npos);
    EXPECT_EQ(after, events.Last());

    int64_t behind = after;
    // More events than the stream keeps for a reader this far behind. It is then told to reload
    // first, instead of getting a sequence with a silent gap.
    for (int i = 0; i < 2500; ++i) events.Publish("trace", "{}");
    EXPECT_EQ(events.Next(behind, 1).rfind("event: reload\n", 0), 0u);

    int64_t waiting = events.Last();
    // Closing from another thread must end a wait in progress. The test holds whichever comes
    // first, the close or the wait.
    std::thread closer([&] { events.Close(); });
    EXPECT_EQ(events.Next(waiting, 10000), "");
    closer.join();
    EXPECT_TRUE(events.Closed());
}

TEST(WebAccessToken, OnlyTheWholeTokenMatches) {
    const AccessToken a = AccessToken::Generate(), b = AccessToken::Generate();
    EXPECT_EQ(a.Text().size(), 64u);
    EXPECT_EQ(a.Text().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a.Text(), b.Text());
    EXPECT_TRUE(a.Matches(a.Text()));
    std::string oneOff = a.Text();
    // Changes the last character alone, and to another hex digit, so a comparison that stops short
    // of the end would let it through.
    oneOff.back() = oneOff.back() == '0' ? '1' : '0';
    for (const std::string& offered :
         {std::string(), a.Text().substr(0, 63), a.Text() + "0", oneOff, b.Text()})
        EXPECT_FALSE(a.Matches(offered)) << offered;
    EXPECT_FALSE(AccessToken("").Matches("")) << "an empty token guards nothing";
}

// The test's own thread plays the host by calling Serve, and a second thread plays the web server.
// The first two calls show that a result and a raised error both travel back to the caller.
TEST(WebHostThread, CallsRunOnTheHostThreadInOrderAndWhileATaskLetsTheHostBreathe) {
    HostThread thread;
    std::thread::id hostId;
    // Lives as long as the host thread: the long task below still reads it after the server
    // thread has ended.
    std::atomic<bool> answered{false};
    std::thread server([&] {
        EXPECT_EQ(thread.Call([] { return 41 + 1; }), 42);
        EXPECT_THROW(
            thread.Call([]() -> int { Raise(ErrorNumbers::kInvalidProcedureCall, "refused"); }),
            RuntimeError);
        // A long task that drains: calls made meanwhile are answered before it ends.
        thread.Post([&] {
            // The loop ends once the call made below has been answered. DrainFor is what lets that
            // call run inside this task; without it the caller would wait for the task and the
            // task for the caller.
            while (!answered.load() && !thread.Quitting())
                thread.DrainFor(std::chrono::milliseconds(10));
        });
        EXPECT_EQ(thread.Call([&] { return std::this_thread::get_id() == hostId; }), true);
        answered.store(true);
        thread.Quit();
    });
    // Written after the server thread has started, but read just by a call that Serve runs later
    // on this same thread, so the two cannot race. It must stay ahead of Serve.
    hostId = std::this_thread::get_id();
    thread.Serve();
    server.join();
    // Once the host thread has ended a call is refused rather than left waiting for ever.
    EXPECT_THROW(thread.Call([] { return 0; }), RuntimeError);
}

}  // namespace
}  // namespace zuno::workbench
