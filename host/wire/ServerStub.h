#pragma once

#include <functional>
#include <string_view>

#include "host/Server.h"
#include "platform/wire/WireProtocol.h"

namespace zuno {

// The server side of the Server class on the wire: decodes one request's arguments, calls the
// object and encodes its results, or the run-time error it raised. A request whose arguments
// are malformed is answered with bad file format (321) without calling the object.
class ZUNO_API ServerStub {
  public:
    // `newBuffer` makes the server's own buffer for a call that takes one.
    ServerStub(ServerPtr server, std::function<DataBufferPtr()> newBuffer);

    // The reply to `request` (its call number, results or error).
    WireReply Dispatch(const WireRequest& request);

    // The method's name ("PollCommand"), or "method N" for a number the stub does not know.
    static std::string MethodName(uint16_t method);

  private:
    void Call(uint16_t method, WireReader& args, WireWriter& results);

    ServerPtr server_;
    std::function<DataBufferPtr()> newBuffer_;
};

}  // namespace zuno
