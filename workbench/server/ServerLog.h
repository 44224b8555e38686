#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// The server's log: one line per event (a client connecting or going, a refusal, a signal) and
// per command the instrument answered, with its status and answer, each stamped with the
// simulated tick. Written line by line, so a killed server leaves every line it wrote. A log
// that grows past its bound is renamed to "<path>.1" (replacing the older one) and begun anew,
// so a server that runs for weeks keeps at most twice the bound on disk.
class ServerLog {
  public:
    static constexpr int64_t kDefaultMaxBytes = 8 << 20;

    // Appends to `path`, which must be this user's own file (never a link) when it is there;
    // an empty path writes to standard error. Raises as RuntimeFolder::OpenPrivateFile does.
    explicit ServerLog(const std::string& path, int64_t maxBytes = kDefaultMaxBytes);
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    void Event(int64_t tick, const std::string& text);
    // Writes the commands the instrument logged since the last call and forgets them.
    void Commands(SimulatedInstrument& instrument);

  private:
    void Open();
    void Write(const std::string& line);

    std::string path_;
    int64_t maxBytes_;
    int64_t size_ = 0;
    std::FILE* out_ = stderr;
    bool owned_ = false;
};

}  // namespace zuno::workbench
