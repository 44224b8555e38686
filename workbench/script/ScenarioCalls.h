#pragma once

#include <string>
#include <vector>

#include "workbench/script/ScenarioContext.h"
#include "workbench/script/ScriptParser.h"

namespace zuno::workbench {

// The script's "call": one of the 23 operations of the acquisition-module interface on the
// current module, with its arguments, traced as "= Operation result". An error that an
// operation without a trap lets through is traced as "raised N (text)"; it is the module's
// answer, not a fault of the script.
namespace ScenarioCalls {

// words: the operation's name and its arguments, as checked by the parser.
void Call(ScenarioContext& ctx, const std::vector<ScriptToken>& words);
// The form of an operation's arguments, or null for a name that is none; SetupModule takes
// the options below instead.
const char* OperationForm(const std::string& name);
const ScriptParser::OptionForms& SetupModuleOptions();

// SetupModule with the script's rights and settings: "no-edit" takes the right to edit
// methods away, "keep-results" turns "AutoClearResults" off. Returns the module's code.
int32_t SetupModule(ScenarioContext& ctx, bool mayEdit, bool keepResults);

}  // namespace ScenarioCalls
}  // namespace zuno::workbench
