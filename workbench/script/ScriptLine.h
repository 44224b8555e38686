#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuno::workbench {

// One word of a scenario script line. A quoted text keeps its blanks and escapes resolved, and
// is never taken for a keyword or the "=" of an expectation.
struct ScriptToken {
    std::string text;
    bool quoted = false;
};

// One command of a scenario script: its line number in the file, the verb and its arguments.
struct ScriptLine {
    int32_t number = 0;
    std::string verb;
    std::vector<ScriptToken> args;
};

}  // namespace zuno::workbench
