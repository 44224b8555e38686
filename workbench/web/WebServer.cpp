#include "workbench/web/WebServer.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "platform/Error.h"
#include "workbench/web/GuardedHttpServer.h"
#include "workbench/web/PageJson.h"

namespace zuno::workbench {
namespace {

using nlohmann::json;

constexpr size_t kMaxBody = 1 << 20;  // a method file is a few kilobytes

// A request refused before its body was read: the connection ends with the answer, and the
// client is told so, since what it still sends is no request.
void Refuse(httplib::Response& res, int status, const json& body) {
    GuardedHttpServer::CloseCurrentConnection();
    res.set_header("Connection", "close");
    res.status = status;
    res.set_content(PageJson::Dump(body), "application/json; charset=utf-8");
}

}  // namespace

WebServer::WebServer(Setup setup, AccessToken token, HostThread& thread, EventStream& events,
                     std::shared_ptr<WebPlatform> platform,
                     std::vector<std::unique_ptr<LiveModule>>& modules)
    : token_(token),
      events_(events),
      api_(std::move(setup), std::move(token), thread, events, std::move(platform), modules),
      server_(
          std::make_unique<GuardedHttpServer>(GuardedHttpServer::Limits{.bodyBytes = kMaxBody})) {
    Routes();
}

// Destroying a std::thread that is still joinable ends the program, so the listener has to be
// joined first.
WebServer::~WebServer() { Stop(); }

int WebServer::Bind(int port) {
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            Raise(ErrorNumbers::kPathFileAccessError, "cannot listen on a port of 127.0.0.1");
    } else {
        if (!server_->bind_to_port("127.0.0.1", port))
            Raise(ErrorNumbers::kPathFileAccessError,
                  "cannot listen on 127.0.0.1:" + std::to_string(port));
        port_ = port;
    }
    return port_;
}

// listen_after_bind blocks until the server is stopped, hence the thread of its own.
void WebServer::Start() {
    listener_ = std::thread([this] { server_->listen_after_bind(); });
}

// The events are closed first: open streams then see Closed() and give up their worker threads,
// and a question waiting in Ask ends with No, which frees the host thread for requests in hand.
// The join comes last because the listener returns only after stop(). A second call finds nothing
// left to join.
void WebServer::Stop() {
    events_.Close();
    if (server_) server_->stop();
    if (listener_.joinable()) listener_.join();
}

void WebServer::Routes() {
    using httplib::Request;
    using httplib::Response;
    using Handled = httplib::Server::HandlerResponse;

    server_->set_pre_routing_handler([this](const Request& req, Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
        const std::string host = req.get_header_value("Host");
        const std::string port = ":" + std::to_string(port_);
        if (host != "127.0.0.1" + port && host != "localhost" + port) {
            Refuse(res, 403, {{"error", "refused: not addressed to the loopback"}});
            return Handled::Handled;
        }
        const bool post = req.method == "POST";
        if (req.method != "GET" && !post) {
            Refuse(res, 405, {{"error", "only GET and POST"}});
            return Handled::Handled;
        }
        // A change needs the header, which a form or a link of another site cannot send; the
        // address carries the token only for what the browser fetches by address.
        const bool byAddress =
            !post && (req.path == "/" || req.path == "/api/events" ||
                      req.path.rfind("/static/", 0) == 0 || req.path.rfind("/vendor/", 0) == 0);
        const std::string offered = req.has_header("X-Zuno-Token")
                                        ? req.get_header_value("X-Zuno-Token")
                                    : byAddress ? req.get_param_value("token")
                                                : std::string();
        if (!token_.Matches(offered)) {
            Refuse(res, 403, {{"error", "refused: the access token is missing or wrong"}});
            return Handled::Handled;
        }
        GuardedHttpServer::TrustCurrentConnection();
        // A body without its length up front could grow without bound before it is refused.
        if (req.has_header("Transfer-Encoding")) {
            Refuse(res, 411, {{"error", "a request's body needs its Content-Length"}});
            return Handled::Handled;
        }
        return Handled::Unhandled;
    });

    for (const WebRoute& route : WebApi::Routes()) {
        auto handler = [this, &route](const Request& req, Response& res) {
            api_.Handle(route, req, res);
        };
        if (std::string_view(route.method) == "POST")
            server_->Post(route.path, handler);
        else
            server_->Get(route.path, handler);
    }
}

}  // namespace zuno::workbench
