/*
 * Runs one module operation for a script's call and traces the answer. A table pairs each
 * operation's name with the form of its arguments and a function that performs it. Call finds the
 * entry, reads the words by its form, resolves the named objects and runs the function on a
 * CallState. The function leaves two texts there: result for the trace line and last for the
 * context to remember. Faults found before the run leave Call as script errors, while a
 * RuntimeError during the run is recorded as the module's answer.
 */
#include "workbench/script/ScenarioCalls.h"

#include "platform/Error.h"
#include "workbench/objects/CurveInfoImpl.h"
#include "workbench/script/ScriptParser.h"
#include "workbench/script/ScriptVerbs.h"

namespace zuno::workbench::ScenarioCalls {
namespace {

// Keys are numbered from 1; an empty list gives "[]".
std::string Keys(const CurveInfo& info) {
    std::string keys = "[";
    for (int32_t i = 1; i <= info.Count(); ++i)
        keys += (i > 1 ? ", " : "") + ScenarioTrace::Quote(info.Key(i));
    return keys + "]";
}

}  // namespace

// Writes to the host's shared objects, so the choice lasts beyond this call. Both values are set
// each time: a later call without options gives the edit right back and turns automatic clearing
// on again.
int32_t SetupModule(ScenarioContext& ctx, bool mayEdit, bool keepResults) {
    WorkbenchHost& host = ctx.Host();
    host.UserRights()->AllowAll(mayEdit);
    host.UserConfig()->SetAutoClearResults(!keepResults);
    return ctx.Current().acq->SetupModule(host.UserConfig(), host.UserRights());
}

namespace {

// The objects the script named for one call, looked up before the call, and what the trace
// shows after the operation's name.
struct CallState {
    // The references point into the context and to locals of Call, so a CallState must not outlive
    // the call it was made for.
    ScenarioContext& ctx;
    const WorkbenchHost::ModuleInstance& module;
    AcqModule& m;
    const ScriptArgs& args;
    HostMethodImplPtr method;
    AcqDataImplPtr data;
    PropertyListImplPtr sample;
    std::string result;  // empty for none
    std::string last = "none";

