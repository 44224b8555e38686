#pragma once

#include <string>
#include <vector>

namespace zuno::workbench {

// `server start|stop|status`. Start gives the instrument settings to the server it starts and
// refuses them for one that runs already (it keeps its own); stop refuses a server whose
// instrument a client holds locked (a run measuring) unless forced, and then says so.
int ServerCommand(const std::string& action, const std::vector<std::string>& instrumentSettings,
                  bool force);

}  // namespace zuno::workbench
