/*
 * Parses NAME=VALUE texts into server settings and later loads them into the simulated instrument.
 * Apply looks the name up in a table of the server's own settings and passes an unknown name on to
 * the simulator's parser; the helpers raise short errors, which Apply raises again with the whole
 * setting quoted. Nothing touches the instrument until ApplyTo. The same table feeds the help
 * lines, so a row added there is both parsed and listed.
 */
#include "workbench/server/ServerSettings.h"

#include <functional>
#include <sstream>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/Variant.h"
#include "workbench/simulator/SimulatorSettingText.h"

namespace zuno::workbench {
namespace {

[[noreturn]] void Bad(const std::string& setting, const std::string& why) {
    Raise(ErrorNumbers::kInvalidPropertyValue, "Invalid server setting '" + setting + "': " + why);
}

// Numbers in the invariant form, whatever the locale.
int32_t Whole(const std::string& value) { return Variant(value).AsLong(); }

bool Flag(const std::string& value) {
    if (value == "on" || value == "true" || value == "1") return true;
    if (value == "off" || value == "false" || value == "0") return false;
    Raise(ErrorNumbers::kTypeMismatch, "expected on or off");
}

// Keeps empty parts so that positions hold: "busy|X||times=2" gives four parts, the third of them
// empty. An empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// KIND|TARGET[|TEXT][|first=K][|times=N][|prefix]; TARGET "*" is every call. For raise the
// text is NUMBER:TEXT, for busy an optional tick until which the command stays busy.
Fault ParseFault(const std::string& value) {
    const auto parts = Split(value, '|');
    if (parts.size() < 2) Raise(ErrorNumbers::kTypeMismatch, "expected KIND|TARGET[|TEXT]");
    const std::string& kind = parts[0];
    const std::string& target = parts[1];
    const std::string text = parts.size() > 2 ? parts[2] : std::string();
    Fault fault;
    if (kind == "fail") {
        fault = Fault::FailWith(target, text);
    } else if (kind == "garbage") {
        fault = Fault::Garbage(target, text);
    } else if (kind == "raise") {
        const size_t colon = text.find(':');
        // "462:gone" gives the number 462 and the text "gone". Without a colon, substr takes the
        // whole text as the number and the message is empty. Only the first colon splits, so the
        // message may contain more of them.
        fault = Fault::Raise(target, Whole(text.substr(0, colon)),
                             colon == std::string::npos ? std::string() : text.substr(colon + 1));
    } else if (kind == "busy") {
        fault = Fault::StayBusy(target, text.empty() ? -1 : Whole(text));
    } else {
        Raise(ErrorNumbers::kTypeMismatch, "unknown fault kind '" + kind + "'");
    }
    if (target == "*") fault.AnyCall();
    // Options are looked for from the fourth part on and in any order, so a fault without a text
    // leaves its third part empty, as in busy|X||times=2.
    for (size_t i = 3; i < parts.size(); ++i) {
        if (parts[i] == "prefix") {
            fault.Prefix();
        } else if (parts[i].rfind("first=", 0) == 0) {
            // Both "first=" and "times=" are six characters long, so substr(6) leaves the number:
            // "first=3" gives "3".
            fault.From(Whole(parts[i].substr(6)));
        } else if (parts[i].rfind("times=", 0) == 0) {
            fault.Times(Whole(parts[i].substr(6)));
        } else {
            Raise(ErrorNumbers::kTypeMismatch, "unknown fault option '" + parts[i] + "'");
        }
    }
    return fault;
}

struct Setting {
    const char* name;
    const char* help;
    std::function<void(ServerSettings&, const std::string&)> apply;
};

// These rows are tried before the simulator's settings, so a name listed here hides the same name
// there.
const std::vector<Setting>& Table() {
    static const std::vector<Setting> table = {
        {"offline", "the instrument reports offline (on/off)",
         [](ServerSettings& s, const std::string& v) { s.offline = Flag(v); }},
        {"initialising", "seconds of initialisation after the start",
         [](ServerSettings& s, const std::string& v) { s.initialising = Variant(v).AsDouble(); }},
        {"fault", "KIND|TARGET[|TEXT][|first=K][|times=N][|prefix], kinds fail garbage raise busy",
         [](ServerSettings& s, const std::string& v) { s.faults.push_back(ParseFault(v)); }},
        {"silent", "never answer the calls of this operation (* for all)",
         [](ServerSettings& s, const std::string& v) { s.silent.insert(v); }},
    };
    return table;
}

}  // namespace

void ServerSettings::Apply(const std::string& setting) {
    // Only the first equals sign separates, because a value may hold more: fault=busy|X||times=2
    // has the name fault and the value busy|X||times=2.
    const size_t eq = setting.find('=');
    if (eq == std::string::npos) Bad(setting, "expected NAME=VALUE");
    const std::string name = setting.substr(0, eq);
    const std::string value = setting.substr(eq + 1);
    try {
        for (const Setting& row : Table()) {
            if (name != row.name) continue;
            row.apply(*this, value);
            return;
        }
        // Everything else is the simulated instrument's, by the names the workbench uses too.
        SimulatorSettingText::Apply(simulator, name, value);
    } catch (const RuntimeError& e) {
        Bad(setting, e.Text());
    }
}

void ServerSettings::ApplyTo(SimulatedInstrument& instrument) const {
    instrument.SetSettings(simulator);
    // Faults already planned are dropped first, so applying the same settings twice does not
    // double them.
    instrument.Faults().Clear();
    for (const Fault& f : faults) instrument.Faults().Add(f);
    instrument.SetOffline(offline);
    // Zero or a negative time starts no initialisation.
    if (initialising > 0) instrument.StartInitialising(initialising);
}

std::vector<std::string> SettingNames() {
    std::vector<std::string> lines;
    for (const Setting& row : Table()) lines.push_back(std::string(row.name) + "  " + row.help);
    std::istringstream simulator(SimulatorSettingText::Help());
    for (std::string line; std::getline(simulator, line);) lines.push_back(line);
    return lines;
}

}  // namespace zuno::workbench