    // The trace gets the context's text for the code, while last gets the bare number, such as
    // "0".
    void Code(int32_t c) {
        result = ctx.Code(c);
        last = std::to_string(c);
    }
};

struct Operation {
    // The table holds plain function pointers, so the lambdas must not capture anything. Call
    // resolves objects by the argument names METHOD, DATA and SAMPLE; under another name in the
    // form, the matching pointer in CallState would stay null.
    const char* name;
    const char* form;
    void (*run)(CallState& s);
};

// The operations in the order of the module interface.
const Operation kOperations[] = {
    {"AvailPages", "",
     [](CallState& s) {
         // A null list counts as no pages: last becomes "0" and nothing follows the name in the
         // trace.
         PageListPtr pages = s.m.AvailPages();
         for (int32_t i = 1; pages && i <= pages->Count(); ++i)
             s.result += (i > 1 ? " " : "") + ScenarioTrace::Quote(pages->Item(i));
         s.last = std::to_string(pages ? pages->Count() : 0);
     }},
    {"DisplayPage", "PAGE:int LOCK:locked|unlocked",
     [](CallState& s) {
         const int32_t page = s.args.Integer("PAGE");
         const bool locked = s.args.Text("LOCK") == "locked";
         s.m.DisplayPage(page, locked);
         // The module is called directly, so the reactions are told of the page and its lock here,
         // as Configure does.
         s.module.host->Displayed(page, locked);
     }},
    {"SetupModule", "",  // options, checked apart
     [](CallState& s) {
         // The form is empty, so the raw words are read as options instead. The presence of
         // "no-edit" turns mayEdit off, hence the negation.
         const auto options = ScriptParser::ReadOptions(s.args.Words(), 0, SetupModuleOptions());
         s.Code(SetupModule(s.ctx, !options.count("no-edit"), options.count("keep-results") > 0));
     }},
    {"NrUsedInstruments", "",
     [](CallState& s) { s.last = s.result = std::to_string(s.m.NrUsedInstruments()); }},
    {"UsedInstType", "INDEX:int",
     [](CallState& s) {
         s.last = s.m.UsedInstType(s.args.Integer("INDEX"));
         s.result = ScenarioTrace::Quote(s.last);
     }},
    {"SetInstrument", "INDEX:int",
     [](CallState& s) {
         s.Code(s.m.SetInstrument(s.args.Integer("INDEX"), s.ctx.Host().InstrumentInfo()));
     }},
    {"LocalizeControl", "", [](CallState& s) { s.m.LocalizeControl(); }},
    {"UpdateConfigDisplay", "", [](CallState& s) { s.Code(s.m.UpdateConfigDisplay()); }},
    {"ClearMethod", "", [](CallState& s) { s.m.ClearMethod(); }},
    {"LoadMethod", "METHOD:name", [](CallState& s) { s.Code(s.m.LoadMethod(s.method)); }},
    {"UpdateMethod", "METHOD:name", [](CallState& s) { s.Code(s.m.UpdateMethod(s.method)); }},
    {"InitMeasurement", "METHOD:name DATA:name",
     [](CallState& s) { s.Code(s.module.host->InitMeasurement(s.method, s.data)); }},
    {"ExitMeasurement", "METHOD:name",
     [](CallState& s) { s.Code(s.module.host->ExitMeasurement(s.method)); }},
    {"MeasureSample", "METHOD:name RESTYPE:int SAMPLENO:int SAMPLE:name",
     [](CallState& s) {
         // Starting, ending and measuring a sample go through the host's reactions; MeasureSetup
         // and MeasureCorrection call the module itself.
         s.Code(s.module.host->MeasureSample(s.method, s.args.Integer("RESTYPE"),
                                             s.args.Integer("SAMPLENO"), s.sample));
     }},
    {"MeasureSetup", "RESTYPE:int SAMPLENO:int SAMPLE:name SETUPIDX:int",
     [](CallState& s) {
         // A variable and not a direct argument, so that the value it holds after the call can be
         // traced behind the code, as in "pSetupIdx=3". last keeps only the code.
         int32_t setupIdx = s.args.Integer("SETUPIDX");
         s.Code(s.m.MeasureSetup(s.args.Integer("RESTYPE"), s.args.Integer("SAMPLENO"), s.sample,
                                 setupIdx));
         s.result += " pSetupIdx=" + std::to_string(setupIdx);
     }},
    {"CorrectionRequired", "METHOD:name DATA:name",
     [](CallState& s) {
         s.last = s.result = s.m.CorrectionRequired(s.method, s.data) ? "true" : "false";
     }},
    {"MeasureCorrection", "METHOD:name DATA:name",
     [](CallState& s) { s.Code(s.m.MeasureCorrection(s.method, s.data)); }},
    {"ClearAcqData", "", [](CallState& s) { s.m.ClearAcqData(); }},
    {"LoadAcqData", "DATA:name", [](CallState& s) { s.Code(s.m.LoadAcqData(s.data)); }},
    {"GetSelectedCurves", "",
     [](CallState& s) {
         // Both objects are passed in empty for the module to fill. The trace shows the keys of
         // both, but last counts only those of the first.
         auto info = std::make_shared<CurveInfoImpl>();
         auto curve = std::make_shared<CurveInfoImpl>();
         s.m.GetSelectedCurves(info, curve);
         s.result = "info " + Keys(*info) + " curve " + Keys(*curve);
         s.last = std::to_string(info->Count());
     }},
    {"HandleMenuCommand", "TYPE:text COMMAND:text",
     [](CallState& s) {
         // Kept in a variable so that the trace shows the command as it stands after the call.
         // last stays "none".
         std::string command = s.args.Text("COMMAND");
         s.m.HandleMenuCommand(s.args.Text("TYPE"), command);
         s.result = "command " + ScenarioTrace::Quote(command);
     }},
    {"Terminate", "", [](CallState& s) { s.Code(s.m.Terminate()); }},
    {"ReleaseExtender", "", [](CallState& s) { s.m.ReleaseExtender(); }},
};

const Operation* FindOperation(const std::string& name) {
    for (const Operation& op : kOperations)
        if (name == op.name) return &op;
    return nullptr;
}

}  // namespace

const ScriptParser::OptionForms& SetupModuleOptions() {
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid.
    static const ScriptParser::OptionForms options = {{"no-edit", ""}, {"keep-results", ""}};
    return options;
}

// Null and "" differ: an unknown name gives null, an operation without arguments gives "".
// SetupModule also gives "", so its options need their own check.
const char* OperationForm(const std::string& name) {
    const Operation* found = FindOperation(name);
    return found ? found->form : nullptr;
}

void Call(ScenarioContext& ctx, const std::vector<ScriptToken>& words) {
    // words must hold at least the operation's name; an empty list is not handled here.
    const std::string& name = words[0].text;
    const Operation* op = FindOperation(name);
    if (!op) ctx.Fail("call: unknown operation '" + name + "'");
    const std::vector<ScriptToken> rest(words.begin() + 1, words.end());
    // A named local because CallState keeps a reference to it.
    const ScriptArgs args(rest, op->form);
    CallState s{ctx, ctx.Current(), *ctx.Current().acq, args, {}, {}, {}, {}, "none"};

    // Objects named by the script are looked up first: a wrong name is the script's fault and
    // must not read as the module's answer.
    for (const std::string& arg : ScriptParser::FormNames(op->form)) {
        // For "InitMeasurement METHOD:name DATA:name" this fills method and data and leaves sample
        // null. A failed lookup happens outside the try below, so it leaves Call and is not traced
        // as an answer.
        if (arg == "METHOD") s.method = ctx.Method(args.Text(arg));
        if (arg == "DATA") s.data = ctx.Data(args.Text(arg));
        if (arg == "SAMPLE") s.sample = ctx.Sample(args.Text(arg));
    }
    try {
        op->run(s);
    } catch (const RuntimeError& e) {
        // Replaces whatever the operation had already put into result. last gets the number
        // without the text, for example "raised 380".
        s.result = "raised " + std::to_string(e.Number()) + " (" + e.Text() + ")";
        s.last = "raised " + std::to_string(e.Number());
    }
    ctx.SetLastResult(s.last);
    // An operation that sets no result, such as ClearMethod, is traced by its name alone.
    ctx.Line("= " + name + (s.result.empty() ? "" : " " + s.result));
}

}  // namespace zuno::workbench::ScenarioCalls
