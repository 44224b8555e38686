/*
 * Collects the message constants in one list and turns a message into the text of a status answer.
 */
#include "workbench/simulator/SimulatorMessages.h"

namespace zuno::workbench::SimulatorMessages {

const std::vector<Message>& All() {
    static const std::vector<Message> all{
        kUnknownCommand, kUnknownProperty, kOutOfRange,  kLocked,         kNoScan,   kInvalidNumber,
        kMissingValue,   kStopped,         kInProgress,  kReadOnly,       kBadScan,  kBadTimeDrive,
        kOffline,        kInitialising,    kLampFailure, kPeltierFailure, kEndOfData};
    return all;
}

// kOutOfRange with detail "900" gives "E103:Value out of range 900"; without detail no blank
// trails the text.
std::string Status(const Message& message, const std::string& detail) {
    std::string status = std::string(message.id) + ":" + message.text;
    if (!detail.empty()) status += " " + detail;
    return status;
}

}  // namespace zuno::workbench::SimulatorMessages
