#include "workbench/script/ScenarioRunner.h"

#include "platform/Error.h"
#include "workbench/script/ScenarioTrace.h"
#include "workbench/script/ScriptVerbs.h"
#include "workbench/services/TerminalText.h"

namespace zuno::workbench {
namespace {

std::string Echo(const ScriptLine& line) {
    std::string text = "@" + std::to_string(line.number) + " " + TerminalText::Escape(line.verb);
    for (const ScriptToken& t : line.args)
        text += " " + (t.quoted ? ScenarioTrace::Quote(t.text) : TerminalText::Escape(t.text));
    return text;
}

}  // namespace

void ScenarioRunner::Run(const std::vector<ScriptLine>& lines) {
    for (const ScriptLine& line : lines) {
        // Must come before RunLine, because Location() is used below to tell where an error
        // belongs.
        ctx_.SetLine(line.number);
        try {
            RunLine(line);
        } catch (const RuntimeError& e) {
            // A text that already starts with this line's location is passed on unchanged, so the
            // place is not given twice. Other errors keep their number and gain the location, the
            // verb and the original text.
            if (e.Text().rfind(ctx_.Location() + ":", 0) == 0) throw;
            Raise(e.Number(), ctx_.Location() + ": " + line.verb + ": error " +
                                  std::to_string(e.Number()) + " (" + e.Text() + ")");
        }
        // Line flushes only ahead of its own text, so commands sent after a line's last trace text
        // are written here, before the next echo.
        ctx_.Trace().FlushCommands();
    }
    ReportUnusedPlans();
}

void ScenarioRunner::RunLine(const ScriptLine& line) {
    ctx_.Line(Echo(line));
    const ScriptVerb* verb = FindScriptVerb(line.verb);
    if (!verb) ctx_.Fail("unknown command '" + line.verb + "'");
    verb->run(ctx_, ScriptArgs(line.args, verb->form));
}

// Tells of answers and files that were planned but not asked for. It adds trace lines without
// failing the script, and writes nothing when none are left.
void ScenarioRunner::ReportUnusedPlans() {
    if (size_t n = ctx_.Platform().PlannedAnswers())
        ctx_.Line("unused: " + std::to_string(n) + " planned answer(s)");
    if (size_t n = ctx_.Platform().PlannedFiles())
        ctx_.Line("unused: " + std::to_string(n) + " planned file(s)");
}

}  // namespace zuno::workbench
