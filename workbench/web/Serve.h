#pragma once

#include <string>
#include <vector>

#include "workbench/web/LiveModule.h"

namespace zuno::workbench {

// What `zuno-workbench serve` is asked for on the command line.
struct ServeOptions {
    int port = 0;  // 0: a free port
    LiveRunSettings run;
    // Instrument configuration values of the host, KEY=VALUE (as a script's `config`).
    std::vector<std::string> configs;
    bool noEditRight = false;
};

// Loads the modules as `run` does, keeps each live in one host and serves their pages on the
// loopback interface until interrupted (SIGINT or SIGTERM; a run then is aborted and keeps what
// it measured). Prints the address to open, with its access token, on standard output.
int ServeModules(const std::string& moduleDir, const std::vector<std::string>& names,
                 const std::string& language, const ServeOptions& options);

}  // namespace zuno::workbench
