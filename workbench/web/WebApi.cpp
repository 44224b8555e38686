/*
 * Answers the browser's HTTP requests for the page, its files, the module state, the run folders
 * and the run itself. Routes() lists what is served, and Handle() runs the matching handler,
 * turning exceptions under /api/ into JSON errors. Routes marked as refused during a run execute
 * whole on the host thread, so their handlers call the modules directly; the others run on a
 * server thread and hand module work over with thread_.Call or thread_.Post. Run folders are
 * reached through one check of name and folder type. The event streams share a list guarded by a
 * mutex.
 */
#include "workbench/web/WebApi.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/Error.h"
#include "workbench/storage/RunFiles.h"
#include "workbench/web/PageJson.h"
#include "workbench/web/WebEvents.h"
#include "workbench/web/WebRequest.h"

namespace zuno::workbench {
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr size_t kMaxStreams = 8;  // one per browser is enough: its tabs share it
// 1 GiB, or 1073741824 bytes. A file is read into memory whole before it is sent, so this also
// bounds the memory one download takes.
constexpr uintmax_t kMaxDownload = uintmax_t{1} << 30;

// Reads in binary mode, so the bytes arrive unchanged, and an empty file gives an empty string. A
// file that cannot be opened raises an error: PageFile turns it into 404, and under /api/ Handle
// turns it into 422.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Raise(ErrorNumbers::kFileNotFound, path + ": the page's file is missing");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Send(Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(PageJson::Dump(body), "application/json; charset=utf-8");
}

// Ties a request path to a file on disk. The file name is taken from this row and never from the
// request.
struct PageFileRow {
    const char* route;
    const char* file;
    bool vendor;  // in the chart library's folder, else in the page's own
    const char* type;
};
// Read twice: Routes() makes a route of each row, and PageFile() finds the file by the same path.
// A new page file needs only a row here.
constexpr PageFileRow kPageFiles[] = {
    {"/static/app.js", "app.js", false, "text/javascript"},
    {"/static/chart.js", "chart.js", false, "text/javascript"},
    {"/static/app.css", "app.css", false, "text/css"},
    {"/vendor/uPlot.js", "uPlot.iife.min.js", true, "text/javascript"},
    {"/vendor/uPlot.css", "uPlot.min.css", true, "text/css"},
};

// A folder right under the output folder that the page may name: a plain name, and a folder of
// its own rather than a link to one elsewhere.
bool PlainFolder(const fs::path& folder) {
    // The error code keeps a missing path from throwing; it just has another type and gives false.
    // symlink_status looks at the entry itself, so a link to a folder does not count as a folder.
    std::error_code ec;
    return WebRequest::PlainName(folder.filename().string()) &&
           fs::symlink_status(folder, ec).type() == fs::file_type::directory;
}

}  // namespace

// The thread, the event stream and the module list are kept as references and must outlive this
// object. Server threads walk the list without a lock, so it must not change while requests are
// served.
WebApi::WebApi(WebSetup setup, AccessToken token, HostThread& thread, EventStream& events,
               std::shared_ptr<WebPlatform> platform,
               std::vector<std::unique_ptr<LiveModule>>& modules)
    : setup_(std::move(setup)),
      token_(std::move(token)),
      thread_(thread),
      events_(events),
      platform_(std::move(platform)),
      modules_(modules) {}

