// The web host's HTTP server under connections that are slow, many, or send what they should
// not: every connection goes to 127.0.0.1 only, each wait is bounded, and the server is stopped
// at the end of each test.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "workbench/web/AccessToken.h"
#include "workbench/web/EventStream.h"
#include "workbench/web/HostThread.h"
#include "workbench/web/LiveModule.h"
#include "workbench/web/WebPlatform.h"
#include "workbench/web/WebServer.h"

namespace zuno::workbench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(30);  // any single wait for the server

// A bare TCP client, since these tests need heads that never end and bodies that break the rules,
// which an HTTP client would not send. It owns its descriptor and closes it when destroyed, hence
// no copying.
class Socket {
  public:
    explicit Socket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool Connected() const { return connected_; }
    // The server may have closed the connection already. MSG_NOSIGNAL turns that into a failed
    // send, where SIGPIPE would otherwise end the whole test process; the result is dropped
    // because being cut off is an expected outcome.
    void Send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
    // What the server sent until it closed the connection or `until` (an answer that is
    // complete when it holds `enough`).
    std::string Receive(Clock::time_point until, const std::string& enough = "") {
        std::string text;
        char buffer[4096];
        // Searches all the text so far and not just the latest piece, so a marker split between
        // two reads is still found.
        while (Clock::now() < until && (enough.empty() || text.find(enough) == std::string::npos)) {
            pollfd p{fd_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            // At least 1 ms: a negative timeout would make poll wait for ever if the deadline
            // passed after the loop's check, and 0 would spin through the last fraction of a
            // millisecond. A timeout or an interruption goes back to that check.
            if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(1, left.count()))) <= 0) continue;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed by the server.
            if (n <= 0) {
                closed_ = true;
                break;
            }
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }
    bool ClosedByServer() const { return closed_; }

  private:
    int fd_;
    bool connected_ = false;
    bool closed_ = false;
};

// Runs a real WebServer without modules, with the host thread served on a thread of its own, while
// the test's thread plays the clients through Socket.
class WebServerLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        host_ = std::thread([this] { thread_.Serve(); });
        platform_ = std::make_shared<WebPlatform>(thread_, events_);
        server_ = std::make_unique<WebServer>(WebServer::Setup{"", "", "", "en"}, token_, thread_,
                                              events_, platform_, modules_);
        // Port 0 lets the system pick a free one. Bind returns the real number, which Head and Ask
        // need.
        port_ = server_->Bind(0);
        server_->Start();
    }
    // The server stops first, while the host thread still serves, so a request under way can get
    // its answer. Then Quit ends Serve and the thread is joined; destroying it unjoined would end
    // the process.
    void TearDown() override {
        server_->Stop();
        thread_.Quit();
        host_.join();
    }

    // Leaves the head open: the blank line that ends it has to come from the caller, in `extra` or
    // appended. Head("GET", "/api/state") alone is therefore a request that never becomes
    // complete.
    std::string Head(const std::string& method, const std::string& target,
                     const std::string& extra = "") {
        return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
               "\r\n" + extra;
    }
    std::string Authorized(const std::string& method, const std::string& target,
                           const std::string& extra = "") {
        return Head(method, target, "X-Zuno-Token: " + token_.Text() + "\r\n" + extra);
    }
    // One request on a connection of its own; the answer's status line and all.
    std::string Ask(const std::string& request) {
        Socket s(port_);
        EXPECT_TRUE(s.Connected());
        s.Send(request);
        // Stops at the end of the answer's head, so it also returns for an event stream, which
        // stays open. The body may be missing or cut short.
        return s.Receive(Clock::now() + kBound, "\r\n\r\n");
    }
    // Puts "|" after each answer, so the caller can tell the two status lines apart: one at
    // position 0, the other right after a "|".
    std::string StopAndAbort() {
        std::string answers;
        for (const char* route : {"/api/stop", "/api/abort"})
            answers +=
                Ask(Authorized("POST", route, "Content-Length: 2\r\nConnection: close\r\n\r\n{}")) +
                "|";
        return answers;
    }

    AccessToken token_ = AccessToken::Generate();
    HostThread thread_;
    std::thread host_;
    EventStream events_;
    std::shared_ptr<WebPlatform> platform_;
    std::vector<std::unique_ptr<LiveModule>> modules_;
    std::unique_ptr<WebServer> server_;
    int port_ = 0;
};

