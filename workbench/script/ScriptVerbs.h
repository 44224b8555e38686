#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "workbench/script/ScriptLine.h"

namespace zuno::workbench {

class ScenarioContext;

// The arguments of a checked line by the names its verb's form gives them ("SECONDS",
// "ACTION"). Verbs whose forms depend on their first word read the words themselves.
class ScriptArgs {
  public:
    ScriptArgs(const std::vector<ScriptToken>& words, const std::string& form);

    const std::vector<ScriptToken>& Words() const { return words_; }
    const ScriptToken& operator[](const std::string& name) const;  // raises 5 when not in the form
    const std::string& Text(const std::string& name) const { return (*this)[name].text; }
    double Number(const std::string& name) const;
    int32_t Integer(const std::string& name) const;

  private:
    const std::vector<ScriptToken>& words_;
    std::map<std::string, const ScriptToken*> named_;
};

// One command of the script language: its name, the form its arguments take, a further check
// made before anything runs, what it does, and its help line. A verb without a fixed form
// checks its words itself.
struct ScriptVerb {
    std::string name;
    std::string form;  // "NAME:type ..." as the parser reads forms; empty: no fixed form
    std::function<void(const std::vector<ScriptToken>& words)> check;  // may be empty
    std::function<void(ScenarioContext& ctx, const ScriptArgs& args)> run;
    std::string help;
};

// Every verb of the script language, in the order the help lists them.
const std::vector<ScriptVerb>& ScriptVerbs();
// One line per verb, its usage and help, for the command line's help.
std::string ScriptVerbsHelp();
// The verb of that name, or null.
const ScriptVerb* FindScriptVerb(const std::string& name);

}  // namespace zuno::workbench
