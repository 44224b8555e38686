#include "workbench/script/RunScenario.h"

#include <exception>

#include "platform/Error.h"
#include "workbench/script/ScenarioRunner.h"
#include "workbench/script/ScriptParser.h"
#include "workbench/services/TerminalText.h"

namespace zuno::workbench {

int RunScenario(const std::string& path, std::ostream& trace, const ScenarioOptions& options) {
    try {
        const std::vector<ScriptLine> lines = ScriptParser::ParseFile(path);
        ScenarioContext ctx(path, trace, options);
        ScenarioRunner(ctx).Run(lines);
    } catch (const RuntimeError& e) {
        trace << "script error: " << TerminalText::Escape(e.Text()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        // A fault of ours, not of the script; still a clear end rather than a crash.
        trace << "script error: " << TerminalText::Escape(path)
              << ": internal error: " << TerminalText::Escape(e.what()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace zuno::workbench
