// zuno-workbench: the reference host for the acquisition modules, on a simulated instrument.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ComponentRuntime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/analysis/AnalysisOptionText.h"
#include "workbench/analysis/RunAnalysis.h"
#include "workbench/app/Commands.h"
#include "workbench/app/ServerCommand.h"
#include "workbench/output/TerminalText.h"
#include "workbench/script/RunScenario.h"
#include "workbench/server/ServerControl.h"
#include "workbench/server/ServerProcessUse.h"
#include "workbench/services/TextCatalogImpl.h"
#include "workbench/simulator/SimulatorSettingText.h"
#include "workbench/web/Serve.h"

using namespace zuno;
using namespace zuno::workbench;

// Declares the whole command line, parses it and then runs one command. The options write into
// local variables during the parse, so these are declared here and live until the command is
// called. Some of them, such as names, language and libraries, serve several subcommands, which
// works because one call accepts at most one subcommand. The command's result is the exit code; an
// exception from a command becomes a message on the error stream and exit code 1.
int main(int argc, char** argv) {
    // A file that reaches the size limit is a write error to report, with what was committed
    // kept, not a signal that ends the process mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"Workbench for the ZUNO acquisition modules on a simulated instrument"};
    // With no subcommand at all, none of the branches after the parse applies and the call ends in
    // RunModules with the default options.
    app.require_subcommand(0, 1);
    // This option and --server belong to the program and not to a subcommand, so they are given
    // before its name, as in "--server process run".
    std::string moduleDir = ZUNO_DEFAULT_MODULE_DIR;
    app.add_option("--modules-dir", moduleDir, "Folder holding the module libraries")
        ->capture_default_str();

    // The value must be set before the option is added, because capture_default_str copies it into
    // the help text at that moment.
    std::string serverChoice = "in-process";
    app.add_option("--server", serverChoice,
                   "The instrument server: the simulator in this process, or the server "
                   "program (started if needed)")
        ->check(CLI::IsMember({"in-process", "process"}))
        ->capture_default_str();
    // The pointer is kept because a CLI::App tests true once it was parsed; that is how the
    // branches below find the command that was given.
    auto* serverCmd = app.add_subcommand("server", "Start, stop or show the instrument server");
    std::string serverAction;
    // The check limits the action to these three words during the parse, so ServerCommand is not
    // called with another one.
    serverCmd->add_option("action", serverAction, "start, stop or status")
        ->required()
        ->check(CLI::IsMember({"start", "stop", "status"}));
    std::vector<std::string> serverInstrument;
    serverCmd->add_option("--instrument", serverInstrument,
                          "start: an instrument behaviour NAME=VALUE of the server it starts");
    bool forceStop = false;
    serverCmd->add_flag("--force", forceStop,
                        "stop: stop the server even while a client holds the instrument's lock");

    auto* show = app.add_subcommand("show",
                                    "Load modules into one host, set them up and show "
                                    "their events, pages and layout");
    // Shared by show, run and serve. Modules named by the user replace this list, they are not
    // added to it: "show ZUNOScan3D" loads one module.
    std::vector<std::string> names{"ZUNOScan3D", "ZUNOTempScan"};
    // Shared by the subcommands that have a --language option. The others leave it at "en", which
    // is tested after the parse all the same.
    std::string language = "en";
    bool details = false;
    show->add_option("modules", names, "Modules to load")->capture_default_str();
    show->add_option("--language", language, "Language of the user (en, de)")
        ->capture_default_str();
    show->add_flag("--details", details, "Click \"Show Details\" after setting up");

    auto* reg = app.add_subcommand("register", "Register module libraries in the registry file");
    // One list for register and unregister; which of the two was given decides what happens to the
    // files in it.
    std::vector<std::string> libraries;
    reg->add_option("libraries", libraries, "Module library files")->required();
    auto* unreg =
        app.add_subcommand("unregister", "Remove module libraries from the registry file");
    unreg->add_option("libraries", libraries, "Module library files")->required();
    // No pointer is kept here, so the branch for this subcommand asks for it by name.
    app.add_subcommand("list", "List the classes in the registry file");

    auto* run = app.add_subcommand(
        "run",
        "Run a measurement with each module on the simulated instrument. Each run writes its "
        "method, data, table and pictures into a new run folder <date>_<time>_<module> under "
        "--out, never over an earlier run");
    // The options of run write straight into these fields, so the struct's own values are the
    // defaults wherever an option is left out.
    RunOptions runOptions;
    // Kept because names looks the same whether the defaults stand or the user typed them; the
    // option's count tells the two apart after the parse.
    auto* runModules =
        run->add_option("modules", names, "Modules to run (with --method: the method's module)")
            ->capture_default_str();
    run->add_option("--out", runOptions.outputDir,
                    "Parent folder of the run folders (made when missing)")
        ->capture_default_str();
    run->add_option("--method", runOptions.methodFile,
                    "Run this method file as it is stored (--set and --region edit it)");
    // The texts are only collected here, with no check of their form attached to the option; the
    // same holds for --region and --sample.
    run->add_option("--set", runOptions.sets,
                    "Edit an entry of the setup page: CONTROL=VALUE, e.g. QVEWLHigh=600 or "
                    "QVEOrdinate=A; checked against the entry's range or list first");
    run->add_option("--region", runOptions.regions,
                    "A region of the 3D scan: START,END,STEP[,EQUIL] (3 or 4 numbers)");
    // The backslashes are doubled for C++, so the help shows one before the colon and two for a
    // backslash in the name.
    run->add_option("--sample", runOptions.samples,
                    "A sample: NAME[:CONCENTRATION%[:RESULT TYPE]] (type 1 standards take their "
                    "concentration in simulation, 3 samples a random factor; \\: is a colon of "
                    "the name, \\\\ a backslash)");
    run->add_flag("--no-edit-right", runOptions.noEditRight,
                  "The user may not edit methods (the setup panels are hidden): the method runs "
                  "as loaded, --set and --region are refused");
    run->add_flag("--keep-results", runOptions.keepResults,
                  "AutoClearResults off: results of several data sets are shown side by side");
    run->add_option("--language", language, "Language of the user (en, de)")->capture_default_str();
    run->add_flag("--real-time", runOptions.realTime,
                  "Wait for real (Ctrl-C stops the run cleanly, twice aborts it; no further "
                  "sample starts, the data and outputs are kept)");
    run->add_flag("--print-points", runOptions.printPoints, "Print every point as it is stored");
    run->add_option("--host", runOptions.hostSettings,
                    "A host behaviour NAME=VALUE (see the list below)");
    run->add_option("--instrument", runOptions.instrumentSettings,
                    "An instrument behaviour NAME=VALUE (see the list below)");
    // This is the list the help of --host and --instrument points to. The script subcommand shows
    // the same footer for its own two options.
    run->footer(HostSettings::HostHelp() + "\n" + SimulatorSettingText::Help());
    // The flag says what to leave out while the option field says what to do, so the value is
    // turned round after the parse.
    bool noAnalysis = false;
    run->add_flag("--no-analysis", noAnalysis, "Leave out the evaluation at the end (see analyze)");
    run->add_option("--model", runOptions.meltModel,
                    "Molecularity of the evaluation's melt fits: mono, duplex or self; the "
                    "standards' concentrations make a concentration series");
    run->add_option("--fit-range", runOptions.fitRange,
                    "Temperatures the evaluation's melt fits use: LOW,HIGH in °C");

    auto* analyze = app.add_subcommand("analyze",
                                       "Evaluate a run folder or data file: melting temperatures, "
                                       "kinetics, isosbestic points; CSV, JCAMP-DX and SVG files");
    std::vector<std::string> analyzePaths;
    // Blank, wavelength, wide and output folder are written here by the parse; the remaining
    // fields set by this command follow after it.
    analysis::AnalysisOptions analysisOptions;
    analyze
        ->add_option("run", analyzePaths,
                     "Run folders or data files (.sqlite), or melts exported by another "
                     "program (.csv, see below); several together also make one "
                     "concentration series; a folder of run folders evaluates each run")
        ->required();
    // Kept as text during the parse and turned into fields of analysisOptions by Apply later. That
    // happens inside the try block, so an error raised there is reported like one from a command.
    std::string meltModel, fitRange, extinction, pathLength;
    std::vector<std::string> concentrations;
    analyze->add_option("--model", meltModel,
                        "Molecularity of the melts: mono (default), duplex (two strands) or self "
                        "(self-complementary)");
    analyze->add_option("--fit-range", fitRange, "Temperatures the melt fits use: LOW,HIGH in °C");
    analyze->add_option("--concentration", concentrations,
                        "A sample's total strand concentration: SAMPLE=MOLAR (repeatable)");
    analyze->add_option("--blank", analysisOptions.blank,
                        "A blank measured alongside, taken off the other melts");
    analyze->add_option("--extinction", extinction,
                        "Extinction coefficient in L/(mol cm): concentrations from the "
                        "high-temperature absorbance of samples without one");
    analyze->add_option("--path-length", pathLength,
                        "Path length in cm (default 1, or the file's)");
    analyze->footer(analysis::AnalysisOptionText::ImportHelp());
    analyze->add_option("--wavelength", analysisOptions.wavelength,
                        "Wavelength of the kinetic trace in nm (default: the largest change)");
    analyze->add_flag("--wide", analysisOptions.wide, "Also write a table with a column per curve");
    analyze->add_option("--out", analysisOptions.outputDir,
                        "Folder for the files (default: the run's)");
    analyze->add_option("--language", language, "Language of the user (en, de)");

    auto* showData = app.add_subcommand("show-data",
                                        "Show a data file with the module that "
                                        "measured it: table, graph and page");
    std::string dataFile;
    // A default of its own, as the folder set by --out of run or serve is held in another
    // variable.
    std::string dataOut = "workbench-output";
    showData->add_option("file", dataFile, "The data file (.sqlite) or a run folder")->required();
    showData
        ->add_option("--out", dataOut,
                     "Parent folder of the new folder <date>_<time>_<module>-shown for the "
                     "table and pictures")
        ->capture_default_str();
    showData->add_option("--language", language, "Language of the user (en, de)");
    std::string dataMethod;
    showData->add_option("--method", dataMethod,
                         "The method the data was measured with (default: the run's method file "
                         "beside the data file)");

    auto* script = app.add_subcommand("script", "Run a scenario script and print its trace");
    std::string scriptFile;
    // Turned round into options.times after the parse, as the trace shows the times unless this
    // flag is given.
    bool noTimes = false;
    script->add_option("file", scriptFile, "The scenario script")->required();
    script->add_flag("--no-times", noTimes, "Leave the simulated time out of the trace");
    // Held apart until ApplyBehaviours enters them into the ScenarioOptions, which are created
    // only when the script command runs.
    std::vector<std::string> scriptHost, scriptInstrument;
    script->add_option("--host", scriptHost,
                       "A host behaviour NAME=VALUE the script starts with (see below)");
    script->add_option("--instrument", scriptInstrument,
                       "An instrument behaviour NAME=VALUE the script starts with (see below)");
    script->footer(HostSettings::HostHelp() + "\n" + SimulatorSettingText::Help());

    auto* serve = app.add_subcommand("serve",
                                     "Serve the modules' pages live in the browser, on the "
                                     "loopback interface, with an access token in the address");
    // Carries run options of its own in serveOptions.run, so --out and --real-time of serve leave
    // runOptions untouched.
    ServeOptions serveOptions;
    serve->add_option("modules", names, "Modules to serve")->capture_default_str();
    // 0 has to pass the range check because it asks for a free port.
    serve->add_option("--port", serveOptions.port, "Port on 127.0.0.1 (0: a free one)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    serve->add_option("--out", serveOptions.run.outputDir, "Folder of the run folders")
        ->capture_default_str();
    serve->add_option("--language", language, "Language of the user (en, de)")
        ->capture_default_str();
    serve->add_flag("--real-time", serveOptions.run.realTime, "Runs wait for real");
    // 0 has to pass the check because it means no waiting. A speed of 60 lets one simulated minute
    // pass in one real second.
    serve
        ->add_option("--speed", serveOptions.run.speed,
                     "Without --real-time: simulated seconds per real second (0: at once)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    serve->add_option("--config", serveOptions.configs,
                      "An instrument configuration value: KEY=VALUE, e.g. MaxBaseValid=\"1 h\"");
    serve->add_flag("--no-edit-right", serveOptions.noEditRight,
                    "The user may not edit methods (the setup panels are hidden)");

    // The macro contains a return: for --help or a wrong option it prints the text and leaves main
    // with the code CLI11 gives, so nothing below runs.
    CLI11_PARSE(app, argc, argv);
    try {
        // One rule for every command: a language is English or one the catalogues hold.
        const std::vector<std::string> languages = TextCatalogImpl::Languages();
        // This test also runs for commands without a --language option, so the list must contain
        // the default "en" or no command would start.
        if (std::find(languages.begin(), languages.end(), language) == languages.end()) {
            std::string known;
            // The comma goes in front of each entry but the first, so "en" and "de" become "en,
            // de".
            for (const std::string& l : languages) known += (known.empty() ? "" : ", ") + l;
            Raise(ErrorNumbers::kInvalidProcedureCall,
                  "--language " + language + ": not a language of the workbench (" + known + ")");
        }
        // Registering and listing return before a server is chosen, as they work on the registry
        // file alone.
        if (*reg || *unreg) {
            WorkbenchHost host([](const std::string& line) {
                std::cout << TerminalText::Escape(line) << std::endl;
            });
            // The libraries are handled in the order given. An error raised for one ends the loop,
            // and those after it are not tried.
            for (const std::string& lib : libraries) {
                if (*reg)
                    host.RegisterLibrary(lib);
                else
                    host.UnregisterLibrary(lib);
            }
            return 0;
        }
        if (app.got_subcommand("list")) {
            std::cout << "registry " << TerminalText::Escape(RegistryFile::Path()) << "\n";
            // One line per class with three fields parted by tabs: class ID, program ID and
            // library path.
            for (const RegisteredClass& c : RegistryFile::Read())
                std::cout << c.clsid.ToString() << "\t" << TerminalText::Escape(c.progId) << "\t"
                          << TerminalText::Escape(c.libraryPath) << "\n";
            return 0;
        }
        // The choice is made before any of the commands below is called, so it already stands when
        // they come to use the instrument. With "--server process" a script gets its own server,
        // while run and serve do not ask for one.
        ServerProcessUse::Choice choice;
        choice.process = serverChoice == "process";
        // A script over the server process gets a server of its own, so its trace is the same on
        // every run, whatever ran on a shared server before.
        choice.ownServer = choice.process && *script;
        ServerProcessUse::Choose(choice);
        if (*serverCmd) return ServerCommand(serverAction, serverInstrument, forceStop);
        if (*show) return ShowModules(moduleDir, names, language, details);
        if (*analyze) {
            // Of the languages only "de" switches the decimal comma on.
            analysisOptions.decimalComma = language == "de";
            analysisOptions.language = language;
            // Has to come before AnalyzeCommand, which receives the model, fit range,
            // concentrations, extinction and path length only through analysisOptions.
            analysis::AnalysisOptionText::Apply(analysisOptions, meltModel, fitRange,
                                                concentrations, extinction, pathLength);
            return AnalyzeCommand(analyzePaths, analysisOptions);
        }
        if (*serve) return ServeModules(moduleDir, names, language, serveOptions);
        if (*showData) return ShowData(moduleDir, dataFile, dataMethod, dataOut, language);
        if (*script) {
            ScenarioOptions options;
            options.moduleDir = moduleDir;
            options.times = !noTimes;
            // Both lists must be entered into the options before RunScenario, since the script
            // starts with these behaviours.
            ApplyBehaviours(scriptHost, scriptInstrument, options.host, options.instrument);
            return RunScenario(scriptFile, std::cout, options);
        }
        // Reached by the run subcommand and by a call without any subcommand.
        runOptions.analysis = !noAnalysis;
        // True for "run ZUNOScan3D", false when the default modules stand, even though names is
        // filled in both cases.
        runOptions.modulesGiven = runModules->count() > 0;
        return RunModules(moduleDir, names, language, runOptions);
    } catch (const RuntimeError& e) {
        // Flushed first, so that what the command already printed appears before the error message
        // when both streams go to the same terminal.
        std::cout << std::flush;
        std::cerr << "zuno-workbench: error " << e.Number() << ": "
                  << TerminalText::Escape(e.Text()) << std::endl;
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        // A folder or file the command could not make or read: name it and the reason.
        std::cout << std::flush;
        // An operation on two paths, such as a rename, reports both, and the message then reads
        // "first, second: reason". This handler has to stand before the one for std::exception,
        // which would otherwise catch the error as its base class.
        std::string what = e.path1().string();
        if (!e.path2().empty()) what += ", " + e.path2().string();
        // The reason is taken from the error code because what() commonly holds the paths as well
        // and would name them twice.
        std::cerr << "zuno-workbench: error: " << TerminalText::Escape(what) << ": "
                  << TerminalText::Escape(e.code().message()) << std::endl;
        return 1;
    } catch (const std::exception& e) {
        // A file-system or library failure that no command turned into a run-time error.
        std::cout << std::flush;
        std::cerr << "zuno-workbench: error: " << TerminalText::Escape(e.what()) << std::endl;
        return 1;
    }
}