// The table is built once, on the first call, and lives until the program ends. The last column is
// true for requests that change a module or start a run; stop, abort and answer have false because
// they are needed while one is going on.
const std::vector<WebRoute>& WebApi::Routes() {
    static const std::vector<WebRoute> routes = [] {
        std::vector<WebRoute> rows = {
            {"GET", "/", &WebApi::Page, false},
        };
        for (const PageFileRow& f : kPageFiles)
            rows.push_back({"GET", f.route, &WebApi::PageFile, false});
        const std::vector<WebRoute> api = {
            {"GET", "/api/state", &WebApi::State, false},
            {"GET", "/api/live", &WebApi::Live, false},
            {"GET", "/api/page", &WebApi::ModulePage, false},
            {"GET", "/api/events", &WebApi::Events, false},
            {"POST", "/api/action", &WebApi::Action, true},
            {"POST", "/api/display", &WebApi::Display, true},
            {"POST", "/api/resize", &WebApi::Resize, true},
            {"POST", "/api/method/save", &WebApi::SaveMethod, true},
            {"POST", "/api/method/load", &WebApi::LoadMethod, true},
            {"POST", "/api/show", &WebApi::Show, true},
            {"GET", "/api/runs", &WebApi::Runs, false},
            {"GET", "/api/files", &WebApi::Files, false},
            {"GET", "/api/file", &WebApi::File, false},
            {"POST", "/api/run", &WebApi::Run, true},
            {"POST", "/api/stop", &WebApi::Stop, false},
            {"POST", "/api/abort", &WebApi::Abort, false},
            {"POST", "/api/answer", &WebApi::Answer, false},
        };
        rows.insert(rows.end(), api.begin(), api.end());
        return rows;
    }();
    return routes;
}

void WebApi::Handle(const WebRoute& route, const Request& req, Response& res) {
    // The check for a run and the handler share one call on the host thread, so no run can be
    // started there between the two. The call returns a value, so this thread waits for it, and
    // the captured request and response stay valid.
    const auto handle = [&] {
        if (!route.refusedDuringRun) return (this->*route.handle)(req, res);
        const bool done = thread_.Call([&] {
            if (AnyRunning()) return false;
            (this->*route.handle)(req, res);
            // What the handler let the module do may have replaced the host's platform.
            WebPlatform::Install(platform_);
            return true;
        });
        if (!done) Send(res, 409, {{"error", "a run is in progress"}});
    };
    // Finding the prefix at position 0 means the path starts with /api/. The page and its files
    // skip the JSON error mapping below.
    if (std::string_view(route.path).rfind("/api/", 0) != 0) return handle();
    try {
        // std::exception has to be caught last, because it would also take std::invalid_argument
        // and turn a 400 into a 500.
        handle();
    } catch (const std::invalid_argument& e) {
        Send(res, 400, {{"error", e.what()}});
    } catch (const RuntimeError& e) {
        Send(res, 422, {{"error", e.Text()}, {"number", e.Number()}});
    } catch (const std::exception& e) {
        Send(res, 500, {{"error", e.what()}});
    }
}

bool WebApi::AnyRunning() const {
    return std::any_of(modules_.begin(), modules_.end(),
                       [](const auto& m) { return m->Running(); });
}

// An unknown name throws std::invalid_argument, which Handle answers with 400. This only reads
// names, so handlers also call it outside the host thread.
LiveModule& WebApi::Module(const std::string& name) {
    for (auto& m : modules_)
        if (m->Name() == name) return *m;
    throw std::invalid_argument("no module " + name + " is served");
}

std::string WebApi::RunFolderNamed(const std::string& run) const {
    // The name is checked before it is joined to the output folder, so a refused name never
    // reaches the file system.
    if (!WebRequest::PlainName(run)) throw std::invalid_argument("not a run folder: " + run);
    const fs::path folder = fs::path(setup_.outputDir) / run;
    if (!PlainFolder(folder)) throw std::invalid_argument("no run folder " + run);
    return folder.string();
}

// Goes by the presence of a data file alone and does not open it. The result keeps the order in
// which the modules are served, which Show relies on when it takes the first; a path that cannot
// be examined counts as not measured.
std::vector<LiveModule*> WebApi::MeasuredIn(const std::string& folder) const {
    std::vector<LiveModule*> measured;
    for (const auto& m : modules_) {
        std::error_code ec;
        if (fs::is_regular_file(RunFiles::PathIn(folder, m->Name(), RunFiles::Kind::Data), ec))
            measured.push_back(m.get());
    }
    return measured;
}

