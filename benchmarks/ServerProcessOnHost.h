#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "workbench/server/ServerControl.h"
#include "workbench/server/ServerProcessUse.h"
#include "workbench/services/HostServices.h"

namespace zuno::benchmarks {

// The instrument server program in a runtime folder of the benchmark's own, used by one host
// while this lives (its clock followed) and stopped at the end.
class ServerProcessOnHost {
  public:
    explicit ServerProcessOnHost(workbench::HostServices& services) {
        std::string folder = (std::filesystem::temp_directory_path() / "zb-XXXXXX").string();
        if (!::mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
        folder_ = folder;
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        use_ = std::make_unique<workbench::ServerProcessUse>(
            services, workbench::InstrumentServerProgram(), nullptr);
    }
    ~ServerProcessOnHost() {
        std::ostringstream ignored;
        workbench::ServerControl::Stop(use_->Program(), ignored);
        use_.reset();
        std::filesystem::remove_all(folder_);
    }
    ServerProcessOnHost(const ServerProcessOnHost&) = delete;
    ServerProcessOnHost& operator=(const ServerProcessOnHost&) = delete;

  private:
    std::string folder_;
    std::unique_ptr<workbench::ServerProcessUse> use_;
};

}  // namespace zuno::benchmarks
