#pragma once

#include <memory>
#include <thread>
#include <vector>

#include "workbench/web/WebApi.h"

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
// The routes are WebApi's table.
class WebServer {
  public:
    using Setup = WebSetup;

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
    // The checks every request passes first, then the table's routes.
    void Routes();

    AccessToken token_;
    EventStream& events_;
    WebApi api_;
    std::unique_ptr<GuardedHttpServer> server_;
    std::thread listener_;
    int port_ = 0;
};

}  // namespace zuno::workbench
