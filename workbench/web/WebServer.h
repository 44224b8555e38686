#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "workbench/web/AccessToken.h"
#include "workbench/web/EventStream.h"
#include "workbench/web/HostThread.h"
#include "workbench/web/LiveModule.h"
#include "workbench/web/WebPlatform.h"

namespace zuno::workbench {

class GuardedHttpServer;

// The workbench's HTTP server on the loopback interface: the page and its files, the live
// modules' pages and actions, runs, methods, the runs kept, and the event stream. Every request
// must carry the access token: the X-Zuno-Token header, or the token query parameter only for
// what a browser fetches by address (the page, its files and the event stream); a request that
// changes anything must be a POST with the header. A Host header other than the loopback
// address is refused too, so a name that another site points at the loopback gets nowhere.
// Bodies are bounded however they are sent, and open event streams are bounded in number, the
// oldest giving way to a newer one (a tab reloaded leaves its old stream behind for a while).
class WebServer {
  public:
    struct Setup {
        std::string staticDir;  // the page's own files
        std::string vendorDir;  // the chart library's files (its npm package's dist folder)
        std::string outputDir;  // the run folders
        std::string language;   // "en", "de"
    };

    WebServer(Setup setup, AccessToken token, HostThread& thread, EventStream& events,
              std::shared_ptr<WebPlatform> platform,
              std::vector<std::unique_ptr<LiveModule>>& modules);
    ~WebServer();

    // Binds to 127.0.0.1 at `port` (0: a free one); returns the port. Raises 75 when it cannot.
    int Bind(int port);
    // Serves on a thread of its own until Stop.
    void Start();
    void Stop();

  private:
    void Routes();
    LiveModule& Module(const std::string& name);
    // One folder right under the output folder, as the runs list names it (no link).
    std::filesystem::path RunFolderNamed(const std::string& run) const;

    Setup setup_;
    AccessToken token_;
    HostThread& thread_;
    EventStream& events_;
    std::shared_ptr<WebPlatform> platform_;
    std::vector<std::unique_ptr<LiveModule>>& modules_;
    std::unique_ptr<GuardedHttpServer> server_;
    std::mutex streamsMutex_;
    std::deque<std::shared_ptr<std::atomic<bool>>>
        streams_;  // open ones, oldest first; true: give way
    std::thread listener_;
    int port_ = 0;
};

}  // namespace zuno::workbench
