/*
 * Turns one command text into a verb, a key and a value, or into the status text that refuses it.
 * The text is cut at its first blank; Set and Get then look their key up among the measured keys
 * first and in the property table second, while the other verbs are compared as whole phrases.
 * Nothing is stored in the table here: a Set is only checked, and carrying it out is left to the
 * caller.
 */
#include "workbench/simulator/CommandLanguage.h"

#include "host/DXConst.h"
#include "platform/AsciiText.h"
#include "platform/TextCase.h"
#include "workbench/simulator/SimulatorMessages.h"

namespace zuno::workbench::CommandLanguage {
namespace {

namespace M = SimulatorMessages;

// The verbs without the blank that follows them in a command.
const std::string kSet(AsciiText::Trim(DXConst::kSetPrefix));
const std::string kGet(AsciiText::Trim(DXConst::kGetPrefix));

// Properties the instrument measures; they can be read, never set.
constexpr const char* kMeasured[] = {DXConst::kIntensity, DXConst::kTempCurr,
                                     DXConst::kScanIntensity};

}  // namespace

// The pointer returned is one of the constants in kMeasured, so it outlives the key passed in and
// carries the instrument's spelling.
const char* MeasuredKey(std::string_view key) {
    for (const char* k : kMeasured) {
        if (EqualsNoCase(k, key)) return k;
    }
    return nullptr;
}

std::string Parse(const std::string& text, const PropertyTable& properties,
                  InstrumentCommand& command) {
    // This view and those cut from it point into text; whatever goes into the command is copied.
    std::string_view line = AsciiText::Trim(text, AsciiText::kWhiteSpace);
    size_t blank = line.find(' ');
    std::string_view verb = line.substr(0, blank);
    std::string_view rest = blank == std::string_view::npos
                                ? std::string_view()
                                : AsciiText::Trim(line.substr(blank), AsciiText::kWhiteSpace);
    std::string unknown = M::Status(M::kUnknownCommand, "'" + std::string(line) + "'");

    if (EqualsNoCase(verb, kSet)) {
        size_t eq = rest.find('=');
        if (eq == std::string_view::npos) {
            // "Set" alone is an unknown command, but "Set Slit" names something to set and lacks
            // its value.
            return rest.empty() ? unknown : M::Status(M::kMissingValue, std::string(rest));
        }
        // The first "=" divides key from value, so any later one belongs to the value.
        std::string key(AsciiText::Trim(rest.substr(0, eq), AsciiText::kWhiteSpace));
        std::string value(AsciiText::Trim(rest.substr(eq + 1), AsciiText::kWhiteSpace));
        if (key.empty()) return unknown;
        // Asked before the table, so a measured key is refused as read-only whatever value
        // follows.
        if (const char* measured = MeasuredKey(key)) return M::Status(M::kReadOnly, measured);
        std::string status = properties.Check(key, value);
        if (!status.empty()) return status;
        command.verb = InstrumentCommand::Verb::Set;
        // Find cannot give nullptr here, since Check has already refused unknown keys. The value
        // stays as typed apart from the trimmed ends.
        command.key = properties.Find(key)->key;
        command.value = value;
        return {};
    }
    if (EqualsNoCase(verb, kGet)) {
        if (rest.empty()) return unknown;
        // Set before the key is known, so the command means something only when the returned
        // status is empty.
        command.verb = InstrumentCommand::Verb::Get;
        if (const char* measured = MeasuredKey(rest)) {
            command.key = measured;
        } else if (const auto* p = properties.Find(std::string(rest))) {
            command.key = p->key;
        } else {
            return M::Status(M::kUnknownProperty, std::string(rest));
        }
        return {};
    }
    // The words of a command are one blank apart however many the text has.
    const std::string words =
        rest.empty() ? std::string(verb) : std::string(verb) + " " + std::string(rest);
    if (EqualsNoCase(words, DXConst::kEnableScan)) {
        command.verb = InstrumentCommand::Verb::EnableScan;
        return {};
    }
    if (EqualsNoCase(words, DXConst::kEnableTD)) {
        command.verb = InstrumentCommand::Verb::EnableTD;
        return {};
    }
    if (EqualsNoCase(words, DXConst::kRunScan)) {
        command.verb = InstrumentCommand::Verb::RunScan;
        return {};
    }
    return unknown;
}

}  // namespace zuno::workbench::CommandLanguage
