/*
 * Defines the verbs of scenario scripts as one table, which FindScriptVerb searches and
 * ScriptVerbsHelp prints. An entry joins a verb to its argument form, an optional check for what
 * the form cannot express, an action and a help text. Checks see just the words of a line and
 * raise on a bad one; actions get the ScenarioContext, where loaded modules and named objects live
 * between lines, and the words wrapped in ScriptArgs. Actions count on the checks having passed
 * and read words without testing them again, so a check and its action must agree on word
 * positions and options.
 */
#include "workbench/script/ScriptVerbs.h"

#include <algorithm>

#include "platform/ComponentRuntime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "workbench/refhost/HostOptions.h"
#include "workbench/refhost/KnownModules.h"
#include "workbench/script/ScenarioActions.h"
#include "workbench/script/ScenarioCalls.h"
#include "workbench/script/ScenarioContext.h"
#include "workbench/script/ScenarioProbes.h"
#include "workbench/script/ScenarioTrace.h"
#include "workbench/script/ScriptParser.h"
#include "workbench/script/ScriptedPlatform.h"
#include "workbench/simulator/SimulatorSettingText.h"

namespace zuno::workbench {
namespace {

constexpr int32_t kDefaultWidth = 11475;  // twips, the page a host gives a module by default
constexpr int32_t kDefaultHeight = 9285;

using Words = std::vector<ScriptToken>;

// Drops the reader's verdict, so the word must have passed an int form before. On an unchecked
// word a failure would go unnoticed here.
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

// Builds words as an unquoted script line would give them, so that Setup can issue calls the way a
// script does.
Words Plain(std::initializer_list<std::string> words) {
    Words tokens;
    for (const std::string& w : words) tokens.push_back({w, false});
    return tokens;
}

// Carries the problem without a location; the parser's errors name file and line. Being noreturn,
// it lets the checks below index words or follow pointers right after a failed test.
[[noreturn]] void Malformed(const std::string& problem) {
    Raise(ErrorNumbers::kBadFileFormat, problem);
}

// A host or instrument setting is checked by applying it to a copy: its refusal is the line's.
void CheckSetting(const std::function<void()>& apply) {
    try {
        apply();
    } catch (const RuntimeError& e) {
        // Keeps the text of the refusal but replaces its error number, so a bad setting is
        // reported like other malformed lines.
        Malformed(e.Text());
    }
}

// Registers the module's library if needed, creates the module and makes it current. The steps
// after a Fail rely on it not returning: known is dereferenced right after the test for null.
void LoadModule(ScenarioContext& ctx, const std::string& name) {
    const KnownModule* known = FindKnownModule(name);
    if (!known) ctx.Fail("unknown module '" + name + "'");
    if (ctx.Modules().count(known->name)) ctx.Fail(known->name + " is loaded already");
    // Registration is remembered by library file and loading by module name, so a second module
    // from the same library skips this block and is just created.
    if (!ctx.Registered().count(known->libraryFile)) {
        const std::string path = LibraryPathIn(ctx.Options().moduleDir, *known);
        int32_t result = 0;
        try {
            result = ServerLibrary::Register(path);
        } catch (const RuntimeError& e) {
            ctx.Fail("cannot load " + path + ": " + e.Text());
        }
        // Register can fail in two ways, by raising or by returning a code; both end the line with
        // the path in the message.
        if (result != ResultCodes::kOk)
            ctx.Fail("cannot register " + path + ": code " + std::to_string(result));
        // Noted after success, so a failed registration does not count as done.
        ctx.Registered().insert(known->libraryFile);
        ctx.Line("registered " + known->libraryFile);
    }
    // Stored under the name from the module table, the same key the "loaded already" test uses,
    // and before Use, which expects a loaded module.
    ctx.Modules()[known->name] = ctx.Host().CreateModule(*known);
    ctx.Use(known->name);
}

// Shared by the check of setup and by Setup itself, so what passes the check is what the action
// can read.
const ScriptParser::OptionForms kSetupOptions = {
    {"no-edit", ""}, {"keep-results", ""}, {"locked", ""}, {"size", "W:int H:int"}};

// Runs the start sequence a host would go through, as a series of calls on the current module
// followed by a resize and the first page. A module must have been made current by then, and the
// order of the steps is part of the behaviour being played.
void Setup(ScenarioContext& ctx, const Words& args) {
    const auto options = ScriptParser::ReadOptions(args, 0, kSetupOptions);
    Words setupModule = Plain({"SetupModule"});
    if (options.count("no-edit")) setupModule.push_back({"no-edit", false});
    if (options.count("keep-results")) setupModule.push_back({"keep-results", false});
    ScenarioCalls::Call(ctx, setupModule);
    ScenarioCalls::Call(ctx, Plain({"SetInstrument", "1"}));
    ScenarioCalls::Call(ctx, Plain({"LocalizeControl"}));
    ScenarioCalls::Call(ctx, Plain({"UpdateConfigDisplay"}));
    ScenarioCalls::Call(ctx, Plain({"AvailPages"}));
    // Without a size option the defaults apply; "size 9000 6000" sets both and traces "resize
    // 9000x6000".
    int32_t width = kDefaultWidth, height = kDefaultHeight;
    if (auto size = options.find("size"); size != options.end()) {
        width = Integer(size->second[0]);
        height = Integer(size->second[1]);
    }
    // Comes before DisplayPage, so the page is shown at its final size.
    ctx.Current().control->Resize(width, height);
    ctx.Line("resize " + std::to_string(width) + "x" + std::to_string(height));
    ScenarioCalls::Call(
        ctx, Plain({"DisplayPage", "1", options.count("locked") ? "locked" : "unlocked"}));
}

const ScriptParser::OptionForms kMethodOptions = {{"name", "TEXT:text"}};
const ScriptParser::OptionForms kDataOptions = {
    {"name", "TEXT:text"}, {"type", "N:int"}, {"samples", "SAMPLE:name..."}};
const ScriptParser::OptionForms kSampleOptions = {{"name", "TEXT:text"},
                                                  {"conc", "PERCENT:number"}};

// Checks the shape of the line for New, reading options just to have bad ones refused. Whether
// METHOD and the samples exist is left to the run, since earlier lines create them.
void CheckNew(const Words& args) {
    // Two words are the least any kind needs; New reads args[0] and args[1] without a test of its
    // own.
    if (args.size() < 2) Malformed("new: usage: new method|data|sample NAME ...");
    const std::string& kind = args[0].text;
    if (kind == "method") {
        (void)ScriptParser::ReadOptions(args, 2, kMethodOptions);
    } else if (kind == "data") {
        // The size is tested first so that args[2] exists when it is compared. The words are data,
        // NAME, from, METHOD, which puts the options at index 4.
        if (args.size() < 4 || args[2].text != "from")
            Malformed(
                "new data: usage: new data NAME from METHOD [name TEXT] [type N] "
                "[samples SAMPLE...]");
        (void)ScriptParser::ReadOptions(args, 4, kDataOptions);
    } else if (kind == "sample") {
        (void)ScriptParser::ReadOptions(args, 2, kSampleOptions);
    } else {
        Malformed("new: unknown kind '" + kind + "' (method, data or sample)");
    }
}

// Makes the object and files it in the context under NAME, by which later lines refer to it. The
// name option changes just the name the object itself carries. Option positions must match those
// in CheckNew.
void New(ScenarioContext& ctx, const Words& args) {
    const std::string& kind = args[0].text;
    const std::string& name = args[1].text;
    if (kind == "method") {
        const auto options = ScriptParser::ReadOptions(args, 2, kMethodOptions);
        auto method = std::make_shared<HostMethodImpl>();
        // For example, new method m1 name "Run A" is found in the script as m1 but has the name
        // Run A.
        method->SetName(options.count("name") ? options.at("name")[0].text : name);
        ctx.AddMethod(name, method);
    } else if (kind == "data") {
        const auto options = ScriptParser::ReadOptions(args, 4, kDataOptions);
        HostMethodImplPtr method = ctx.Method(args[3].text);
        auto data = std::make_shared<AcqDataImpl>();
        data->SetDataName(options.count("name") ? options.at("name")[0].text : name);
        data->InitFromMethod(*method);
        // One type serves all results of the line; 3 applies when no type is given.
        const ResType type = options.count("type") ? Integer(options.at("type")[0]) : 3;
        if (auto samples = options.find("samples"); samples != options.end()) {
            // The same key is written when a sample is made below, so results take the sample's
            // own name, which can differ from its NAME in the script.
            const std::string key = ctx.Host().Services().app->SampleNameKey();
            int32_t number = 0;
            // Results are numbered from 1 in the order written: "samples a b" gives a number 1 and
            // b number 2.
            for (const ScriptToken& s : samples->second)
                data->AddResult(type, ++number, ctx.Sample(s.text)->Value(key).AsText());
        }
        // Dimensions count from 1. Lengths 8 and 12 are traced as "grid 8 x 12", and data without
        // dimensions as "grid none".
        std::string grid;
        for (int32_t d = 1; d <= data->DimCount(); ++d)
            grid += (d > 1 ? " x " : "") + std::to_string(data->DimLength(d));
        ctx.Line("data " + name + " grid " + (grid.empty() ? "none" : grid) + ", " +
                 std::to_string(data->Results().size()) + " result(s)");
        // Filed last, so a line that fails on an unknown sample leaves no half-filled data object
        // behind.
        ctx.AddData(name, data);
    } else {
        const auto options = ScriptParser::ReadOptions(args, 2, kSampleOptions);
        auto sample = std::make_shared<PropertyListImpl>();
        HostAppImpl& app = *ctx.Host().Services().app;
        sample->Set(app.SampleNameKey(), options.count("name") ? options.at("name")[0].text : name,
                    ValueType::Text);
        // A sample made without conc gets 50 percent.
        sample->Set(app.ConcentrationKey(),
                    options.count("conc") ? Number(options.at("conc")[0]) : 50.0,
                    ValueType::Number);
        ctx.AddSample(name, sample);
    }
}

// The kinds of fault: the form of their fixed arguments; the options follow them.
struct FaultKind {
    const char* name;
    const char* form;
    // An index into all words of the line, the kind included, so it is the number of arguments in
    // form plus one. For fail the words 0 to 2 are kind, TARGET and STATUS, and options start at
    // 3.
    size_t optionsFrom;
};
// A kind added here also needs a branch in PlanFault, whose last else turns whatever remains into
// a busy fault.
const FaultKind kFaultKinds[] = {
    {"fail", "TARGET:text STATUS:text", 3},
    {"garbage", "TARGET:text ANSWER:text", 3},
    {"raise", "TARGET:text NUMBER:int TEXT:text", 4},
    {"busy", "TARGET:text", 2},
};

// Returns null for an unknown name. CheckFault reports that case; PlanFault dereferences the
// result directly and depends on the check.
const FaultKind* FindFaultKind(const std::string& name) {
    for (const FaultKind& kind : kFaultKinds)
        if (name == kind.name) return &kind;
    return nullptr;
}

ScriptParser::OptionForms FaultOptions(const FaultKind& kind) {
    ScriptParser::OptionForms allowed = {
        {"prefix", ""}, {"once", ""}, {"times", "N:int"}, {"from", "K:int"}};
    // Just busy accepts until, so the word is not among the options of the other kinds.
    if (std::string(kind.name) == "busy") allowed["until"] = "SECONDS:seconds";
    return allowed;
}

// Checks the line in two parts: the fixed arguments against the form of the kind, then the rest as
// options.
void CheckFault(const Words& args) {
    if (args.empty()) Malformed("fault: missing KIND (fail, garbage, raise or busy)");
    const FaultKind* kind = FindFaultKind(args[0].text);
    if (!kind)
        Malformed("fault: unknown kind '" + args[0].text + "' (fail, garbage, raise or busy)");
    // The slice stops at the fixed arguments, so options are not taken for surplus words. The min
    // keeps it inside a short line: "fault fail X" has two words after the verb, not three, and
    // CheckForms then reports the missing STATUS. It starts at 1 to skip the kind.
    ScriptParser::CheckForms(
        std::string("fault ") + kind->name,
        {args.begin(), args.begin() + static_cast<long>(std::min(args.size(), kind->optionsFrom))},
        1, kind->form);
    (void)ScriptParser::ReadOptions(args, kind->optionsFrom, FaultOptions(*kind));
}

// Builds the fault from its fixed arguments, applies the options and hands it to the monitor.
void PlanFault(ScenarioContext& ctx, const Words& args) {
    const FaultKind& kind = *FindFaultKind(args[0].text);
    const std::string& target = args[1].text;
    Fault fault;
    // The name is a plain char pointer; making one side a std::string compares the characters
    // instead of the addresses.
    if (kind.name == std::string("fail"))
        fault = Fault::FailWith(target, args[2].text);
    else if (kind.name == std::string("garbage"))
        fault = Fault::Garbage(target, args[2].text);
    else if (kind.name == std::string("raise"))
        fault = Fault::Raise(target, Integer(args[2]), args[3].text);
    else
        fault = Fault::StayBusy(target);
    // Options take effect in the fixed order below, whatever their order on the line.
    const auto options = ScriptParser::ReadOptions(args, kind.optionsFrom, FaultOptions(kind));
    if (options.count("prefix")) fault.Prefix();
    if (options.count("once")) fault.Once();
    if (auto times = options.find("times"); times != options.end()) {
        // The int form lets 0 and negative numbers through, so the lower limit is enforced here,
        // when the line runs.
        if (Integer(times->second[0]) < 1) ctx.Fail("fault: times must be at least 1");
        fault.Times(Integer(times->second[0]));
    }
    if (auto from = options.find("from"); from != options.end()) {
        if (Integer(from->second[0]) < 1) ctx.Fail("fault: from counts calls from 1");
        fault.From(Integer(from->second[0]));
    }
    if (auto until = options.find("until"); until != options.end()) {
        // Counts from the moment this line runs. With the clock at 500, "until 2.5" adds 250
        // hundredths and gives 750.
        fault.until = ctx.Host().Services().clock.Now() +
                      ScriptParser::SecondsToTicks(Number(until->second[0]));
    }
    // Reached after all options were accepted, so a refused one plans no fault.
    ctx.Monitor().AddFault(fault);
}

void Schedule(ScenarioContext& ctx, double seconds, const std::string& action) {
    VirtualClock& clock = ctx.Host().Services().clock;
    const int64_t at = clock.Now() + ScriptParser::SecondsToTicks(seconds);
    if (action == "stop") {
        // The callback holds a reference to ctx and looks up the services when it fires, so the
        // context must outlive whatever is still waiting on the clock.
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

// Builds the table in the order the help lists it. Fields are name, form, check, action and help.
// A null check means the form says it all; an empty form means the verb has a check of its own and
// its action takes the raw words. Where both are given, the check indexes words directly and needs
// the form to have been checked first.
std::vector<ScriptVerb> BuildVerbs() {
    using Ctx = ScenarioContext;
    using Args = ScriptArgs;
    return {
        {"module", "NAME:name",
         [](const Words& a) {
             if (!FindKnownModule(a[0].text))
                 Malformed("module: unknown module '" + a[0].text +
                           "' (known: " + KnownModuleNameList() + ")");
         },
         [](Ctx& ctx, const Args& a) { LoadModule(ctx, a.Text("NAME")); },
         "load a module and make it the current one"},
        {"use", "NAME:name", nullptr, [](Ctx& ctx, const Args& a) { ctx.Use(a.Text("NAME")); },
         "make a loaded module the current one"},
        {"setup", "", [](const Words& a) { (void)ScriptParser::ReadOptions(a, 0, kSetupOptions); },
         [](Ctx& ctx, const Args& a) { Setup(ctx, a.Words()); },
         "set the current module up and show its first page"},
        {"call", "", ScriptParser::CheckCall,
         [](Ctx& ctx, const Args& a) { ScenarioCalls::Call(ctx, a.Words()); },
         "call one operation of the current module"},
        {"new", "", CheckNew, [](Ctx& ctx, const Args& a) { New(ctx, a.Words()); },
         "make a method, a data object or a sample"},
        {"edit", "CONTROL:control VALUE:text", nullptr,
         [](Ctx& ctx, const Args& a) {
             // Passes the token and not its text, because ReadValue needs to know about quotes: 5
             // becomes a number, "5" stays text.
             ScenarioActions::Edit(ctx, a.Text("CONTROL"), ScriptParser::ReadValue(a["VALUE"]));
         },
         "type a value into an entry"},
        {"click", "CONTROL:control", nullptr,
         [](Ctx& ctx, const Args& a) { ScenarioActions::Click(ctx, a.Text("CONTROL")); },
         "click a button or a menu item"},
        {"select-row", "GRID:control ROW:int", nullptr,
         [](Ctx& ctx, const Args& a) {
             ScenarioActions::SelectRow(ctx, a.Text("GRID"), a.Integer("ROW"));
         },
         "select a row of a grid"},
        {"cell", "GRID:control COL:int ROW:int VALUE:text", nullptr,
         [](Ctx& ctx, const Args& a) {
             // Column comes before row: "cell G 2 5 x" writes x to column 2, row 5.
             ScenarioActions::EditCell(ctx, a.Text("GRID"), a.Integer("COL"), a.Integer("ROW"),
                                       ScriptParser::ReadValue(a["VALUE"]));
         },
         "type a value into a grid cell"},
        {"panel", "SETTING:name VALUE:text", nullptr,
         [](Ctx& ctx, const Args& a) {
             ScenarioActions::ChangePanelSetting(ctx, a.Text("SETTING"),
                                                 ScriptParser::ReadValue(a["VALUE"]));
         },
         "change a setting on the instrument panel"},
        {"view", "VIEW:table|graph", nullptr,
         [](Ctx& ctx, const Args& a) { ScenarioActions::SwitchView(ctx, a.Text("VIEW")); },
         "switch the results between table and graph"},
        {"mouse", "PANEL:control BUTTON:int X:int Y:int", nullptr,
         [](Ctx& ctx, const Args& a) {
             ScenarioActions::MouseDown(ctx, a.Text("PANEL"), a.Integer("BUTTON"), a.Integer("X"),
                                        a.Integer("Y"));
         },
         "press a mouse button on a panel"},
        {"menu", "ITEM:control", nullptr,
         [](Ctx& ctx, const Args& a) { ScenarioActions::ChooseMenuItem(ctx, a.Text("ITEM")); },
         "pick the item the next popup menu answers with"},
        {"select-curves", "CURVE:int...", nullptr,
         [](Ctx& ctx, const Args& a) {
             std::vector<int32_t> curves;
             // A repeated argument has one name, which reaches just its first word, so the list is
             // taken from all the words.
             for (const ScriptToken& token : a.Words()) curves.push_back(Integer(token));
             ScenarioActions::SelectCurves(ctx, curves);
         },
         "select curves of the result graph"},
        {"request", "CONTROL:control WHAT:save|print|copy|graph|table", nullptr,
         [](Ctx& ctx, const Args& a) {
             ScenarioActions::Request(ctx, a.Text("CONTROL"), a.Text("WHAT"));
         },
         "ask a grid or a graph to save, print, copy or switch"},
        {"answer", "ANSWER:yes|no", nullptr,
         [](Ctx& ctx, const Args& a) { ctx.Platform().PlanAnswer(a.Text("ANSWER") == "yes"); },
         "plan the answer to the next question"},
        {"file", "PATH:text", nullptr,
         [](Ctx& ctx, const Args& a) {
             const ScriptToken& path = a["PATH"];
             // Quotes tell the two meanings apart: cancel dismisses the dialog, "cancel" is a file
             // of that name.
             const bool cancel = !path.quoted && path.text == "cancel";
             if (!cancel && !ScriptedPlatform::StaysInWorkFolder(path.text))
                 ctx.Fail("the file " + ScenarioTrace::Quote(path.text) +
                          " lies outside the work folder");
             ctx.Platform().PlanFile(cancel ? std::string() : path.text);
         },
         "plan the file chosen in the next file dialog (cancel: none)"},
        {"at", "SECONDS:seconds ACTION:stop|abort", nullptr,
         [](Ctx& ctx, const Args& a) { Schedule(ctx, a.Number("SECONDS"), a.Text("ACTION")); },
         "request a stop or an abort after so many seconds"},
        {"fault", "", CheckFault, [](Ctx& ctx, const Args& a) { PlanFault(ctx, a.Words()); },
         "plan a fault of the simulated instrument"},
        {"config", "KEY:name VALUE:text", nullptr,
         [](Ctx& ctx, const Args& a) {
             ctx.Host().InstrumentInfo()->SetConfigValue(a.Text("KEY"), a.Text("VALUE"));
         },
         "set a value of the instrument's configuration"},
        {"host", "SETTING:name VALUE:text",
         [](const Words& a) {
             // A default-made probe is enough, since just the refusal matters; no host is needed
             // while the script is being read.
             HostOptions probe;
             CheckSetting([&] { HostSettings::ApplyHost(probe, a[0].text, a[1].text); });
         },
         [](Ctx& ctx, const Args& a) {
             // Changes a copy and sets it as a whole, so a setting refused at this point leaves
             // the host's options as they were.
             HostOptions options = ctx.Host().Options();
             HostSettings::ApplyHost(options, a.Text("SETTING"), a.Text("VALUE"));
             ctx.Host().SetOptions(options);
         },
         "change a setting of the host"},
        {"instrument", "SETTING:name VALUE:text",
         [](const Words& a) {
             SimulatorSettings probe;
             CheckSetting([&] { SimulatorSettingText::Apply(probe, a[0].text, a[1].text); });
         },
         [](Ctx& ctx, const Args& a) {
             // Same pattern as for host: copy, change, set back, with the settings not named on
             // the line carried over.
             SimulatorSettings settings = ctx.Monitor().Settings();
             SimulatorSettingText::Apply(settings, a.Text("SETTING"), a.Text("VALUE"));
             ctx.Monitor().SetSettings(settings);
         },
         "change a setting of the simulated instrument"},
        {"language", "CODE:name", nullptr,
         [](Ctx& ctx, const Args& a) {
             TextCatalogImpl& catalog = *ctx.Host().Services().catalog;
             if (a.Text("CODE") == "en")
                 catalog.UseEnglish();
             else
                 catalog.LoadLanguage(a.Text("CODE"));
         },
         "switch the language of the texts"},
        {"start-tick", "TICK:uint", nullptr,
         [](Ctx& ctx, const Args& a) {
             // Read as unsigned because ticks go beyond int32_t: 4294967295 fits here but not in
             // ScriptArgs::Integer.
             ctx.Host().Services().env->SetStartTick(
                 NumberText::WholeInteger<uint32_t>(a.Text("TICK")).value_or(0));
         },
         "set the tick count the host starts from"},
        {"wait", "SECONDS:seconds", nullptr,
         [](Ctx& ctx, const Args& a) {
             // Moves the same clock that at and the until option of fault measure by; 2.5 seconds
             // advance it by 250.
             ctx.Host().Services().clock.Advance(ScriptParser::SecondsToTicks(a.Number("SECONDS")));
         },
         "let so many seconds pass"},
        {"trace", "WHAT:commands|status SWITCH:on|off", nullptr,
         [](Ctx& ctx, const Args& a) {
             const bool on = a.Text("SWITCH") == "on";
             if (a.Text("WHAT") == "commands")
                 ctx.Trace().ShowCommands(on);
             else
                 ctx.ShowStatus(on);
         },
         "show or hide the instrument's commands or the status line"},
        {"print", "", [](const Words& a) { ScriptParser::CheckPrint("print", a, a.size()); },
         [](Ctx& ctx, const Args& a) { ScenarioProbes::Print(ctx, a.Words()); },
         "write something the host shows to the trace"},
        {"expect", "", ScriptParser::CheckExpect,
         [](Ctx& ctx, const Args& a) { ScenarioProbes::Expect(ctx, a.Words()); },
         "check something the host shows against a value"},
    };
}

}  // namespace

// Pairs the names in the form with the words by position and stops when the words run out, so an
// omitted optional argument gets no name. With "GRID:control ROW:int" and the words g 3, GRID is g
// and ROW is 3. The map keeps pointers into the caller's vector, which must stay alive and
// unchanged while these arguments are in use.
ScriptArgs::ScriptArgs(const std::vector<ScriptToken>& words, const std::string& form)
    : words_(words) {
    size_t i = 0;
    for (const std::string& name : ScriptParser::FormNames(form)) {
        if (i >= words.size()) break;
        named_[name] = &words[i++];
    }
}

// Raises for an argument left out on the line as well as for a name the form does not have, so
// actions can use the result without a test.
const ScriptToken& ScriptArgs::operator[](const std::string& name) const {
    auto found = named_.find(name);
    if (found == named_.end())
        Raise(ErrorNumbers::kInvalidProcedureCall, "no argument " + name + " on this line");
    return *found->second;
}

double ScriptArgs::Number(const std::string& name) const {
    // Qualified to reach the free function; a bare Number would find this member first.
    return zuno::workbench::Number((*this)[name]);
}

int32_t ScriptArgs::Integer(const std::string& name) const {
    return zuno::workbench::Integer((*this)[name]);
}

// Built on the first call and kept for the rest of the program, so pointers from FindScriptVerb
// stay valid.
const std::vector<ScriptVerb>& ScriptVerbs() {
    static const std::vector<ScriptVerb> verbs = BuildVerbs();
    return verbs;
}

// Matches the exact spelling, case included, and returns null for an unknown verb.
const ScriptVerb* FindScriptVerb(const std::string& name) {
    for (const ScriptVerb& verb : ScriptVerbs())
        if (verb.name == name) return &verb;
    return nullptr;
}

// Works in two passes, because the widest usage must be known before any line can be padded. Verbs
// with an empty form are shown as the name and "...".
std::string ScriptVerbsHelp() {
    std::vector<std::string> usages;
    size_t width = 0;
    for (const ScriptVerb& verb : ScriptVerbs()) {
        usages.push_back(verb.form.empty() ? verb.name + " ..."
                                           : ScriptParser::Usage(verb.name, verb.form));
        width = std::max(width, usages.back().size());
    }
    std::string help = "Script verbs (docs/scenario-scripts.md):\n";
    // Pads so that the help texts line up: with a widest usage of 20, "use NAME" (8) gets 14
    // blanks and its help starts after 24 characters, like the others. Both lists share the index,
    // as usages was filled in table order.
    for (size_t i = 0; i < usages.size(); ++i)
        help += "  " + usages[i] + std::string(width - usages[i].size() + 2, ' ') +
                ScriptVerbs()[i].help + "\n";
    return help;
}

}  // namespace zuno::workbench
