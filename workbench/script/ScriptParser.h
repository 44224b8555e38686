#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Variant.h"
#include "workbench/script/ScriptLine.h"

namespace zuno::workbench {

// Reading scenario scripts: words of a line, the whole file with every command's arguments
// checked before anything runs, and the readers of argument forms the runner shares with the
// checks. The language is described in docs/scenario-scripts.md.
namespace ScriptParser {

// Splits one line into words: blanks separate, "..." quotes (escapes \" \\ \n \t), '#' outside
// quotes ends the line. Raises 321 with the problem (no location).
std::vector<ScriptToken> Tokenize(const std::string& line);

// Every command of a script, checked. A malformed line raises 321 "<file>:<line>: <problem>".
std::vector<ScriptLine> Parse(const std::string& text, const std::string& fileName);
// The script in a file; a missing file raises 53 naming it.
std::vector<ScriptLine> ParseFile(const std::string& path);

// Argument forms: NumberText::Whole and NumberText::WholeInteger, never by the locale.
bool ReadNumber(const std::string& text, double& value);
bool ReadInteger(const std::string& text, int32_t& value);
// "NAME" or "NAME(INDEX)"; index -1 for the first form.
bool ReadControl(const std::string& text, std::string& name, int32_t& index);
// A typed value: quoted text stays text; true/false are Booleans; numbers are numbers;
// anything else is text.
Variant ReadValue(const ScriptToken& token);

// Keyword options after the fixed arguments: "flag" or "key value..." in any order, each once.
// allowed maps each keyword to the forms of its values ("" for a flag, "int int" for two
// integers; forms as in command signatures). Raises 321 with the problem.
using OptionForms = std::map<std::string, std::string>;
using Options = std::map<std::string, std::vector<ScriptToken>>;
Options ReadOptions(const std::vector<ScriptToken>& args, size_t from, const OptionForms& allowed);

// Checks args[from..] against forms "NAME:type NAME:type? NAME:type...": required, optional
// at the end, or repeated at the end. Raises 321 "<verb>: <problem>".
void CheckForms(const std::string& verb, const std::vector<ScriptToken>& args, size_t from,
                const std::string& forms);
// A verb with its forms as a user reads them: "wait SECONDS ACTION".
std::string Usage(const std::string& verb, const std::string& forms);
// The argument names of forms, in order ("SECONDS:seconds ACTION:stop|abort": SECONDS, ACTION).
std::vector<std::string> FormNames(const std::string& forms);

// The checks of verbs whose forms depend on their first word: the operations of call, and what
// print (args up to end) and expect show.
void CheckCall(const std::vector<ScriptToken>& args);
void CheckPrint(const std::string& verb, const std::vector<ScriptToken>& args, size_t end);
void CheckExpect(const std::vector<ScriptToken>& args);

// Seconds as the clock's hundredths, to the nearest.
int64_t SecondsToTicks(double seconds);

}  // namespace ScriptParser
}  // namespace zuno::workbench
