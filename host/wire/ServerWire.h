#pragma once

#include <cstdint>

namespace zuno {

// The methods of the Server class on the wire, in the order of its interface. The numbers are
// the protocol's: a method keeps its number, new ones are added at the end.
namespace ServerWire {
enum Method : uint16_t {
    kReadMessageList = 1,
    kBusyText,
    kEndOfDataText,
    kSimulationActive,
    kApplyInstConfig,
    kResetInstrument,
    kReadSetupDesc,
    kReadCurrSetup,
    kReadInstInfo,
    kApplyCalibration,
    kLockState,
    kReadStatus,
    kLockInstrument,
    kStopInstrument,
    kRunCommand,
    kStartCommand,
    kPollCommand,
    kLastMethod = kPollCommand
};

// The methods that take a DataBuffer: the client sends the buffer's state and replays on it
// what the server did with its copy.
inline bool TakesBuffer(uint16_t method) {
    return method == kReadMessageList || method == kApplyInstConfig || method == kReadSetupDesc ||
           method == kReadCurrSetup || method == kReadInstInfo || method == kApplyCalibration;
}
}  // namespace ServerWire

}  // namespace zuno
