#pragma once

#include <string>

#include "platform/Export.h"

namespace zuno {

// The per-user folder that holds the sockets of local servers: $XDG_RUNTIME_DIR/zuno, else
// /tmp/zuno-<uid>. Only its owner may enter it, so nobody else can reach a socket inside.
namespace RuntimeFolder {

ZUNO_API std::string Path();

// Creates the folder with mode 0700 when it is missing and checks it: a real folder (not a
// link), owned by this user, closed to everybody else (a folder of ours that is open is closed
// again). Raises permission denied (70) naming the folder when it belongs to somebody else or
// is no folder; 75 when it cannot be made. Returns Path().
ZUNO_API std::string Ensure();

// The same checks for another folder that is to hold sockets (a server's --socket elsewhere),
// which must exist.
ZUNO_API void CheckPrivate(const std::string& folder);

// The socket of the named local server inside the folder ("<name>.sock").
ZUNO_API std::string SocketPath(const std::string& name);

}  // namespace RuntimeFolder
}  // namespace zuno
