#include "workbench/web/WebServer.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/Error.h"
#include "workbench/refhost/RunFolder.h"
#include "workbench/web/GuardedHttpServer.h"
#include "workbench/web/PageJson.h"

namespace zuno::workbench {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// What the host thread answers while a run holds the instrument.
struct Busy {};

constexpr size_t kMaxBody = 1 << 20;  // a method file is a few kilobytes
constexpr size_t kMaxStreams = 8;
constexpr uintmax_t kMaxDownload = uintmax_t{1}
                                   << 30;  // one per browser is enough: its tabs share it
constexpr size_t kMaxSamples = 200;
constexpr size_t kMaxSampleName = 200;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Raise(53, path + ": the page's file is missing");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Send(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(PageJson::Dump(body), "application/json; charset=utf-8");
}

// A request refused before its body was read: the connection ends with the answer, and the
// client is told so, since what it still sends is no request.
void Refuse(httplib::Response& res, int status, const json& body) {
    GuardedHttpServer::CloseCurrentConnection();
    res.set_header("Connection", "close");
    Send(res, status, body);
}

json Body(const httplib::Request& req) {
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        throw std::invalid_argument("the request's body is no JSON object");
    return body;
}

std::string Field(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        throw std::invalid_argument(std::string("the request needs ") + key);
    return it->get<std::string>();
}

int32_t IntField(const json& body, const char* key, int64_t low, int64_t high) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer() || it->get<int64_t>() < low ||
        it->get<int64_t>() > high)
        throw std::invalid_argument(std::string("the request needs ") + key + " from " +
                                    std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int32_t>(it->get<int64_t>());
}

// The samples as the page's list gives them, with the command line's limits.
std::vector<SampleEntry> Samples(const json& body) {
    auto it = body.find("samples");
    if (it == body.end() || !it->is_array() || it->empty() || it->size() > kMaxSamples)
        throw std::invalid_argument("a run needs 1 to " + std::to_string(kMaxSamples) + " samples");
    std::vector<SampleEntry> samples;
    for (const json& s : *it) {
        if (!s.is_object()) throw std::invalid_argument("a sample is a JSON object");
        SampleEntry entry;
        entry.name = Field(s, "name");
        if (entry.name.empty() || entry.name.size() > kMaxSampleName)
            throw std::invalid_argument("a sample's name has 1 to 200 characters");
        auto c = s.find("concentration");
        if (c == s.end() || !c->is_number() || !std::isfinite(c->get<double>()))
            throw std::invalid_argument("a sample's concentration is a finite number");
        entry.concentration = c->get<double>();
        entry.type = IntField(s, "type", 1, 3);
        samples.push_back(entry);
    }
    return samples;
}

// The name of a run folder as the runs list gives it: one folder right under the output folder.
bool PlainName(const std::string& name) {
    return !name.empty() && name.size() < 256 && name[0] != '.' &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

WebServer::WebServer(Setup setup, AccessToken token, HostThread& thread, EventStream& events,
                     std::shared_ptr<WebPlatform> platform,
                     std::vector<std::unique_ptr<LiveModule>>& modules)
    : setup_(std::move(setup)),
      token_(std::move(token)),
      thread_(thread),
      events_(events),
      platform_(std::move(platform)),
      modules_(modules),
      server_(
          std::make_unique<GuardedHttpServer>(GuardedHttpServer::Limits{.bodyBytes = kMaxBody})) {
    Routes();
}

WebServer::~WebServer() { Stop(); }

int WebServer::Bind(int port) {
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) Raise(75, "cannot listen on a port of 127.0.0.1");
    } else {
        if (!server_->bind_to_port("127.0.0.1", port))
            Raise(75, "cannot listen on 127.0.0.1:" + std::to_string(port));
        port_ = port;
    }
    return port_;
}

void WebServer::Start() {
    listener_ = std::thread([this] { server_->listen_after_bind(); });
}

void WebServer::Stop() {
    events_.Close();
    if (server_) server_->stop();
    if (listener_.joinable()) listener_.join();
}

