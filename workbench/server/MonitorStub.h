#pragma once

#include <string>
#include <vector>

#include "platform/wire/RemoteStub.h"
#include "platform/wire/WireProtocol.h"
#include "workbench/simulator/InstrumentMonitor.h"

namespace zuno::workbench {

// The server side of the instrument monitor on the wire: decodes one request, calls the
// monitor and encodes its results, or the run-time error it raised. A malformed request or an
// unknown method is answered with bad file format (321) without calling the monitor.
class MonitorStub {
  public:
    explicit MonitorStub(InstrumentMonitor& monitor) : monitor_(monitor) {}

    WireReply Dispatch(const WireRequest& request);

    // The interface's methods in the order of their numbers.
    static const std::vector<ServedMethod<InstrumentMonitor>>& Methods();

    // The method's name ("CommandsFrom"), or "method N" for a number it does not know.
    static std::string MethodName(uint16_t method);

  private:
    InstrumentMonitor& monitor_;
};

}  // namespace zuno::workbench
