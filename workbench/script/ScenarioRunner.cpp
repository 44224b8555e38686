#include "workbench/script/ScenarioRunner.h"

#include "platform/ComponentRuntime.h"
#include "platform/Error.h"
#include "workbench/output/TerminalText.h"
#include "workbench/script/ScenarioActions.h"
#include "workbench/script/ScenarioCalls.h"
#include "workbench/script/ScenarioProbes.h"
#include "workbench/script/ScriptParser.h"
#include "workbench/simulator/SimulatorSettingText.h"

namespace zuno::workbench {
namespace {

constexpr int32_t kDefaultWidth = 11475;  // twips, the page a host gives a module by default
constexpr int32_t kDefaultHeight = 9285;

int32_t Integer(const ScriptToken& token) {
    int32_t value = 0;
    ScriptParser::ReadInteger(token.text, value);
    return value;
}

double Number(const ScriptToken& token) {
    double value = 0;
    ScriptParser::ReadNumber(token.text, value);
    return value;
}

// The line as written; a control byte in an unquoted word is shown as its escape, as quoted
// texts are.
std::string Echo(const ScriptLine& line) {
    std::string text = "@" + std::to_string(line.number) + " " + TerminalText::Escape(line.verb);
    for (const ScriptToken& t : line.args)
        text += " " + (t.quoted ? ScenarioTrace::Quote(t.text) : TerminalText::Escape(t.text));
    return text;
}

std::vector<ScriptToken> Words(std::initializer_list<std::string> words) {
    std::vector<ScriptToken> tokens;
    for (const std::string& w : words) tokens.push_back({w, false});
    return tokens;
}

bool IsUserAction(const std::string& verb) {
    static const char* const actions[] = {"edit",          "click",  "select-row", "cell",
                                          "panel",         "view",   "mouse",      "menu",
                                          "select-curves", "request"};
    for (const char* a : actions) {
        if (verb == a) return true;
    }
    return false;
}

}  // namespace

void ScenarioRunner::Run(const std::vector<ScriptLine>& lines) {
    for (const ScriptLine& line : lines) {
        ctx_.SetLine(line.number);
        try {
            RunLine(line);
        } catch (const RuntimeError& e) {
            if (e.Text().rfind(ctx_.Location() + ":", 0) == 0) throw;
            Raise(e.Number(), ctx_.Location() + ": " + line.verb + ": error " +
                                  std::to_string(e.Number()) + " (" + e.Text() + ")");
        }
        ctx_.Trace().FlushCommands();
    }
    ReportUnusedPlans();
}

void ScenarioRunner::RunLine(const ScriptLine& line) {
    const std::string& verb = line.verb;
    const std::vector<ScriptToken>& args = line.args;
    ctx_.Line(Echo(line));
    if (verb == "module") {
        LoadModule(args[0].text);
    } else if (verb == "use") {
        ctx_.Use(args[0].text);
    } else if (verb == "setup") {
        Setup(args);
    } else if (verb == "call") {
        ScenarioCalls::Call(ctx_, args);
    } else if (verb == "new") {
        New(args);
    } else if (IsUserAction(verb)) {
        ScenarioActions::Act(ctx_, verb, args);
    } else if (verb == "answer") {
        ctx_.Platform().PlanAnswer(args[0].text == "yes");
    } else if (verb == "file") {
        const bool cancel = !args[0].quoted && args[0].text == "cancel";
        if (!cancel && !ScriptedPlatform::StaysInWorkFolder(args[0].text))
            ctx_.Fail("the file " + ScenarioTrace::Quote(args[0].text) +
                      " lies outside the work folder");
        ctx_.Platform().PlanFile(cancel ? std::string() : args[0].text);
    } else if (verb == "at") {
        Schedule(args);
    } else if (verb == "fault") {
        PlanFault(args);
    } else if (verb == "host") {
        HostOptions options = ctx_.Host().Options();
        HostSettings::ApplyHost(options, args[0].text, args[1].text);
        ctx_.Host().SetOptions(options);
    } else if (verb == "instrument") {
        SimulatorSettings settings = ctx_.Monitor().Settings();
        SimulatorSettingText::Apply(settings, args[0].text, args[1].text);
        ctx_.Monitor().SetSettings(settings);
    } else if (verb == "config") {
        ctx_.Host().InstrumentInfo()->SetConfigValue(args[0].text, args[1].text);
    } else if (verb == "language") {
        TextCatalogImpl& catalog = *ctx_.Host().Services().catalog;
        if (args[0].text == "en")
            catalog.UseEnglish();
        else
            catalog.LoadLanguage(args[0].text);
    } else if (verb == "start-tick") {
        ctx_.Host().Services().env->SetStartTick(static_cast<uint32_t>(std::stoull(args[0].text)));
    } else if (verb == "wait") {
        ctx_.Host().Services().clock.Advance(ScriptParser::SecondsToTicks(Number(args[0])));
    } else if (verb == "trace") {
        const bool on = args[1].text == "on";
        if (args[0].text == "commands")
            ctx_.Trace().ShowCommands(on);
        else
            ctx_.ShowStatus(on);
    } else if (verb == "print") {
        ScenarioProbes::Print(ctx_, args);
    } else if (verb == "expect") {
        ScenarioProbes::Expect(ctx_, args);
    } else {
        ctx_.Fail("unknown command '" + verb + "'");
    }
}

void ScenarioRunner::LoadModule(const std::string& name) {
    const KnownModule* known = FindKnownModule(name);
    if (!known) ctx_.Fail("unknown module '" + name + "'");
    if (ctx_.Modules().count(known->name)) ctx_.Fail(known->name + " is loaded already");
    if (!ctx_.Registered().count(known->libraryFile)) {
        const std::string path = ctx_.Options().moduleDir + "/" + known->libraryFile;
        int32_t result = 0;
        try {
            result = ServerLibrary::Register(path);
        } catch (const RuntimeError& e) {
            ctx_.Fail("cannot load " + path + ": " + e.Text());
        }
        if (result != ResultCodes::kOk)
            ctx_.Fail("cannot register " + path + ": code " + std::to_string(result));
        ctx_.Registered().insert(known->libraryFile);
        ctx_.Line("registered " + known->libraryFile);
    }
    ctx_.Modules()[known->name] = ctx_.Host().CreateModule(*known);
    ctx_.Use(known->name);
}

void ScenarioRunner::Setup(const std::vector<ScriptToken>& args) {
    const auto options = ScriptParser::ReadOptions(
        args, 0, {{"no-edit", ""}, {"keep-results", ""}, {"locked", ""}, {"size", "W:int H:int"}});
    std::vector<ScriptToken> setupModule = Words({"SetupModule"});
    if (options.count("no-edit")) setupModule.push_back({"no-edit", false});
    if (options.count("keep-results")) setupModule.push_back({"keep-results", false});
    ScenarioCalls::Call(ctx_, setupModule);
    ScenarioCalls::Call(ctx_, Words({"SetInstrument", "1"}));
    ScenarioCalls::Call(ctx_, Words({"LocalizeControl"}));
    ScenarioCalls::Call(ctx_, Words({"UpdateConfigDisplay"}));
    ScenarioCalls::Call(ctx_, Words({"AvailPages"}));
    int32_t width = kDefaultWidth, height = kDefaultHeight;
    if (auto size = options.find("size"); size != options.end()) {
        width = Integer(size->second[0]);
        height = Integer(size->second[1]);
    }
    ctx_.Current().control->Resize(width, height);
    ctx_.Line("resize " + std::to_string(width) + "x" + std::to_string(height));
    ScenarioCalls::Call(
        ctx_, Words({"DisplayPage", "1", options.count("locked") ? "locked" : "unlocked"}));
}

void ScenarioRunner::New(const std::vector<ScriptToken>& args) {
    const std::string& kind = args[0].text;
    const std::string& name = args[1].text;
    if (kind == "method") {
        const auto options = ScriptParser::ReadOptions(args, 2, {{"name", "TEXT:text"}});
        auto method = std::make_shared<HostMethodImpl>();
        method->SetName(options.count("name") ? options.at("name")[0].text : name);
        ctx_.AddMethod(name, method);
    } else if (kind == "data") {
        const auto options = ScriptParser::ReadOptions(
            args, 4, {{"name", "TEXT:text"}, {"type", "N:int"}, {"samples", "SAMPLE:name..."}});
        HostMethodImplPtr method = ctx_.Method(args[3].text);
        auto data = std::make_shared<AcqDataImpl>();
        data->SetDataName(options.count("name") ? options.at("name")[0].text : name);
        data->InitFromMethod(*method);
        const ResType type = options.count("type") ? Integer(options.at("type")[0]) : 3;
        if (auto samples = options.find("samples"); samples != options.end()) {
            const std::string key = ctx_.Host().Services().app->SampleNameKey();
            int32_t number = 0;
            for (const ScriptToken& s : samples->second)
                data->AddResult(type, ++number, ctx_.Sample(s.text)->Value(key).AsText());
        }
        std::string grid;
        for (int32_t d = 1; d <= data->DimCount(); ++d)
            grid += (d > 1 ? " x " : "") + std::to_string(data->DimLength(d));
        ctx_.Line("data " + name + " grid " + (grid.empty() ? "none" : grid) + ", " +
                  std::to_string(data->Results().size()) + " result(s)");
        ctx_.AddData(name, data);
    } else {
        const auto options =
            ScriptParser::ReadOptions(args, 2, {{"name", "TEXT:text"}, {"conc", "PERCENT:number"}});
        auto sample = std::make_shared<PropertyListImpl>();
        HostAppImpl& app = *ctx_.Host().Services().app;
        sample->Set(app.SampleNameKey(), options.count("name") ? options.at("name")[0].text : name,
                    ValueType::Text);
        sample->Set(app.ConcentrationKey(),
                    options.count("conc") ? Number(options.at("conc")[0]) : 50.0,
                    ValueType::Number);
        ctx_.AddSample(name, sample);
    }
}

void ScenarioRunner::PlanFault(const std::vector<ScriptToken>& args) {
    const std::string& kind = args[0].text;
    const std::string& target = args[1].text;
    Fault fault;
    size_t optionsFrom = 3;
    ScriptParser::OptionForms allowed = {
        {"prefix", ""}, {"once", ""}, {"times", "N:int"}, {"from", "K:int"}};
    if (kind == "fail") {
        fault = Fault::FailWith(target, args[2].text);
    } else if (kind == "garbage") {
        fault = Fault::Garbage(target, args[2].text);
    } else if (kind == "raise") {
        fault = Fault::Raise(target, Integer(args[2]), args[3].text);
        optionsFrom = 4;
    } else {
        fault = Fault::StayBusy(target);
        allowed["until"] = "SECONDS:seconds";
        optionsFrom = 2;
    }
    const auto options = ScriptParser::ReadOptions(args, optionsFrom, allowed);
    if (options.count("prefix")) fault.Prefix();
    if (options.count("once")) fault.Once();
    if (auto times = options.find("times"); times != options.end()) {
        if (Integer(times->second[0]) < 1) ctx_.Fail("fault: times must be at least 1");
        fault.Times(Integer(times->second[0]));
    }
    if (auto from = options.find("from"); from != options.end()) {
        if (Integer(from->second[0]) < 1) ctx_.Fail("fault: from counts calls from 1");
        fault.From(Integer(from->second[0]));
    }
    if (auto until = options.find("until"); until != options.end()) {
        fault.until = ctx_.Host().Services().clock.Now() +
                      ScriptParser::SecondsToTicks(Number(until->second[0]));
    }
    ctx_.Monitor().AddFault(fault);
}

void ScenarioRunner::Schedule(const std::vector<ScriptToken>& args) {
    VirtualClock& clock = ctx_.Host().Services().clock;
    const int64_t at = clock.Now() + ScriptParser::SecondsToTicks(Number(args[0]));
    ScenarioContext& ctx = ctx_;
    if (args[1].text == "stop") {
        clock.Schedule(at, [&ctx] {
            ctx.Line("stop requested");
            ctx.Host().Services().env->RequestStop();
        });
    } else {
        clock.Schedule(at, [&ctx] {
            ctx.Line("abort requested");
            ctx.Host().Services().app->RequestAbort();
        });
    }
}

void ScenarioRunner::ReportUnusedPlans() {
    if (size_t n = ctx_.Platform().PlannedAnswers())
        ctx_.Line("unused: " + std::to_string(n) + " planned answer(s)");
    if (size_t n = ctx_.Platform().PlannedFiles())
        ctx_.Line("unused: " + std::to_string(n) + " planned file(s)");
}

}  // namespace zuno::workbench