std::filesystem::path WebServer::RunFolderNamed(const std::string& run) const {
    if (!PlainName(run)) throw std::invalid_argument("not a run folder: " + run);
    const fs::path folder = fs::path(setup_.outputDir) / run;
    std::error_code ec;
    if (fs::symlink_status(folder, ec).type() != fs::file_type::directory)
        throw std::invalid_argument("no run folder " + run);
    return folder;
}

LiveModule& WebServer::Module(const std::string& name) {
    for (auto& m : modules_)
        if (m->Name() == name) return *m;
    throw std::invalid_argument("no module " + name + " is served");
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

    // Every API handler: the page's faults are 400, the module's or a file's refusals 422, a
    // request that would disturb a run 409.
    auto api = [](auto handler) {
        return [handler](const Request& req, Response& res) {
            try {
                handler(req, res);
            } catch (const std::invalid_argument& e) {
                Send(res, 400, {{"error", e.what()}});
            } catch (const RuntimeError& e) {
                Send(res, 422, {{"error", e.Text()}, {"number", e.Number()}});
            } catch (const std::exception& e) {
                Send(res, 500, {{"error", e.what()}});
            }
        };
    };
    // Runs on the host thread; refused while a run holds the instrument.
    auto idle = [this](auto body) {
        return thread_.Call([&]() -> json {
            for (auto& m : modules_)
                if (m->Running()) throw Busy{};
            json result = body();
            WebPlatform::Install(platform_);
            return result;
        });
    };
    auto busy = [](Response& res) { Send(res, 409, {{"error", "a run is in progress"}}); };

    server_->Get("/", [this](const Request&, Response& res) {
        std::string page = ReadFile(setup_.staticDir + "/index.html");
        for (size_t at; (at = page.find("{{TOKEN}}")) != std::string::npos;)
            page.replace(at, 9, token_.Text());
        res.set_header(
            "Content-Security-Policy",
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'");
        res.set_content(page, "text/html; charset=utf-8");
    });
    // The page's files and the chart library's, by fixed names only.
    const std::vector<std::tuple<std::string, std::string, std::string>> files = {
        {"/static/app.js", setup_.staticDir + "/app.js", "text/javascript"},
        {"/static/chart.js", setup_.staticDir + "/chart.js", "text/javascript"},
        {"/static/app.css", setup_.staticDir + "/app.css", "text/css"},
        {"/vendor/uPlot.js", setup_.vendorDir + "/uPlot.iife.min.js", "text/javascript"},
        {"/vendor/uPlot.css", setup_.vendorDir + "/uPlot.min.css", "text/css"}};
    for (const auto& [route, path, type] : files) {
        server_->Get(route, [path = path, type = type](const Request&, Response& res) {
            try {
                res.set_content(ReadFile(path), type + "; charset=utf-8");
            } catch (const RuntimeError& e) {
                Send(res, 404, {{"error", e.Text()}});
            }
        });
    }

    server_->Get("/api/state", api([this](const Request&, Response& res) {
                     json state = thread_.Call([&] {
                         json modules = json::array();
                         bool running = false;
                         for (auto& m : modules_) {
                             auto pages = m->Instance().acq->AvailPages();
                             json list = json::array();
                             for (int32_t i = 1; pages && i <= pages->Count(); ++i)
                                 list.push_back(pages->Item(i));
                             modules.push_back(
                                 {{"name", m->Name()}, {"pages", list}, {"running", m->Running()}});
                             running = running || m->Running();
                         }
                         return json{{"modules", modules}, {"running", running}};
                     });
                     state["language"] = setup_.language;
                     const std::string question = platform_->PendingQuestion();
                     state["question"] = question.empty() ? json(nullptr) : json::parse(question);
                     Send(res, 200, state);
                 }));

    // Everything a page opened now needs to show the run as it stands, and the number of the
    // last event it covers: the page reads the event stream from there on.
    server_->Get("/api/live", api([this](const Request&, Response& res) {
                     json live = thread_.Call([&] {
                         json modules = json::array();
                         for (auto& m : modules_) {
                             json one = m->Live();
                             one["lastRun"] = m->LastRun();
                             modules.push_back(one);
                         }
                         return json{{"modules", modules}, {"after", events_.Last()}};
                     });
                     const std::string status = events_.LastOf("status");
                     live["status"] = status.empty() ? json(nullptr) : json::parse(status);
                     Send(res, 200, live);
                 }));

    server_->Get("/api/page", api([this](const Request& req, Response& res) {
                     LiveModule& m = Module(req.get_param_value("module"));
                     Send(res, 200, thread_.Call([&] { return m.Page(); }));
                 }));

    // The events after `after` (a state the page loaded) or from now on.
    server_->Get("/api/events", [this](const Request& req, Response& res) {
        const int64_t last = events_.Last();
        int64_t from = last;
        if (req.has_param("after")) {
            const std::string text = req.get_param_value("after");
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), from);
            if (ec != std::errc() || ptr != text.data() + text.size() || from < 0 || from > last)
                return Send(res, 400, {{"error", "after names an event that was published"}});
        }
        auto after = std::make_shared<int64_t>(from);
        auto giveWay = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard<std::mutex> lock(streamsMutex_);
            streams_.push_back(giveWay);
            while (streams_.size() > kMaxStreams) {
                streams_.front()->store(true);
                streams_.pop_front();
            }
        }
        auto quiet = std::make_shared<std::chrono::steady_clock::time_point>(
            std::chrono::steady_clock::now());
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
                return sink.write(text.data(), text.size());
            },
            [this, giveWay](bool) {
                std::lock_guard<std::mutex> lock(streamsMutex_);
                streams_.erase(std::remove(streams_.begin(), streams_.end(), giveWay),
                               streams_.end());
            });
    });

    server_->Post("/api/action", api([this, idle, busy](const Request& req, Response& res) {
                      const json body = Body(req);
                      LiveModule& m = Module(Field(body, "module"));
                      try {
                          Send(res, 200, idle([&] { return m.Act(body); }));
                      } catch (const Busy&) {
                          busy(res);
                      }
                  }));

    // The other page operations: display a page, resize, save and load methods, show a run.
    auto simple = [this, api, idle, busy](const char* route, auto body) {
        server_->Post(route, api([idle, busy, body](const Request& req, Response& res) {
                          try {
                              Send(res, 200, idle([&] { return body(req); }));
                          } catch (const Busy&) {
                              busy(res);
                          }
                      }));
    };
    simple("/api/display", [this](const Request& req) {
        const json body = Body(req);
        LiveModule& m = Module(Field(body, "module"));
        m.DisplayPage(IntField(body, "page", 1, 2));
        return m.Page();
    });
    simple("/api/resize", [this](const Request& req) {
        const json body = Body(req);
        LiveModule& m = Module(Field(body, "module"));
        m.Resize(IntField(body, "width", 0, 1000000), IntField(body, "height", 0, 1000000));
        return m.Page();
    });
    simple("/api/method/save", [this](const Request& req) {
        LiveModule& m = Module(Field(Body(req), "module"));
        return json{{"file", m.Name() + "-method.json"}, {"text", m.SaveMethod()}};
    });
    simple("/api/method/load", [this](const Request& req) {
        // The file's text as the body; the module by parameter.
        return Module(req.get_param_value("module")).LoadMethod(req.body);
    });
    simple("/api/show", [this](const Request& req) {
        const std::string run = Field(Body(req), "run");
        const fs::path folder = RunFolderNamed(run);
        for (auto& m : modules_) {
            const fs::path data = folder / (m->Name() + "-data.sqlite");
            if (fs::is_regular_file(data)) {
                json shown = m->ShowStored(data.string());
                shown["module"] = m->Name();
                return shown;
            }
        }
        throw std::invalid_argument(run + " holds no data of a module served here");
    });

    server_->Get(
        "/api/runs", api([this](const Request&, Response& res) {
            json runs = json::array();
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(setup_.outputDir, ec)) {
                if (!entry.is_directory()) continue;
                const std::string name = entry.path().filename().string();
                if (!PlainName(name)) continue;
                for (auto& m : modules_) {
                    if (!fs::is_regular_file(entry.path() / (m->Name() + "-data.sqlite"))) continue;
                    runs.push_back({{"run", name},
                                    {"module", m->Name()},
                                    {"writing", RunFolder::Locked(entry.path().string())}});
                }
            }
            std::sort(runs.begin(), runs.end(),
                      [](const json& a, const json& b) { return a["run"] > b["run"]; });
            Send(res, 200, {{"runs", runs}});
        }));

    // A run folder's files, for the user to download.
    server_->Get(
        "/api/files", api([this](const Request& req, Response& res) {
            const fs::path folder = RunFolderNamed(req.get_param_value("run"));
            json files = json::array();
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (PlainName(name) && entry.symlink_status().type() == fs::file_type::regular)
                    files.push_back({{"name", name}, {"size", entry.file_size()}});
            }
            std::sort(files.begin(), files.end(),
                      [](const json& a, const json& b) { return a["name"] < b["name"]; });
            Send(res, 200, {{"run", req.get_param_value("run")}, {"files", files}});
        }));
    server_->Get("/api/file", api([this](const Request& req, Response& res) {
                     const fs::path folder = RunFolderNamed(req.get_param_value("run"));
                     const std::string name = req.get_param_value("name");
                     if (!PlainName(name))
                         throw std::invalid_argument("not a file of a run: " + name);
                     const fs::path file = folder / name;
                     std::error_code ec;
                     if (fs::symlink_status(file, ec).type() != fs::file_type::regular)
                         throw std::invalid_argument("no file " + name + " in the run");
                     if (fs::file_size(file) > kMaxDownload)
                         return Send(res, 413, {{"error", name + " is too large to download"}});
                     res.set_header("Content-Disposition", "attachment");
                     res.set_content(ReadFile(file.string()), "application/octet-stream");
                 }));

    server_->Post("/api/run", api([this](const Request& req, Response& res) {
                      const json body = Body(req);
                      LiveModule& m = Module(Field(body, "module"));
                      const std::vector<SampleEntry> samples = Samples(body);
                      const bool started = thread_.Call([&] {
                          for (auto& other : modules_)
                              if (other->Running()) return false;
                          // The run goes on the host thread after this answer; the page follows it
                          // by events.
                          m.Reserve();
                          thread_.Post([this, &m, samples] {
                              m.Run(samples);
                              WebPlatform::Install(platform_);
                          });
                          return true;
                      });
                      if (!started) return Send(res, 409, {{"error", "a run is in progress"}});
                      Send(res, 202, {{"module", m.Name()}, {"state", "starting"}});
                  }));

    // Stop and abort mean what the first and second Ctrl-C mean to `run`.
    for (const bool abort : {false, true}) {
        server_->Post(abort ? "/api/abort" : "/api/stop",
                      api([this, abort](const Request&, Response& res) {
                          thread_.Post([this, abort] {
                              for (auto& m : modules_) {
                                  if (!m->Running()) continue;
                                  if (abort)
                                      m->RequestAbort();
                                  else
                                      m->RequestStop();
                              }
                          });
                          Send(res, 202, {{"state", abort ? "abort requested" : "stop requested"}});
                      }));
    }

    server_->Post("/api/answer", api([this](const Request& req, Response& res) {
                      const json body = Body(req);
                      auto yes = body.find("yes");
                      if (yes == body.end() || !yes->is_boolean())
                          throw std::invalid_argument("an answer is yes true or false");
                      auto id = body.find("id");
                      if (id == body.end() || !id->is_number_integer())
                          throw std::invalid_argument("an answer names its question's id");
                      if (!platform_->AnswerQuestion(id->get<int64_t>(), yes->get<bool>()))
                          return Send(res, 409, {{"error", "no such question waits"}});
                      Send(res, 200, {{"answered", true}});
                  }));
}

}  // namespace zuno::workbench