TEST_F(WebServerLimits, SlowStrangersAndManyStreamsDoNotKeepTheUserOut) {
    struct Case {
        const char* name;
        bool slowStrangers;  // else event streams that are opened and never read
    } cases[] = {{"slow strangers", true}, {"event streams", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Socket>> crowd;
        // The strangers send an unfinished head without a token; the streams are complete,
        // authorized requests whose answers nobody reads.
        for (int i = 0; i < 40; ++i) {
            crowd.push_back(std::make_unique<Socket>(port_));
            crowd.back()->Send(c.slowStrangers ? Head("GET", "/api/state")
                                               : Authorized("GET", "/api/events") + "\r\n");
        }
        // The strangers go on sending a header line now and then, never the end of the head.
        std::atomic<bool> done{false};
        // For the event streams the loop ends at once. Between here and the join the checks are
        // EXPECTs, since leaving early would destroy a running thread and end the process.
        std::thread trickle([&] {
            while (!done.load() && c.slowStrangers) {
                for (auto& s : crowd) s->Send("X-Slow: 1\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
        const std::string answers = StopAndAbort();
        EXPECT_EQ(answers.find("HTTP/1.1 202"), 0u) << answers;
        EXPECT_NE(answers.find("|HTTP/1.1 202"), std::string::npos) << answers;
        if (c.slowStrangers) {
            // Each of them is closed by the server however it trickles on.
            for (auto& s : crowd) {
                // With no marker given, this returns when the server closes the connection or the
                // bound runs out, and ClosedByServer tells which.
                s->Receive(Clock::now() + kBound);
                EXPECT_TRUE(s->ClosedByServer());
            }
        }
        done.store(true);
        trickle.join();
    }
}

TEST_F(WebServerLimits, EveryBodyIsBoundedHoweverItIsSent) {
    // 2 << 20 is 2097152 bytes, or 200000 in hex, the size that the chunked case announces for its
    // one chunk.
    const std::string big(2 << 20, 'x');
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"chunked",
         Authorized("POST", "/api/method/load?module=M",
                    "Transfer-Encoding: chunked\r\n\r\n200000\r\n") +
             big,
         "HTTP/1.1 411"},
        {"too long",
         Authorized("POST", "/api/method/load?module=M",
                    "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n") +
             big,
         "HTTP/1.1 413"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Socket s(port_);
        // Sent from a second thread, because the server may answer before it has taken the whole
        // body. Sending and reading in turn could leave the test stuck in send with the answer
        // unread.
        std::thread sender([&] { s.Send(c.request); });
        const std::string answer = s.Receive(Clock::now() + kBound, "\r\n\r\n");
        sender.join();
        EXPECT_EQ(answer.find(c.status), 0u) << answer.substr(0, 200);
    }
}

// The token in the address is refused for the data routes, which accept it as a header, but it
// opens the event stream: a browser's EventSource cannot set headers of its own.
TEST_F(WebServerLimits, TheTokenInTheAddressOpensOnlyWhatTheBrowserFetchesByAddress) {
    const std::string t = "token=" + token_.Text();
    EXPECT_EQ(Ask(Head("GET", "/api/state?" + t, "Connection: close\r\n\r\n")).find("HTTP/1.1 403"),
              0u);
    EXPECT_EQ(Ask(Head("GET", "/api/runs?" + t, "Connection: close\r\n\r\n")).find("HTTP/1.1 403"),
              0u);
    EXPECT_EQ(
        Ask(Authorized("GET", "/api/state", "Connection: close\r\n\r\n")).find("HTTP/1.1 200"), 0u);
    EXPECT_EQ(Ask(Head("GET", "/api/events?" + t, "\r\n")).find("HTTP/1.1 200"), 0u);
}

}  // namespace
}  // namespace zuno::workbench
