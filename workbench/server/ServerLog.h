#pragma once

#include <cstdio>
#include <string>

#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// The server's log: one line per event (a client connecting or going, a refusal, a signal) and
// per command the instrument answered, with its status and answer, each stamped with the
// simulated tick. Written line by line, so a killed server leaves every line it wrote.
class ServerLog {
  public:
    // Appends to `path`; an empty path writes to standard error.
    explicit ServerLog(const std::string& path);
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    void Event(int64_t tick, const std::string& text);
    // Writes the commands the instrument logged since the last call and forgets them.
    void Commands(SimulatedInstrument& instrument);

  private:
    std::FILE* out_;
    bool owned_;
};

}  // namespace zuno::workbench
