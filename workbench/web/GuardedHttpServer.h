#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>

namespace zuno::workbench {

// The HTTP server of the web host, hardened so that slow or silent connections cannot take it
// from its user: every request must arrive in full within a time limit and a byte budget, an
// idle connection is closed, and connections that have not yet shown the access token are
// bounded in number, the oldest of them giving way to a newer one. The user's own requests
// then always find a thread.
class GuardedHttpServer : public httplib::Server {
  public:
    struct Limits {
        std::chrono::milliseconds firstRequest{2000};  // a new connection's first byte
        std::chrono::milliseconds idle{5000};          // between requests on a kept connection
        std::chrono::milliseconds request{5000};       // a request's head and body, once begun
        size_t headBytes = 64 * 1024;
        size_t bodyBytes = 1 << 20;
        size_t strangers = 16;  // connections open without a request that showed the token
        int requestsPerConnection = 100;
        size_t threads = 48;
    };

    explicit GuardedHttpServer(Limits limits);

    // From a handler: the connection its request came in on has shown the access token.
    static void TrustCurrentConnection();
    // From a handler: the connection ends after this answer (its request was refused, and what
    // it still sends is not read as a request).
    static void CloseCurrentConnection();

    struct Connection;  // what the server knows of one open connection

  private:
    bool process_and_close_socket(int sock) override;
    void Admit(Connection& c);
    void Trust(Connection& c);
    void Leave(Connection& c);

    Limits limits_;
    std::mutex mutex_;
    std::list<Connection*> strangers_;  // oldest first
};

}  // namespace zuno::workbench
