#pragma once

#include <string>
#include <vector>

namespace zuno::workbench {

// The simulated instrument's own messages. Every failed command answers "ID:text"; the list
// goes to the host at initialisation (section "Instrument"), so the IDs are fixed.
namespace SimulatorMessages {

struct Message {
    const char* id;
    const char* text;
};

inline constexpr const char* kSection = "Instrument";

inline constexpr Message kUnknownCommand{"E101", "Unknown command"};
inline constexpr Message kUnknownProperty{"E102", "Unknown property"};
inline constexpr Message kOutOfRange{"E103", "Value out of range"};
inline constexpr Message kLocked{"E104", "Instrument is locked by another client"};
inline constexpr Message kNoScan{"E105", "No scan enabled"};
inline constexpr Message kInvalidNumber{"E106", "Invalid number"};
inline constexpr Message kMissingValue{"E107", "Missing value"};
inline constexpr Message kStopped{"E108", "Command stopped"};
inline constexpr Message kInProgress{"E109", "Command in progress"};
inline constexpr Message kReadOnly{"E110", "Property is read-only"};
inline constexpr Message kBadScan{"E111", "Invalid scan parameters"};
inline constexpr Message kBadTimeDrive{"E112", "Invalid time drive parameters"};
inline constexpr Message kOffline{"E113", "Instrument is offline"};
inline constexpr Message kInitialising{"E114", "Instrument is initialising"};
// Hardware failures; the instrument never raises them itself, fault plans answer with them.
inline constexpr Message kLampFailure{"E150", "Lamp failure"};
inline constexpr Message kPeltierFailure{"E151", "Temperature controller failure"};
inline constexpr Message kEndOfData{"E200", "End of data"};

// Every message, in the order the message list is written.
const std::vector<Message>& All();

// The status answer "ID:text", with detail after a blank when given.
std::string Status(const Message& message, const std::string& detail = {});

}  // namespace SimulatorMessages

}  // namespace zuno::workbench
