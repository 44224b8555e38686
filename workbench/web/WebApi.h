#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "workbench/web/AccessToken.h"
#include "workbench/web/EventStream.h"
#include "workbench/web/HostThread.h"
#include "workbench/web/LiveModule.h"
#include "workbench/web/WebPlatform.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace zuno::workbench {

class WebApi;

// One row of the HTTP API: the handler that answers a method at a path, and how it is run.
// Every route under /api/ answers JSON; the page's faults there are 400 ({"error"}), the
// module's or a file's refusals 422 ({"error", "number"}), anything else 500.
struct WebRoute {
    const char* method;  // "GET" or "POST"
    const char* path;
    void (WebApi::*handle)(const httplib::Request&, httplib::Response&);
    // Runs on the host thread, and only while no run holds the instrument: during a run the
    // request is refused with 409 ({"error": "a run is in progress"}) and nothing is done.
    bool refusedDuringRun;
};

struct WebSetup {
    std::string staticDir;  // the page's own files
    std::string vendorDir;  // the chart library's files (its npm package's dist folder)
    std::string outputDir;  // the run folders
    std::string language;   // "en", "de"
};

// The routes of the web host and their handlers. Handlers are called on the server's threads;
// what touches the modules runs on the host thread. The access token, the Host header and the
// body limits are checked before any of them (WebServer).
class WebApi {
  public:
    WebApi(WebSetup setup, AccessToken token, HostThread& thread, EventStream& events,
           std::shared_ptr<WebPlatform> platform,
           std::vector<std::unique_ptr<LiveModule>>& modules);

    static const std::vector<WebRoute>& Routes();
    // Answers a request of the route: its handler, under the API's errors and the busy rule.
    void Handle(const WebRoute& route, const httplib::Request& req, httplib::Response& res);

    // The page, GET /: index.html with the access token filled in, under a content security
    // policy that allows only the page's own scripts. 200.
    void Page(const httplib::Request& req, httplib::Response& res);
    // The page's files and the chart library's, GET /static/... and /vendor/..., by fixed names
    // only. 200 with the file; 404 ({"error"}) when it is missing.
    void PageFile(const httplib::Request& req, httplib::Response& res);

    // GET /api/state. 200: {"modules": [{"name", "pages": [...], "running"}], "running",
    // "language", "question": the question waiting for an answer, or null}.
    void State(const httplib::Request& req, httplib::Response& res);
    // GET /api/live: what a page opened now needs to show the runs as they stand. 200:
    // {"modules": [{live views of LiveModule::Live, "lastRun"}], "after": the last event this
    // covers, "status": the last status event or null}.
    void Live(const httplib::Request& req, httplib::Response& res);
    // GET /api/page?module=M. 200: the module's page; 400 for a module not served.
    void ModulePage(const httplib::Request& req, httplib::Response& res);
    // GET /api/events[?after=N]: the event stream (text/event-stream), from event N on, or from
    // now; a comment every 5 s while nothing happens. 400 when N names no event published. At
    // most 8 streams stay open: a newer one ends the oldest.
    void Events(const httplib::Request& req, httplib::Response& res);

    // POST /api/action {"module", "action", ...}: a user's action on the page (PageActions).
    // 200: {"outcome", ..., "page"}; 400 for an action the page cannot send.
    void Action(const httplib::Request& req, httplib::Response& res);
    // POST /api/display {"module", "page": 1 or 2}: DisplayPage. 200: the page.
    void Display(const httplib::Request& req, httplib::Response& res);
    // POST /api/resize {"module", "width", "height"} (0 to 1000000): the module lays its page
    // out for the size. 200: the page.
    void Resize(const httplib::Request& req, httplib::Response& res);
    // POST /api/method/save {"module"}. 200: {"file": "<module>-method.json", "text": the
    // method file}; 422 (380) when the page holds values the module refuses.
    void SaveMethod(const httplib::Request& req, httplib::Response& res);
    // POST /api/method/load?module=M, the method file's text as the body. 200: {"code", "text",
    // "page"}; 422 (321) for a text that is no method file of the module.
    void LoadMethod(const httplib::Request& req, httplib::Response& res);
    // POST /api/show {"run": a folder right under --out}: shows its data on the page of the
    // module that measured it, as show-data does, writing nothing. 200: {"code", "text",
    // "page", "module"}; 400 for no such run folder or one with no data of a module served.
    void Show(const httplib::Request& req, httplib::Response& res);

    // GET /api/runs. 200: {"runs": [{"run", "module", "writing"}]}, one per run folder under
    // --out (a folder there, not a link) and module served that measured in it, the newest first.
    void Runs(const httplib::Request& req, httplib::Response& res);
    // GET /api/files?run=R. 200: {"run", "files": [{"name", "size"}]}, the plain files right in
    // the run folder; 400 for no such run folder.
    void Files(const httplib::Request& req, httplib::Response& res);
    // GET /api/file?run=R&name=F. 200: the file's bytes as a download; 400 for no such run
    // folder or file in it; 413 for a file larger than 1 GiB.
    void File(const httplib::Request& req, httplib::Response& res);

    // POST /api/run {"module", "samples": [{"name", "concentration", "type"}]}: runs the page's
    // method on the samples into a new run folder, after this answer; the page follows it by
    // events. 202: {"module", "state": "starting"}; 400 for samples out of bounds.
    void Run(const httplib::Request& req, httplib::Response& res);
    // POST /api/stop, /api/abort: the host's stop request and the user's abort, for the running
    // module, as the first and second Ctrl-C of `run`. 202: {"state"}, at once.
    void Stop(const httplib::Request& req, httplib::Response& res);
    void Abort(const httplib::Request& req, httplib::Response& res);
    // POST /api/answer {"id", "yes"}: the answer to the module's question. 200: {"answered":
    // true}; 409 when no question of that id waits.
    void Answer(const httplib::Request& req, httplib::Response& res);

  private:
    LiveModule& Module(const std::string& name);
    // One folder right under the output folder, as the runs list names it (no link).
    std::string RunFolderNamed(const std::string& run) const;
    // The modules served here that measured in the run folder: a data file of theirs is in it.
    std::vector<LiveModule*> MeasuredIn(const std::string& folder) const;
    // From the host thread.
    bool AnyRunning() const;
    void RequestEnd(bool abort);

    WebSetup setup_;
    AccessToken token_;
    HostThread& thread_;
    EventStream& events_;
    std::shared_ptr<WebPlatform> platform_;
    std::vector<std::unique_ptr<LiveModule>>& modules_;
    std::mutex streamsMutex_;
    std::deque<std::shared_ptr<std::atomic<bool>>>
        streams_;  // open ones, oldest first; true: give way
};

}  // namespace zuno::workbench
