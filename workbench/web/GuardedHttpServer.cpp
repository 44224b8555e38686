/*
 * Serves each accepted connection in a loop that waits for a request, lets httplib process it
 * through a stream with a deadline and a byte budget, and decides whether to go on. A connection
 * starts on the list of strangers, which all serving threads share under the mutex; a handler
 * takes its own connection off through a thread-local pointer. When the list is full, the oldest
 * stranger's socket is shut down, and the thread serving it does the closing.
 */
#include "workbench/web/GuardedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace zuno::workbench {

using Clock = std::chrono::steady_clock;

// Lives on the stack of the thread that serves it, while the strangers list holds a bare pointer
// to it. It must be off that list before process_and_close_socket returns.
struct GuardedHttpServer::Connection {
    int sock;
    GuardedHttpServer* server;
    bool listed = true;  // among the strangers (under the server's mutex)
    bool closing = false;
};

namespace {

// Set while process_and_close_socket serves a connection on this thread; on other threads it is
// null and the static calls do nothing.
thread_local GuardedHttpServer::Connection* current = nullptr;

constexpr auto kSlice = std::chrono::milliseconds(100);  // how often a wait looks at a stop
constexpr auto kWriteLimit = std::chrono::seconds(5);

// Never negative, because poll takes a negative timeout as waiting without end.
int Millis(Clock::duration d) {
    return static_cast<int>(
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
}

// A hang-up or socket error counts as ready too: poll reports it unasked, and the read or write
// that follows meets it.
bool Ready(int fd, short events, Clock::duration wait) {
    pollfd p{fd, events, 0};
    while (true) {
        const int n = ::poll(&p, 1, Millis(wait));
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

// An address of another family gives an empty ip and leaves the port as it was.
void Address(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

// A connection's socket with the limits on reading: each request is read within a deadline and
// a byte budget, both set afresh as the next request begins.
class GuardedStream : public httplib::Stream {
  public:
    explicit GuardedStream(int sock) : sock_(sock) {}

    void BeginRequest(Clock::duration limit, size_t budget) {
        deadline_ = Clock::now() + limit;
        budget_ = budget;
    }
    bool Buffered() const { return begin_ < end_; }
    // A request was cut off at its deadline or budget: what follows is no request.
    bool Cut() const { return cut_; }

    bool is_readable() const override {
        const auto left = deadline_ - Clock::now();
        return Buffered() || (left > Clock::duration::zero() && Ready(sock_, POLLIN, left));
    }
    bool is_writable() const override { return Ready(sock_, POLLOUT, kWriteLimit); }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        if (!Buffered()) {
            // Past the deadline nothing more is read, however much is waiting.
            const auto left = deadline_ - Clock::now();
            // Reached with the buffer empty; bytes received before the deadline are still handed
            // out after it.
            if (budget_ == 0 || left <= Clock::duration::zero() || !Ready(sock_, POLLIN, left)) {
                cut_ = true;
                return -1;
            }
            ssize_t n;
            do {
                // The budget is charged as bytes leave the socket, not as they are handed out:
                // with 1000 left, at most 1000 of the 4096 are asked for.
                n = ::recv(sock_, buffer_.data(), std::min(buffer_.size(), budget_), 0);
            } while (n < 0 && errno == EINTR);
            // The peer's end (0) or a socket error is passed on as it is and does not count as a
            // cut.
            if (n <= 0) return n;
            budget_ -= static_cast<size_t>(n);
            begin_ = 0;
            end_ = static_cast<size_t>(n);
        }
        // May return less than asked for; the rest comes with the next call.
        const size_t n = std::min(size, end_ - begin_);
        std::copy_n(buffer_.data() + begin_, n, ptr);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do {
            // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE, which by
            // default ends the process.
            n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            Address(addr, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            Address(addr, ip, port);
    }
    int socket() const override { return sock_; }

  private:
    int sock_;
    Clock::time_point deadline_ = Clock::now();
    size_t budget_ = 0;
    std::array<char, 4096> buffer_{};
    size_t begin_ = 0, end_ = 0;
    bool cut_ = false;
};

}  // namespace

GuardedHttpServer::GuardedHttpServer(Limits limits) : limits_(limits) {
    const size_t threads = limits_.threads;
    new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    set_payload_max_length(limits_.bodyBytes);
    // What the answers tell a client of keeping its connection.
    set_keep_alive_max_count(static_cast<size_t>(limits_.requestsPerConnection));
    set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.idle).count());
}

void GuardedHttpServer::TrustCurrentConnection() {
    if (current) current->server->Trust(*current);
}

void GuardedHttpServer::CloseCurrentConnection() {
    if (current) current->closing = true;
}

bool GuardedHttpServer::process_and_close_socket(int sock) {
    Connection connection{sock, this};
    Admit(connection);
    current = &connection;
    GuardedStream stream(sock);
    bool kept = true;
    for (int n = 0; kept && n < limits_.requestsPerConnection; ++n) {
        // The next request must begin soon; a stop of the server ends the wait too.
        const auto wait = n == 0 ? limits_.firstRequest : limits_.idle;
        const auto until = Clock::now() + wait;
        bool begun = stream.Buffered();
        // Waits in slices, so a stop is noticed after about 100 ms instead of at the end of the
        // idle time. Bytes already buffered from the previous read count as a begun request, since
        // poll would not see them.
        while (!begun && svr_sock_ != INVALID_SOCKET && Clock::now() < until)
            begun = Ready(sock, POLLIN, std::min<Clock::duration>(kSlice, until - Clock::now()));
        if (!begun || svr_sock_ == INVALID_SOCKET) break;
        // With the default limits the budget is 65536 + 1048576 = 1114112 bytes.
        stream.BeginRequest(limits_.request, limits_.headBytes + limits_.bodyBytes);
        bool closed = false;
        // With 100 requests allowed, n = 99 is the last, and httplib is told to close after it.
        const bool last = n + 1 == limits_.requestsPerConnection;
        // The closing mark is read again after the call, because the handler sets it while the
        // request is processed.
        kept = process_request(stream, last || connection.closing, closed, nullptr) && !closed &&
               !connection.closing && !stream.Cut();
    }
    current = nullptr;
    // Off the list before the socket closes: the system may give the same number to a new
    // connection at once, and Admit would then shut down the wrong one.
    Leave(connection);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

void GuardedHttpServer::Admit(Connection& c) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With 16 allowed and 16 listed, one goes and the newcomer makes 16 again. The shutdown
    // happens under the mutex, which the evicted thread needs in Leave before it closes, so the
    // socket is still its own.
    while (strangers_.size() >= limits_.strangers) {
        // The oldest stranger gives way: its reads end, and its thread closes it.
        Connection* oldest = strangers_.front();
        strangers_.pop_front();
        oldest->listed = false;
        ::shutdown(oldest->sock, SHUT_RDWR);
    }
    strangers_.push_back(&c);
}

void GuardedHttpServer::Trust(Connection& c) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing to do for a connection trusted by an earlier request or already evicted.
    if (!c.listed) return;
    c.listed = false;
    strangers_.remove(&c);
}

void GuardedHttpServer::Leave(Connection& c) { Trust(c); }

}  // namespace zuno::workbench
