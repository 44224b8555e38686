#pragma once

#include <string>
#include <vector>

#include "platform/Variant.h"
#include "workbench/script/ScenarioContext.h"

namespace zuno::workbench {

// The state a script can print or expect: an entry, a cell, the result curves, the status
// text, a method parameter, the stored points, the clipboard, a panel setting, a control's
// state or property, the instrument's temperature and lock, the simulated time, the last
// operation's result, and (print only) a whole method or the page.
namespace ScenarioProbes {

struct Probe {
    Variant value;                   // what expect compares
    std::vector<std::string> lines;  // details that print adds below its line
};

// The form of the words after a target's name, or null for a name that is none.
const char* TargetForm(const std::string& name);
// Whether the target can only be printed (the page), not expected.
bool PrintOnly(const std::string& name);

// args[0..end) name the state, as checked by the parser.
Probe Look(ScenarioContext& ctx, const std::vector<ScriptToken>& args, size_t end);

// "print ..." : the line "<what> = <value>" and its details.
void Print(ScenarioContext& ctx, const std::vector<ScriptToken>& args);
// "expect ... = VALUE": traces the check, or fails the script naming both values.
void Expect(ScenarioContext& ctx, const std::vector<ScriptToken>& args);

// A value as the trace shows it: texts quoted, Booleans true/false, empty as "empty".
std::string Show(const Variant& value);
// Whether a value is what the script expects: numbers compare as numbers, anything else as
// the text that Show gives (without the quotes).
bool Matches(const Variant& value, const ScriptToken& expected);

}  // namespace ScenarioProbes
}  // namespace zuno::workbench
