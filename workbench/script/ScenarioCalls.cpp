/*
 * Runs one scripted operation on the current module and reports how it ended. Call resolves the
 * named methods, data and samples first, then picks the operation by name and collects two texts:
 * result, which goes into the trace line, and last, a shorter form kept in the context so that the
 * script can check it later. An error raised by the operation is turned into such an outcome too,
 * so the script goes on after it. SetupModule stands apart so that a module can be set up without
 * a scripted call and without a trace line.
 */
#include "workbench/script/ScenarioCalls.h"

#include "platform/Error.h"
#include "workbench/objects/CurveInfoImpl.h"
#include "workbench/script/ScriptParser.h"

namespace zuno::workbench::ScenarioCalls {
namespace {

// The parser has already checked the token, so ReadInteger's own answer is not looked at.
int32_t Integer(const ScriptToken& token) {
    int32_t value = 0;
    ScriptParser::ReadInteger(token.text, value);
    return value;
}

// CurveInfo counts from 1, so the comma goes before each key from the second on. An empty list
// gives "[]".
std::string Keys(const CurveInfo& info) {
    std::string keys = "[";
    for (int32_t i = 1; i <= info.Count(); ++i)
        keys += (i > 1 ? ", " : "") + ScenarioTrace::Quote(info.Key(i));
    return keys + "]";
}

}  // namespace

// Rights and settings are stored in the host's own objects before those are handed to the module,
// and they stay changed after the call.
int32_t SetupModule(ScenarioContext& ctx, bool mayEdit, bool keepResults) {
    WorkbenchHost& host = ctx.Host();
    host.UserRights()->AllowAll(mayEdit);
    host.UserConfig()->SetAutoClearResults(!keepResults);
    return ctx.Current().acq->SetupModule(host.UserConfig(), host.UserRights());
}

void Call(ScenarioContext& ctx, const std::vector<ScriptToken>& args) {
    const std::string& op = args[0].text;
    // Raises if no module is loaded, so nothing below has to deal with a missing one.
    const WorkbenchHost::ModuleInstance& module = ctx.Current();
    AcqModule& m = *module.acq;
    // at() checks the index: a missing argument throws instead of reading past the end.
    auto arg = [&](size_t i) -> const ScriptToken& { return args.at(i); };

    // Objects named by the script are looked up first: a wrong name is the script's fault and
    // must not read as the module's answer.
    HostMethodImplPtr method;
    AcqDataImplPtr data;
    PropertyListImplPtr sample;
    // The lookups stand before the try block because a failed one raises, and the catch below
    // would trace that as "raised".
    if (op == "LoadMethod" || op == "UpdateMethod" || op == "ExitMeasurement") {
        method = ctx.Method(arg(1).text);
    } else if (op == "InitMeasurement" || op == "CorrectionRequired" || op == "MeasureCorrection") {
        method = ctx.Method(arg(1).text);
        data = ctx.Data(arg(2).text);
    } else if (op == "MeasureSample") {
        method = ctx.Method(arg(1).text);
        sample = ctx.Sample(arg(4).text);
    } else if (op == "MeasureSetup") {
        sample = ctx.Sample(arg(3).text);
    } else if (op == "LoadAcqData") {
        data = ctx.Data(arg(1).text);
    }

    std::string result;  // what follows the operation's name; empty for none
    // Stays "none" for operations that give no outcome, such as ClearMethod or HandleMenuCommand.
    std::string last = "none";
    // The trace gets the code with its message, as in "1234 (message text)", while last keeps the
    // bare "1234" so that a script can compare it as a number.
    auto code = [&](int32_t c) {
        result = ctx.Code(c);
        last = std::to_string(c);
    };
    try {
        if (op == "AvailPages") {
            PageListPtr pages = m.AvailPages();
            for (int32_t i = 1; pages && i <= pages->Count(); ++i)
                result += (i > 1 ? " " : "") + ScenarioTrace::Quote(pages->Item(i));
            last = std::to_string(pages ? pages->Count() : 0);
        } else if (op == "DisplayPage") {
            m.DisplayPage(Integer(arg(1)), arg(2).text == "locked");
            // The host learns of the page only after the module has shown it; if DisplayPage
            // raises, this is skipped.
            module.host->Displayed(Integer(arg(1)), arg(2).text == "locked");
        } else if (op == "SetupModule") {
            const auto options =
                ScriptParser::ReadOptions(args, 1, {{"no-edit", ""}, {"keep-results", ""}});
            code(SetupModule(ctx, !options.count("no-edit"), options.count("keep-results") > 0));
        } else if (op == "NrUsedInstruments") {
            last = result = std::to_string(m.NrUsedInstruments());
        } else if (op == "UsedInstType") {
            last = m.UsedInstType(Integer(arg(1)));
            result = ScenarioTrace::Quote(last);
        } else if (op == "SetInstrument") {
            code(m.SetInstrument(Integer(arg(1)), ctx.Host().InstrumentInfo()));
        } else if (op == "LocalizeControl") {
            m.LocalizeControl();
        } else if (op == "UpdateConfigDisplay") {
            code(m.UpdateConfigDisplay());
        } else if (op == "ClearMethod") {
            m.ClearMethod();
        } else if (op == "LoadMethod") {
            code(m.LoadMethod(method));
        } else if (op == "UpdateMethod") {
            code(m.UpdateMethod(method));
        } else if (op == "InitMeasurement") {
            // Starting and ending a measurement and measuring a sample go through the module's
            // host object, whereas MeasureSetup and MeasureCorrection call the module directly.
            code(module.host->InitMeasurement(method, data));
        } else if (op == "ExitMeasurement") {
            code(module.host->ExitMeasurement(method));
        } else if (op == "MeasureSample") {
            code(module.host->MeasureSample(method, Integer(arg(2)), Integer(arg(3)), sample));
        } else if (op == "MeasureSetup") {
            int32_t setupIdx = Integer(arg(4));
            code(m.MeasureSetup(Integer(arg(1)), Integer(arg(2)), sample, setupIdx));
            // Appended after code(), which assigns result anew and would wipe it out.
            result += " pSetupIdx=" + std::to_string(setupIdx);
        } else if (op == "CorrectionRequired") {
            last = result = m.CorrectionRequired(method, data) ? "true" : "false";
        } else if (op == "MeasureCorrection") {
            code(m.MeasureCorrection(method, data));
        } else if (op == "ClearAcqData") {
            m.ClearAcqData();
        } else if (op == "LoadAcqData") {
            code(m.LoadAcqData(data));
        } else if (op == "GetSelectedCurves") {
            auto info = std::make_shared<CurveInfoImpl>();
            auto curve = std::make_shared<CurveInfoImpl>();
            m.GetSelectedCurves(info, curve);
            result = "info " + Keys(*info) + " curve " + Keys(*curve);
            last = std::to_string(info->Count());
        } else if (op == "HandleMenuCommand") {
            // A copy, because args is const; the trace shows the command as it stands after the
            // call.
            std::string command = arg(2).text;
            m.HandleMenuCommand(arg(1).text, command);
            result = "command " + ScenarioTrace::Quote(command);
        } else if (op == "Terminate") {
            code(m.Terminate());
        } else if (op == "ReleaseExtender") {
            m.ReleaseExtender();
        } else {
            ctx.Fail("call: unknown operation '" + op + "'");
        }
    } catch (const RuntimeError& e) {
        // Replaces whatever was collected before the error, such as the first few page names.
        result = "raised " + std::to_string(e.Number()) + " (" + e.Text() + ")";
        last = "raised " + std::to_string(e.Number());
    }
    ctx.SetLastResult(last);
    ctx.Line("= " + op + (result.empty() ? "" : " " + result));
}

}  // namespace zuno::workbench::ScenarioCalls