void WebApi::Page(const Request&, Response& res) {
    std::string page = ReadFile(setup_.staticDir + "/index.html");
    // The marker {{TOKEN}} is 9 characters long, and the loop replaces every occurrence of it in
    // the page.
    for (size_t at; (at = page.find("{{TOKEN}}")) != std::string::npos;)
        page.replace(at, 9, token_.Text());
    // Scripts fall under default-src, so inline scripts do not run and page code has to come from
    // a served file. Inline styles and data: images are allowed explicitly.
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'");
    res.set_content(page, "text/html; charset=utf-8");
}

void WebApi::PageFile(const Request& req, Response& res) {
    for (const PageFileRow& f : kPageFiles) {
        if (req.path != f.route) continue;
        const std::string path = (f.vendor ? setup_.vendorDir : setup_.staticDir) + "/" + f.file;
        try {
            res.set_content(ReadFile(path), std::string(f.type) + "; charset=utf-8");
        } catch (const RuntimeError& e) {
            Send(res, 404, {{"error", e.Text()}});
        }
        return;
    }
    // Reached only when no row has the path, as the loop returns after the first match.
    Send(res, 404, {{"error", req.path + " is no file of the page"}});
}

void WebApi::State(const Request&, Response& res) {
    // All modules are read in one call on the host thread, so the overall running flag agrees with
    // the flags in the list.
    json state = thread_.Call([&] {
        json modules = json::array();
        bool running = false;
        for (auto& m : modules_) {
            auto pages = m->Instance().acq->AvailPages();
            json list = json::array();
            // Pages are numbered from 1. A module that gives no page collection gets an empty
            // list.
            for (int32_t i = 1; pages && i <= pages->Count(); ++i) list.push_back(pages->Item(i));
            modules.push_back({{"name", m->Name()}, {"pages", list}, {"running", m->Running()}});
            running = running || m->Running();
        }
        return json{{"modules", modules}, {"running", running}};
    });
    state["language"] = setup_.language;
    const std::string question = platform_->PendingQuestion();
    // The question is kept as JSON text; parsing it nests it as an object instead of a quoted
    // string. An empty text means none is waiting and becomes null.
    state["question"] = question.empty() ? json(nullptr) : json::parse(question);
    Send(res, 200, state);
}

void WebApi::Live(const Request&, Response& res) {
    json live = thread_.Call([&] {
        json modules = json::array();
        for (auto& m : modules_) {
            json one = m->Live();
            one["lastRun"] = m->LastRun();
            modules.push_back(one);
        }
        // The event number is taken in the same host thread call as the views, so no other work
        // there can publish in between. A browser that then asks for events after this number
        // continues from what it was shown.
        return json{{"modules", modules}, {"after", events_.Last()}};
    });
    const std::string status = events_.LastOf(WebEvents::kStatus);
    live["status"] = status.empty() ? json(nullptr) : json::parse(status);
    Send(res, 200, live);
}

void WebApi::ModulePage(const Request& req, Response& res) {
    // The lookup comes first, so an unknown module is refused without waiting for the host thread.
    LiveModule& m = Module(req.get_param_value("module"));
    Send(res, 200, thread_.Call([&] { return m.Page(); }));
}

