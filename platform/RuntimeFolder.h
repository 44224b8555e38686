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

// Opens a file in a private folder that must be this user's own: never through a link (the
// last part of the path; the folders above are checked by Ensure or CheckPrivate), a regular
// file with one name, owned by this user. `flags` as for open(2) (O_TRUNC is done only after
// the checks); a file it creates gets mode 0600. Raises permission denied (70) naming the file
// when it is a link, a device, another user's or has further names; 75 when it cannot be
// opened. The descriptor is close-on-exec and blocking.
ZUNO_API int OpenPrivateFile(const std::string& path, int flags);

// The socket of the named local server inside the folder ("<name>.sock").
ZUNO_API std::string SocketPath(const std::string& name);

}  // namespace RuntimeFolder
}  // namespace zuno
