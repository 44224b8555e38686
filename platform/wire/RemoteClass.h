#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComponentRuntime.h"
#include "platform/wire/RemoteChannel.h"

namespace zuno {

// The executable that serves classes to other processes: where it listens, how it is started,
// and the bounds of waiting for it.
struct ZUNO_API RemoteExecutable {
    std::string executable;
    std::string socketPath;              // empty: the runtime folder's socket named after it
    std::vector<std::string> arguments;  // given after "--socket PATH" when it is started
    int64_t startTimeoutMs = 10000;      // until a started server answers
    int64_t callTimeoutMs = 30000;       // until one call is answered
};

// What listens on an executable's socket, as far as its credentials and one greeting tell.
struct ZUNO_API ListenerProbe {
    enum class State {
        Ours,          // a server of this user that greets in this protocol version
        NotRunning,    // nothing listens
        NotPrivate,    // the folder of the socket is not this user's own
        OtherUser,     // the listener runs as another user
        OtherVersion,  // a server of another wire protocol version
        Refused,       // it refused the class
        NoServer,      // the listener does not greet as a server does
    };
    State state = State::NotRunning;
    int32_t pid = 0;  // Ours: the listening process, as the system and its greeting both name it
    std::string why;  // otherwise: what was found, in words for the user
};

// Objects of classes served by an executable. Creating one connects to the class's server, or
// starts it and waits until it answers, and greets it; the object that comes back implements
// the server's interface by sending every call over its own connection, through the proxy that
// the interface's library registered. Standard library and POSIX only.
namespace RemoteClass {

// The proxy of an interface: wraps a channel into an object offering the interface. Registered
// once per process by the library that defines the interface.
using ProxyMaker = std::function<UnknownPtr(RemoteChannelPtr channel)>;
ZUNO_API void RegisterInterface(const std::string& interfaceId, ProxyMaker makeProxy);

// The defaults for an executable, with the bounds from $ZUNO_SERVER_START_TIMEOUT_MS and
// $ZUNO_SERVER_CALL_TIMEOUT_MS when they are set to positive whole numbers.
ZUNO_API RemoteExecutable ForExecutable(const std::string& executable);

// The socket the server listens on (the runtime folder is checked and made when it is used).
ZUNO_API std::string SocketOf(const RemoteExecutable& server);

// A connection greeted for `className`, to its server, started when none answers; raises 429
// as CreateObject does. For a class whose calls the caller makes on the channel itself.
ZUNO_API RemoteChannelPtr Connect(const RemoteExecutable& server, const std::string& className);

// A new object of `className` from its server, started when none answers. Raises cannot create
// object (429) naming the executable when it cannot be started, does not answer within the
// start bound, refuses, or serves an interface without a registered proxy.
ZUNO_API UnknownPtr CreateObject(const RemoteExecutable& server, const std::string& className);

// A factory creating objects of `className` from `server`, to register the class in process.
ZUNO_API std::shared_ptr<ClassFactory> Factory(RemoteExecutable server, std::string className);

// Starts the server detached from this process (its own session, no inherited descriptors)
// and returns its process id without waiting for it. Raises 429 naming the executable when it
// cannot be run.
ZUNO_API int32_t Start(const RemoteExecutable& server);

// Greets whatever listens on the server's socket for `className`, which should be a class whose
// connection costs the server nothing (a monitor), and checks it is a server of this user: the
// socket's folder is private, the listener runs as this user (its credentials), greets in this
// protocol version and names the same process as the system does. Only a probe that comes back
// Ours may be trusted with a signal. Waits at most the start bound for the greeting.
ZUNO_API ListenerProbe Probe(const RemoteExecutable& server, const std::string& className);

// Whether anything accepts connections on the socket now.
ZUNO_API bool Answers(const RemoteExecutable& server);

}  // namespace RemoteClass
}  // namespace zuno
