#pragma once

#include <cstdint>

#include "platform/wire/RemoteMethod.h"

namespace zuno {

// The Server class on the wire: every method's number, name, arguments and results, in the
// order of its interface. The stub serves these and the proxy calls them; nothing else states a
// method's form.
namespace ServerWire {

using namespace WireCodec;

// The values of a method that takes a DataBuffer: the client sends the buffer's state and
// replays on its buffer the journal of what the server did with its copy (DataBufferWire).
struct BufferState {
    using Value = void*;
    static constexpr std::string_view kKind = "buffer state";
};
struct BufferJournal {
    using Value = void*;
    static constexpr std::string_view kKind = "buffer journal";
};

using BufferMethod = RemoteMethod<Of<BufferState>, Of<BufferJournal>>;

inline constexpr BufferMethod kReadMessageList{1, "ReadMessageList", {}, {}};
inline constexpr RemoteMethod<None, Of<Text>> kBusyText{2, "BusyText", {}, {}};
inline constexpr RemoteMethod<None, Of<Text>> kEndOfDataText{3, "EndOfDataText", {}, {}};
inline constexpr RemoteMethod<None, Of<Bool>> kSimulationActive{4, "SimulationActive", {}, {}};
inline constexpr BufferMethod kApplyInstConfig{5, "ApplyInstConfig", {}, {}};
inline constexpr RemoteMethod<None, None> kResetInstrument{6, "ResetInstrument", {}, {}};
inline constexpr BufferMethod kReadSetupDesc{7, "ReadSetupDesc", {}, {}};
inline constexpr BufferMethod kReadCurrSetup{8, "ReadCurrSetup", {}, {}};
inline constexpr BufferMethod kReadInstInfo{9, "ReadInstInfo", {}, {}};
inline constexpr BufferMethod kApplyCalibration{10, "ApplyCalibration", {}, {}};
inline constexpr RemoteMethod<None, Of<Bool>> kLockState{11, "LockState", {}, {}};
inline constexpr RemoteMethod<None, Of<I32, Double, Double>> kReadStatus{
    12, "ReadStatus", {}, {{"status", "intensity", "temperature"}}};
inline constexpr RemoteMethod<Of<Bool>, Of<Text>> kLockInstrument{
    13, "LockInstrument", {{"lock"}}, {{"status"}}};
inline constexpr RemoteMethod<None, None> kStopInstrument{14, "StopInstrument", {}, {}};
inline constexpr RemoteMethod<Of<Text, Text>, Of<Text, Text>> kRunCommand{
    15, "RunCommand", {{"command", "answer"}}, {{"status", "answer"}}};
inline constexpr RemoteMethod<Of<Text>, Of<Text>> kStartCommand{
    16, "StartCommand", {{"command"}}, {{"status"}}};
inline constexpr RemoteMethod<Of<Text>, Of<Text, Text>> kPollCommand{
    17, "PollCommand", {{"answer"}}, {{"status", "answer"}}};

}  // namespace ServerWire
}  // namespace zuno