void WebApi::Events(const Request& req, Response& res) {
    // Without a start number the stream begins at the latest event, so only later ones are sent. A
    // given number is checked against the latest.
    const int64_t last = events_.Last();
    const int64_t from =
        req.has_param("after") ? WebRequest::EventNumber(req.get_param_value("after"), last) : last;
    // The server keeps calling the provider after this function has returned, so position, flag
    // and time are held by shared pointers that the lambdas copy.
    auto after = std::make_shared<int64_t>(from);
    auto giveWay = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(streamsMutex_);
        streams_.push_back(giveWay);
        // With 8 streams open, a ninth makes the size 9, so the oldest is told to give way and
        // leaves the list. Its own provider sees the flag on a later call and closes it.
        while (streams_.size() > kMaxStreams) {
            streams_.front()->store(true);
            streams_.pop_front();
        }
    }
    auto quiet =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    // Asks a proxy such as nginx not to buffer the response, which would hold events back.
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, after, giveWay, quiet](size_t, httplib::DataSink& sink) {
            std::string text = events_.Next(*after, 1000);
            if (events_.Closed() || giveWay->load()) {
                sink.done();
                return false;
            }
            const auto now = std::chrono::steady_clock::now();
            if (text.empty()) {
                // A comment now and then, so a reader that went away is noticed.
                if (now - *quiet < std::chrono::seconds(5)) return true;
                text = ": still here\n\n";
            }
            *quiet = now;
            // A failed write returns false, which ends the stream and leads to the release
            // function below.
            return sink.write(text.data(), text.size());
        },
        [this, giveWay](bool) {
            // Runs when the response is over, whatever ended it. If a newer stream already pushed
            // this flag off the list, nothing is found and nothing is removed.
            std::lock_guard<std::mutex> lock(streamsMutex_);
            streams_.erase(std::remove(streams_.begin(), streams_.end(), giveWay), streams_.end());
        });
}

void WebApi::Action(const Request& req, Response& res) {
    const json body = WebRequest::Body(req.body);
    // No thread_.Call is needed here or in the other handlers whose route is refused during a run:
    // Handle already runs them on the host thread.
    Send(res, 200, Module(WebRequest::Text(body, "module")).Act(body));
}

void WebApi::Display(const Request& req, Response& res) {
    const json body = WebRequest::Body(req.body);
    LiveModule& m = Module(WebRequest::Text(body, "module"));
    m.DisplayPage(WebRequest::Integer(body, "page", 1, 2));
    Send(res, 200, m.Page());
}

void WebApi::Resize(const Request& req, Response& res) {
    const json body = WebRequest::Body(req.body);
    LiveModule& m = Module(WebRequest::Text(body, "module"));
    m.Resize(WebRequest::Integer(body, "width", 0, 1000000),
             WebRequest::Integer(body, "height", 0, 1000000));
    Send(res, 200, m.Page());
}

void WebApi::SaveMethod(const Request& req, Response& res) {
    LiveModule& m = Module(WebRequest::Text(WebRequest::Body(req.body), "module"));
    Send(
        res, 200,
        {{"file", RunFiles::FileName(m.Name(), RunFiles::Kind::Method)}, {"text", m.SaveMethod()}});
}

void WebApi::LoadMethod(const Request& req, Response& res) {
    // The body is the method text itself, not a JSON request, so the module name comes from the
    // query.
    Send(res, 200, Module(req.get_param_value("module")).LoadMethod(req.body));
}

void WebApi::Show(const Request& req, Response& res) {
    const std::string run = WebRequest::Text(WebRequest::Body(req.body), "run");
    const std::string folder = RunFolderNamed(run);
    const std::vector<LiveModule*> measured = MeasuredIn(folder);
    if (measured.empty())
        throw std::invalid_argument(run + " holds no data of a module served here");
    // If several served modules have data in the folder, the one served first is shown. Its name
    // goes into the answer so the browser knows whose page this is.
    LiveModule& m = *measured.front();
    json shown = m.ShowStored(RunFiles::PathIn(folder, m.Name(), RunFiles::Kind::Data));
    shown["module"] = m.Name();
    Send(res, 200, shown);
}

void WebApi::Runs(const Request&, Response& res) {
    json runs = json::array();
    // Only the folders the other routes open: a link to a folder elsewhere is no run here. The
    // folders come sorted by name, so the newest last.
    const std::vector<std::string> folders = RunFiles::RunsIn(setup_.outputDir);
    // Walking backwards turns the sorted names a, b, c into c, b, a. A folder with data of two
    // served modules gives two rows sharing one writing flag.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (!PlainFolder(*folder)) continue;
        const std::string name = fs::path(*folder).filename().string();
        const bool writing = RunFiles::StillWriting(*folder);
        for (const LiveModule* m : MeasuredIn(*folder))
            runs.push_back({{"run", name}, {"module", m->Name()}, {"writing", writing}});
    }
    Send(res, 200, {{"runs", runs}});
}

