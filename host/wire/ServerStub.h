#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/Server.h"
#include "platform/wire/RemoteStub.h"
#include "platform/wire/WireProtocol.h"

namespace zuno {

// The server side of the Server class on the wire: decodes one request's arguments, calls the
// object and encodes its results, or the run-time error it raised. A request whose arguments
// are malformed is answered with bad file format (321) without calling the object.
class ZUNO_API ServerStub {
  public:
    // What a call is served on: the object, and the maker of the server's own buffer for a call
    // that takes one.
    struct Target {
        Server& server;
        const std::function<DataBufferPtr()>& newBuffer;
    };

    // `newBuffer` makes the server's own buffer for a call that takes one.
    ServerStub(ServerPtr server, std::function<DataBufferPtr()> newBuffer);

    // The reply to `request` (its call number, results or error).
    WireReply Dispatch(const WireRequest& request);

    // The interface's methods in the order of their numbers.
    static const std::vector<ServedMethod<Target>>& Methods();

    // The method's name ("PollCommand"), or "method N" for a number the stub does not know.
    static std::string MethodName(uint16_t method);

  private:
    ServerPtr server_;
    std::function<DataBufferPtr()> newBuffer_;
};

}  // namespace zuno
