#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/wire/RemoteClass.h"

namespace zuno::workbench {

// `zuno-workbench server start|stop|status`: an instrument server that outlives one run.
namespace ServerControl {

// What listens on the server's socket: only a probe that is Ours names a process to trust.
ListenerProbe Probe(const RemoteExecutable& server);

// The process id of our server listening on the socket, or 0.
int32_t Pid(const RemoteExecutable& server);

// Each prints what it found or did and returns the program's exit code: 0 on success; status
// answers 3 when no server runs, stop 1 when the server did not go within the start bound; all
// answer 1, saying why, for a listener that is not a server of this user's in this version
// (which is never signalled).
int Start(const RemoteExecutable& server, std::ostream& out);
int Stop(const RemoteExecutable& server, std::ostream& out);
int Status(const RemoteExecutable& server, std::ostream& out);

// The action named "start", "stop" or "status".
int Run(const std::string& action, const RemoteExecutable& server, std::ostream& out);

}  // namespace ServerControl
}  // namespace zuno::workbench