void WebApi::Files(const Request& req, Response& res) {
    const fs::path folder = RunFolderNamed(req.get_param_value("run"));
    json files = json::array();
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::error_code gone;  // a file of a run that is ending (the store's journal) can go
        if (!WebRequest::PlainName(name) ||
            entry.symlink_status(gone).type() != fs::file_type::regular)
            continue;
        // A file that disappears after the type check sets the error code and is left out, instead
        // of failing the whole list.
        const uintmax_t size = entry.file_size(gone);
        if (!gone) files.push_back({{"name", name}, {"size", size}});
    }
    // The directory iterator gives entries in no fixed order, so sorting keeps the list the same
    // from one request to the next.
    std::sort(files.begin(), files.end(),
              [](const json& a, const json& b) { return a["name"] < b["name"]; });
    Send(res, 200, {{"run", req.get_param_value("run")}, {"files", files}});
}

void WebApi::File(const Request& req, Response& res) {
    const fs::path folder = RunFolderNamed(req.get_param_value("run"));
    const std::string name = req.get_param_value("name");
    if (!WebRequest::PlainName(name)) throw std::invalid_argument("not a file of a run: " + name);
    const fs::path file = folder / name;
    std::error_code ec;
    // The entry itself is examined, so a link is refused even when it points to a regular file.
    if (fs::symlink_status(file, ec).type() != fs::file_type::regular)
        throw std::invalid_argument("no file " + name + " in the run");
    // Checked before the content is read. A file of exactly 1 GiB still passes; one byte more
    // gives 413.
    if (fs::file_size(file) > kMaxDownload)
        return Send(res, 413, {{"error", name + " is too large to download"}});
    // Makes the browser save the file rather than display it.
    res.set_header("Content-Disposition", "attachment");
    res.set_content(ReadFile(file.string()), "application/octet-stream");
}

void WebApi::Run(const Request& req, Response& res) {
    const json body = WebRequest::Body(req.body);
    LiveModule& m = Module(WebRequest::Text(body, "module"));
    // The samples are parsed before the module is reserved, so a bad list throws while nothing is
    // held yet.
    const std::vector<SampleEntry> samples = WebRequest::Samples(body);
    // Held for this run from now on, so no second one gets in before it starts; it goes on the
    // host thread after this answer.
    m.Reserve();
    // The samples are copied into the task because the request is gone by the time it runs. The
    // module is taken by reference, as it stays in the served list.
    thread_.Post([this, &m, samples] {
        m.Run(samples);
        WebPlatform::Install(platform_);
    });
    Send(res, 202, {{"module", m.Name()}, {"state", "starting"}});
}

// Only queues the request and returns, so callers answer before it has taken effect. Idle modules
// are skipped: with no run under way nothing happens, though the answer is still 202.
void WebApi::RequestEnd(bool abort) {
    thread_.Post([this, abort] {
        for (auto& m : modules_) {
            if (!m->Running()) continue;
            if (abort)
                m->RequestAbort();
            else
                m->RequestStop();
        }
    });
}

void WebApi::Stop(const Request&, Response& res) {
    RequestEnd(false);
    Send(res, 202, {{"state", "stop requested"}});
}

void WebApi::Abort(const Request&, Response& res) {
    RequestEnd(true);
    Send(res, 202, {{"state", "abort requested"}});
}

void WebApi::Answer(const Request& req, Response& res) {
    const WebRequest::Answer answer = WebRequest::QuestionAnswer(WebRequest::Body(req.body));
    // Goes straight to the platform on the server's thread, so the answer does not queue behind
    // work on the host thread.
    if (!platform_->AnswerQuestion(answer.id, answer.yes))
        return Send(res, 409, {{"error", "no such question waits"}});
    Send(res, 200, {{"answered", true}});
}

}  // namespace zuno::workbench
