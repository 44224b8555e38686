// zuno-workbench: the reference host for the acquisition modules, on a simulated instrument.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComponentRuntime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/analysis/AnalysisOptionText.h"
#include "workbench/analysis/RunAnalysis.h"
#include "workbench/cli/Commands.h"
#include "workbench/cli/ServerCommand.h"
#include "workbench/refhost/KnownModules.h"
#include "workbench/script/RunScenario.h"
#include "workbench/script/ScriptVerbs.h"
#include "workbench/server/ServerControl.h"
#include "workbench/server/ServerProcessUse.h"
#include "workbench/services/TerminalText.h"
#include "workbench/services/TextCatalogImpl.h"
#include "workbench/simulator/SimulatorSettingText.h"
#include "workbench/web/Serve.h"

using namespace zuno;
using namespace zuno::workbench;

namespace {

// What every subcommand may use: the options of the program itself and the language, which
// each subcommand that shows text offers as its own --language.
struct CommonOptions {
    // The default is fixed when the program is built; --modules-dir replaces it.
    std::string moduleDir = ZUNO_DEFAULT_MODULE_DIR;
    // Parsing admits "in-process" and "process" only, so main needs just one comparison to tell
    // them apart.
    std::string server = "in-process";
    std::string language = "en";
};

// A subcommand: its options are declared on the command line by the function that adds it, and
// `run` does what it was asked once the line is parsed.
struct Subcommand {
    // Owned by the CLI::App it was added to, so it is valid as long as that app lives and must not
    // be deleted here.
    CLI::App* command = nullptr;
    // Called after parsing, when the bound option fields hold their final values. Its result
    // becomes the program's exit code.
    std::function<int()> run;
};

// Every subcommand that calls this binds the same string. At most one subcommand is parsed, so
// they cannot overwrite each other, and main has a single value to check.
void AddLanguageOption(CLI::App& command, CommonOptions& common) {
    command.add_option("--language", common.language, "Language of the user (en, de)")
        ->capture_default_str();
}

// Shows the pattern the other functions follow. The parser keeps references to the option fields
// and writes them long after this function has returned, so the fields live in a shared_ptr. The
// returned lambda holds a copy of that pointer, which keeps them alive through parsing and until
// the command has run.
Subcommand AddServer(CLI::App& app) {
    struct Options {
        std::string action;
        std::vector<std::string> instrument;
        bool force = false;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = app.add_subcommand("server", "Start, stop or show the instrument server");
    // Any other word is refused while parsing, so ServerCommand sees only these three actions.
    cmd->add_option("action", o->action, "start, stop or status")
        ->required()
        ->check(CLI::IsMember({"start", "stop", "status"}));
    // Kept as text here. ServerCommand turns it into simulator settings and refuses it for stop
    // and status, a rule the parser does not enforce.
    cmd->add_option("--instrument", o->instrument,
                    "start: an instrument behaviour NAME=VALUE of the server it starts");
    // Accepted with every action, but only stop looks at it.
    cmd->add_flag("--force", o->force,
                  "stop: stop the server even while a client holds the instrument's lock");
    return {cmd, [o] { return ServerCommand(o->action, o->instrument, o->force); }};
}

Subcommand AddShow(CLI::App& app, CommonOptions& common) {
    struct Options {
        // Names given on the command line replace this list instead of adding to it: without names
        // the command shows every known module, with one name only that one.
        std::vector<std::string> names = KnownModuleNames();
        bool details = false;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = app.add_subcommand("show",
                                   "Load modules into one host, set them up and show "
                                   "their events, pages and layout");
    cmd->add_option("modules", o->names, "Modules to load")->capture_default_str();
    AddLanguageOption(*cmd, common);
    cmd->add_flag("--details", o->details, "Click \"Show Details\" after setting up");
    // The common options are captured by reference because their values are final only after
    // parsing. A copy taken here would hold the defaults, whatever the user typed.
    return {cmd, [o, &common] {
                return ShowModules(common.moduleDir, o->names, common.language, o->details);
            }};
}

// register and unregister: one library list, one host.
Subcommand AddRegistration(CLI::App& app, bool registering) {
    // A single list needs no Options struct, but it is shared for the same reason: the parser
    // fills it after this function returns.
    auto libraries = std::make_shared<std::vector<std::string>>();
    auto* cmd =
        registering
            ? app.add_subcommand("register", "Register module libraries in the registry file")
            : app.add_subcommand("unregister", "Remove module libraries from the registry file");
    cmd->add_option("libraries", *libraries, "Module library files")->required();
    // The direction is copied into the lambda, so the two subcommands differ only in this flag and
    // their help text.
    return {cmd, [libraries, registering] { return RegisterLibraries(*libraries, registering); }};
}

Subcommand AddList(CLI::App& app) {
    auto* cmd = app.add_subcommand("list", "List the classes in the registry file");
    // Reads the registry file directly and captures nothing, as the command has no options. It
    // prints one line with the file's path, then a line per class with class id, program id and
    // library path separated by tabs. With no classes the path line stands alone and the result is
    // still 0.
    return {cmd, [] {
                std::cout << "registry " << TerminalText::Escape(RegistryFile::Path()) << "\n";
                for (const RegisteredClass& c : RegistryFile::Read())
                    std::cout << c.clsid.ToString() << "\t" << TerminalText::Escape(c.progId)
                              << "\t" << TerminalText::Escape(c.libraryPath) << "\n";
                return 0;
            }};
}

// Also provides the command for a call without a subcommand, so each option needs a default that
// works when nothing was typed; none of them may become required.
Subcommand AddRun(CLI::App& app, CommonOptions& common) {
    struct Options {
        std::vector<std::string> names = KnownModuleNames();
        RunOptions run;
        bool noAnalysis = false;
        // Kept so that the lambda can ask whether module names were typed. The names list cannot
        // tell, because it is filled with defaults beforehand.
        CLI::Option* modules = nullptr;
    };
    auto o = std::make_shared<Options>();
    // An alias into the shared struct for the declarations below. The lambda must capture the
    // pointer and not this reference, since only the pointer keeps the struct alive.
    RunOptions& runOptions = o->run;
    auto* run = app.add_subcommand(
        "run",
        "Run a measurement with each module on the simulated instrument. Each run writes its "
        "method, data, table and pictures into a new run folder <date>_<time>_<module> under "
        "--out, never over an earlier run");
    o->modules =
        run->add_option("modules", o->names, "Modules to run (with --method: the method's module)")
            ->capture_default_str();
    run->add_option("--out", runOptions.outputDir,
                    "Parent folder of the run folders (made when missing)")
        ->capture_default_str();
    run->add_option("--method", runOptions.methodFile,
                    "Run this method file as it is stored (--set and --region edit it)");
    // These edits, like the regions and samples below, are collected as text in the order given
    // and are not checked while parsing.
    run->add_option("--set", runOptions.sets,
                    "Edit an entry of the setup page: CONTROL=VALUE, e.g. QVEWLHigh=600 or "
                    "QVEOrdinate=A; checked against the entry's range or list first");
    run->add_option("--region", runOptions.regions,
                    "A region of the 3D scan: START,END,STEP[,EQUIL] (3 or 4 numbers)");
    run->add_option("--sample", runOptions.samples,
                    "A sample: NAME[:CONCENTRATION%[:RESULT TYPE]] (type 1 standards take their "
                    "concentration in simulation, 3 samples a random factor; \\: is a colon of "
                    "the name, \\\\ a backslash)");
    run->add_flag("--no-edit-right", runOptions.noEditRight,
                  "The user may not edit methods (the setup panels are hidden): the method runs "
                  "as loaded, --set and --region are refused");
    run->add_flag("--keep-results", runOptions.keepResults,
                  "AutoClearResults off: results of several data sets are shown side by side");
    AddLanguageOption(*run, common);
    run->add_flag("--real-time", runOptions.realTime,
                  "Wait for real (Ctrl-C stops the run cleanly, twice aborts it; no further "
                  "sample starts, the data and outputs are kept)");
    run->add_flag("--print-points", runOptions.printPoints, "Print every point as it is stored");
    run->add_option("--host", runOptions.hostSettings,
                    "A host behaviour NAME=VALUE (see the list below)");
    run->add_option("--instrument", runOptions.instrumentSettings,
                    "An instrument behaviour NAME=VALUE (see the list below)");
    // The --host and --instrument help texts point to this list, so both parts must stay in the
    // footer.
    run->footer(HostSettings::HostHelp() + "\n" + SimulatorSettingText::Help());
    run->add_flag("--no-analysis", o->noAnalysis,
                  "Leave out the evaluation at the end (see analyze)");
    run->add_option("--model", runOptions.meltModel,
                    "Molecularity of the evaluation's melt fits: mono, duplex or self; the "
                    "standards' concentrations make a concentration series");
    run->add_option("--fit-range", runOptions.fitRange,
                    "Temperatures the evaluation's melt fits use: LOW,HIGH in °C");

    return {run, [o, &common] {
                // The flag says what to leave out while the run option says what to do, so it is
                // inverted: with --no-analysis the value is false, otherwise true.
                o->run.analysis = !o->noAnalysis;
                // Without names the count is 0 and this is false, even though the names list holds
                // all known modules. RunModules can thus tell a request from the default, which
                // matters with --method, where the method decides the module.
                o->run.modulesGiven = o->modules->count() > 0;
                return RunModules(common.moduleDir, o->names, common.language, o->run);
            }};
}

// Options reach the analysis in two ways. Blank, wavelength, wide and the output folder are bound
// straight to its fields; the model, ranges, concentrations and other numbers arrive as text and
// are worked in by Apply once the line is parsed.
Subcommand AddAnalyze(CLI::App& app, CommonOptions& common) {
    struct Options {
        std::vector<std::string> paths;
        analysis::AnalysisOptions analysis;
        // Held outside the analysis options because they need more interpretation than the parser
        // gives, such as the pair LOW,HIGH.
        std::string meltModel, fitRange, extinction, pathLength;
        std::vector<std::string> concentrations;
    };
    auto o = std::make_shared<Options>();
    analysis::AnalysisOptions& analysisOptions = o->analysis;
    auto* analyze = app.add_subcommand("analyze",
                                       "Evaluate a run folder or data file: melting temperatures, "
                                       "kinetics, isosbestic points; CSV, JCAMP-DX and SVG files");
    // Required, with one or more paths. The number and kind of paths decide between a single
    // evaluation, a series and a whole folder, and that is left to AnalyzeCommand.
    analyze
        ->add_option("run", o->paths,
                     "Run folders or data files (.sqlite), or melts exported by another "
                     "program (.csv, see below); several together also make one "
                     "concentration series; a folder of run folders evaluates each run")
        ->required();
    analyze->add_option("--model", o->meltModel,
                        "Molecularity of the melts: mono (default), duplex (two strands) or self "
                        "(self-complementary)");
    analyze->add_option("--fit-range", o->fitRange,
                        "Temperatures the melt fits use: LOW,HIGH in °C");
    analyze->add_option("--concentration", o->concentrations,
                        "A sample's total strand concentration: SAMPLE=MOLAR (repeatable)");
    analyze->add_option("--blank", analysisOptions.blank,
                        "A blank measured alongside, taken off the other melts");
    analyze->add_option("--extinction", o->extinction,
                        "Extinction coefficient in L/(mol cm): concentrations from the "
                        "high-temperature absorbance of samples without one");
    analyze->add_option("--path-length", o->pathLength,
                        "Path length in cm (default 1, or the file's)");
    analyze->footer(analysis::AnalysisOptionText::ImportHelp());
    analyze->add_option("--wavelength", analysisOptions.wavelength,
                        "Wavelength of the kinetic trace in nm (default: the largest change)");
    analyze->add_flag("--wide", analysisOptions.wide, "Also write a table with a column per curve");
    analyze->add_option("--out", analysisOptions.outputDir,
                        "Folder for the files (default: the run's)");
    AddLanguageOption(*analyze, common);
    return {analyze, [o, &common] {
                // The number format follows the language: "de" gives a decimal comma, any other
                // language a point. Both fields are set here because the language is known only
                // after parsing.
                o->analysis.decimalComma = common.language == "de";
                o->analysis.language = common.language;
                // Called before the evaluation, so a text it cannot accept ends the command before
                // any run is evaluated.
                analysis::AnalysisOptionText::Apply(o->analysis, o->meltModel, o->fitRange,
                                                    o->concentrations, o->extinction,
                                                    o->pathLength);
                return AnalyzeCommand(o->paths, o->analysis);
            }};
}

// Takes no module names, unlike show and run: the module follows from the data file.
Subcommand AddShowData(CLI::App& app, CommonOptions& common) {
    struct Options {
        std::string file, method;
        // A default of its own, since ShowData takes a plain folder name and not the RunOptions
        // that supply it for run.
        std::string out = "workbench-output";
    };
    auto o = std::make_shared<Options>();
    auto* showData = app.add_subcommand("show-data",
                                        "Show a data file with the module that "
                                        "measured it: table, graph and page");
    showData->add_option("file", o->file, "The data file (.sqlite) or a run folder")->required();
    showData
        ->add_option("--out", o->out,
                     "Parent folder of the new folder <date>_<time>_<module>-shown for the "
                     "table and pictures")
        ->capture_default_str();
    AddLanguageOption(*showData, common);
    showData->add_option("--method", o->method,
                         "The method the data was measured with (default: the run's method file "
                         "beside the data file)");
    return {showData, [o, &common] {
                return ShowData(common.moduleDir, o->file, o->method, o->out, common.language);
            }};
}

// Offers no --language and passes none on, so the language main checks for this command is the
// default one.
Subcommand AddScript(CLI::App& app, CommonOptions& common) {
    struct Options {
        std::string file;
        bool noTimes = false;
        std::vector<std::string> host, instrument;
    };
    auto o = std::make_shared<Options>();
    auto* script = app.add_subcommand("script", "Run a scenario script and print its trace");
    script->add_option("file", o->file, "The scenario script")->required();
    script->add_flag("--no-times", o->noTimes, "Leave the simulated time out of the trace");
    script->add_option("--host", o->host,
                       "A host behaviour NAME=VALUE the script starts with (see below)");
    script->add_option("--instrument", o->instrument,
                       "An instrument behaviour NAME=VALUE the script starts with (see below)");
    // Three lists, because a scenario can use script verbs as well as the host and instrument
    // behaviours its options name.
    script->footer(ScriptVerbsHelp() + "\n" + HostSettings::HostHelp() + "\n" +
                   SimulatorSettingText::Help());
    return {script, [o, &common] {
                // Built afresh when the command runs, since the module folder and the flags are
                // final only then.
                ScenarioOptions options;
                options.moduleDir = common.moduleDir;
                options.times = !o->noTimes;
                // Both lists are applied before the scenario starts, so they form the state its
                // first line finds.
                ApplyBehaviours(o->host, o->instrument, options.host, options.instrument);
                return RunScenario(o->file, std::cout, options);
            }};
}

Subcommand AddServe(CLI::App& app, CommonOptions& common) {
    struct Options {
        std::vector<std::string> names = KnownModuleNames();
        ServeOptions serve;
    };
    auto o = std::make_shared<Options>();
    // Most settings bind to the run options nested inside the serve options, while port,
    // configuration values and edit right belong to the serve options themselves.
    ServeOptions& serveOptions = o->serve;
    auto* serve = app.add_subcommand("serve",
                                     "Serve the modules' pages live in the browser, on the "
                                     "loopback interface, with an access token in the address");
    serve->add_option("modules", o->names, "Modules to serve")->capture_default_str();
    // The check refuses a number outside 0 to 65535 while parsing, so no later code has to deal
    // with one that is not a port.
    serve->add_option("--port", serveOptions.port, "Port on 127.0.0.1 (0: a free one)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    serve->add_option("--out", serveOptions.run.outputDir, "Folder of the run folders")
        ->capture_default_str();
    AddLanguageOption(*serve, common);
    serve->add_flag("--real-time", serveOptions.run.realTime, "Runs wait for real");
    // A negative speed is refused while parsing. For example, 60 lets a simulated minute pass in
    // one real second, and 0 does not wait at all.
    serve
        ->add_option("--speed", serveOptions.run.speed,
                     "Without --real-time: simulated seconds per real second (0: at once)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    serve->add_option("--config", serveOptions.configs,
                      "An instrument configuration value: KEY=VALUE, e.g. MaxBaseValid=\"1 h\"");
    serve->add_flag("--no-edit-right", serveOptions.noEditRight,
                    "The user may not edit methods (the setup panels are hidden)");

    return {serve, [o, &common] {
                return ServeModules(common.moduleDir, o->names, common.language, o->serve);
            }};
}

// One rule for every command: a language is English or one the catalogues hold.
void CheckLanguage(const std::string& language) {
    // Asked from the catalogues on each call, so a language added there is accepted here without a
    // change.
    const std::vector<std::string> languages = TextCatalogImpl::Languages();
    if (std::find(languages.begin(), languages.end(), language) != languages.end()) return;
    std::string known;
    // The separator is empty only before the first name, so "en" and "de" become "en, de" in the
    // message.
    for (const std::string& l : languages) known += (known.empty() ? "" : ", ") + l;
    Raise(ErrorNumbers::kInvalidProcedureCall,
          "--language " + language + ": not a language of the workbench (" + known + ")");
}

}  // namespace

// Declares all subcommands, parses the line once, checks the language, picks the command, settles
// which instrument server it uses and runs it. The order matters, because every lambda reads
// values that parsing fills in. The command's own result is the exit code; an error caught here
// gives 1.
int main(int argc, char** argv) {
    // A file that reaches the size limit is a write error to report, with what was committed
    // kept, not a signal that ends the process mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"Workbench for the ZUNO acquisition modules on a simulated instrument"};
    // Two subcommands in one call are refused, and none is allowed, which selects run further
    // down.
    app.require_subcommand(0, 1);
    // The subcommands keep references to this object, so it must be declared before them and stay
    // in place until the chosen one has run.
    CommonOptions common;
    app.add_option("--modules-dir", common.moduleDir, "Folder holding the module libraries")
        ->capture_default_str();
    app.add_option("--server", common.server,
                   "The instrument server: the simulator in this process, or the server "
                   "program (started if needed)")
        ->check(CLI::IsMember({"in-process", "process"}))
        ->capture_default_str();
    // In the order of the help; without a subcommand the program runs a measurement.
    const Subcommand server = AddServer(app);
    const Subcommand show = AddShow(app, common);
    const Subcommand reg = AddRegistration(app, true);
    const Subcommand unreg = AddRegistration(app, false);
    const Subcommand list = AddList(app);
    const Subcommand run = AddRun(app, common);
    const Subcommand analyze = AddAnalyze(app, common);
    const Subcommand showData = AddShowData(app, common);
    const Subcommand script = AddScript(app, common);
    const Subcommand serve = AddServe(app, common);
    // Points at the locals above, which live until main returns. A new subcommand must be entered
    // here too, or it would parse correctly and yet run a measurement, since the search below
    // would not find it.
    const std::vector<const Subcommand*> subcommands = {
        &server, &show, &reg, &unreg, &list, &run, &analyze, &showData, &script, &serve};

    // This macro handles the parser's own exceptions and returns from main itself. Help requests
    // and malformed lines therefore end here, before any server is chosen, and need no handler
    // below.
    CLI11_PARSE(app, argc, argv);
    try {
        // Comes before the server choice, so an unknown language stops the program first. Commands
        // without the option pass with the default.
        CheckLanguage(common.language);
        // Stays in force when no subcommand was parsed. Run's options then hold their defaults:
        // all known modules, with the evaluation at the end.
        const Subcommand* chosen = &run;
        for (const Subcommand* s : subcommands)
            if (s->command->parsed()) chosen = s;
        // Registering, unregistering and listing work on the registry file and need no instrument,
        // so they make no choice.
        if (chosen != &reg && chosen != &unreg && chosen != &list) {
            ServerProcessUse::Choice choice;
            // With "--server process", run gets process true and ownServer false, while script
            // gets true for both. In-process leaves both false, for script too.
            choice.process = common.server == "process";
            // A script over the server process gets a server of its own, so its trace is the
            // same on every run, whatever ran on a shared server before.
            choice.ownServer = choice.process && chosen == &script;
            // Must come before the command runs: the command functions take no server argument, so
            // the choice cannot reach them through their parameters.
            ServerProcessUse::Choose(choice);
        }
        return chosen->run();
    } catch (const RuntimeError& e) {
        // Flushed first, so that what the command printed before failing stands ahead of the error
        // when both streams go to the same place.
        std::cout << std::flush;
        std::cerr << "zuno-workbench: error " << e.Number() << ": "
                  << TerminalText::Escape(e.Text()) << std::endl;
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        // A folder or file the command could not make or read: name it and the reason.
        std::cout << std::flush;
        // This handler must stand before the one for std::exception, the base class, which would
        // otherwise catch these errors as well. An operation on two paths, such as a copy or
        // rename, may report both; the second is added only when there is one, giving "a, b:
        // reason".
        std::string what = e.path1().string();
        if (!e.path2().empty()) what += ", " + e.path2().string();
        std::cerr << "zuno-workbench: error: " << TerminalText::Escape(what) << ": "
                  << TerminalText::Escape(e.code().message()) << std::endl;
        return 1;
    } catch (const std::exception& e) {
        // A file-system or library failure that no command turned into a run-time error.
        std::cout << std::flush;
        // Only the exception's own text is available at this level, so the message has neither an
        // error number nor a separate path.
        std::cerr << "zuno-workbench: error: " << TerminalText::Escape(e.what()) << std::endl;
        return 1;
    }
}
