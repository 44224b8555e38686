#include "workbench/cli/Commands.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "workbench/analysis/AnalysisOptionText.h"
#include "workbench/analysis/RunAnalysis.h"
#include "workbench/cli/StatusLine.h"
#include "workbench/refhost/EntryCheck.h"
#include "workbench/refhost/PagePrinter.h"
#include "workbench/refhost/RunFolder.h"
#include "workbench/refhost/RunProgress.h"
#include "workbench/refhost/RunSession.h"
#include "workbench/refhost/WorkbenchHost.h"
#include "workbench/server/ServerProcessUse.h"
#include "workbench/services/TerminalText.h"
#include "workbench/simulator/SimulatorSettingText.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"
#include "workbench/storage/RunFiles.h"
#include "workbench/storage/RunLock.h"

namespace zuno::workbench {
namespace {

// A trace line on standard output, as it happens and safe for a terminal.
void PrintLine(const std::string& line) { std::cout << TerminalText::Escape(line) << std::endl; }

// Ctrl-C or SIGTERM during a run becomes the host's stop request (a second one the user's abort),
// so the module ends cleanly, the instrument is unlocked and what was measured is kept, in
// simulated time as in real time. A third one ends the process at once.
std::atomic<int> interrupts{0};

extern "C" void OnInterrupt(int) {
    if (interrupts.fetch_add(1) >= 1) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
}

void WatchInterrupts(WorkbenchHost& host) {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    auto handled = std::make_shared<int>(0);
    auto check = [&host, handled] {
        const int seen = interrupts.load();
        if (seen == *handled) return;
        *handled = seen;
        if (seen == 1) {
            host.Report("interrupt: stop requested");
            host.Services().env->RequestStop();
        } else {
            host.Report("interrupt: abort requested");
            host.Services().app->RequestAbort();
        }
    };
    host.Services().clock.SetIdleHook(check);
    host.Services().clock.SetAdvanceHook(check);
}

// A value typed on the command line: a number when it is one, a Boolean for true/false,
// otherwise text.
Variant ParseValue(const std::string& text) {
    if (text == "true" || text == "True") return Variant(true);
    if (text == "false" || text == "False") return Variant(false);
    if (const std::optional<double> number = NumberText::Whole(text)) return Variant(*number);
    return Variant(text);
}

// The numbers of a comma list; each is finite, as NumberText reads no "inf" or "nan" and refuses
// what is beyond a double.
std::vector<double> ParseNumbers(const std::string& text) {
    std::vector<double> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        Variant v = ParseValue(part);
        if (v.Type() != ValueType::Number)
            Raise(ErrorNumbers::kInvalidProcedureCall, "Not a number in '" + text + "': " + part);
        numbers.push_back(v.AsDouble());
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return numbers;
}

// The measurement each module runs when nothing else is asked for: a 3D time series of the
// page's defaults on two samples, and a melting programme from 25 to 95 °C.
RunPlan DefaultPlan(const KnownModule& module, const std::string& outputDir) {
    RunPlan plan;
    plan.outputDir = outputDir;
    if (module.name == "ZUNOTempScan") {
        plan.edits = {{"QVETempStart", 25.0}, {"QVETempEnd", 95.0}, {"QVETempStep", 1.0},
                      {"QVEEquilTime", 60.0}, {"QVEPark", 25.0},    {"QVEOrdinate", "A"}};
        plan.panelSettings = {{"Wl", 260.0}};
        plan.samples = {{"Buffer", 0, 1}, {"DNA 1", 50, 1}, {"DNA 2", 100, 1}};
    } else {
        // Spectra every 5 minutes for half an hour: the kinetics of the sample.
        plan.edits = {{"QVEWLHigh", 600.0},
                      {"QVEWLLow", 300.0},
                      {"QVEWLStep", 5.0},
                      {"QVEOrdinate", "A"},
                      {"QVETimeUnit", "min"}};
        plan.regions = {{0, 30, 5}};
        plan.samples = {{"Sample A", 40, 1}, {"Sample B", 80, 1}};
    }
    return plan;
}

// The command line's entry edits, checked for their form; their values are checked against the
// entries when they are typed.
std::vector<std::pair<std::string, Variant>> ParseSets(const std::vector<std::string>& sets) {
    std::vector<std::pair<std::string, Variant>> edits;
    for (const std::string& set : sets) {
        const size_t eq = set.find('=');
        if (eq == std::string::npos || eq == 0)
            Raise(ErrorNumbers::kInvalidProcedureCall, "--set needs CONTROL=VALUE: " + set);
        edits.emplace_back(set.substr(0, eq), ParseValue(set.substr(eq + 1)));
    }
    return edits;
}

std::vector<std::vector<double>> ParseRegions(const std::vector<std::string>& regions) {
    std::vector<std::vector<double>> rows;
    for (const std::string& region : regions) {
        std::vector<double> numbers = ParseNumbers(region);
        if (numbers.size() < 3 || numbers.size() > 4)
            Raise(ErrorNumbers::kInvalidProcedureCall,
                  "--region " + region + ": START,END,STEP[,EQUIL] needs 3 or 4 numbers, not " +
                      std::to_string(numbers.size()) + "; nothing was measured");
        rows.push_back(std::move(numbers));
    }
    return rows;
}

std::vector<SampleEntry> ParseSamples(const std::vector<std::string>& samples) {
    std::vector<SampleEntry> entries;
    for (const std::string& sample : samples) {
        const std::string form =
            "--sample " + sample +
            ": NAME[:CONCENTRATION[:RESULT TYPE]] (\\: for a colon of the name) ";
        // "\:" is a colon of the name and "\\" a backslash; the first other colon ends it.
        std::string name;
        size_t colon = 0;
        for (; colon < sample.size() && sample[colon] != ':'; ++colon) {
            if (sample[colon] == '\\' && colon + 1 < sample.size() &&
                (sample[colon + 1] == ':' || sample[colon + 1] == '\\'))
                ++colon;
            name += sample[colon];
        }
        if (colon >= sample.size()) colon = std::string::npos;
        SampleEntry entry{name};
        if (entry.name.empty())
            Raise(ErrorNumbers::kInvalidProcedureCall, form + "needs a name; nothing was measured");
        if (colon != std::string::npos) {
            std::string rest = sample.substr(colon + 1);
            for (char& c : rest) c = c == ':' ? ',' : c;
            const std::vector<double> numbers = ParseNumbers(rest);
            if (numbers.size() > 2 || numbers[0] < 0)
                Raise(ErrorNumbers::kInvalidProcedureCall,
                      form + "takes a concentration of 0 % or more; nothing was measured");
            entry.concentration = numbers[0];
            // The modules tell standards (1) from samples (3).
            if (numbers.size() > 1 && numbers[1] != 1 && numbers[1] != 3)
                Raise(ErrorNumbers::kInvalidProcedureCall,
                      form +
                          "takes the result type 1 (standard) or 3 (sample); nothing was "
                          "measured");
            if (numbers.size() > 1) entry.type = ToLong(numbers[1]);
        }
        entries.push_back(entry);
    }
    return entries;
}

// The known module a method file belongs to; raises naming the file when it belongs to none.
const KnownModule& MethodOwner(const std::string& path) {
    const std::string id = MethodFile::Load(path)->ModuleID();
    const KnownModule* m = FindKnownModule(id);
    if (!m)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              path + ": a method of no known module (\"" + id + "\")");
    return *m;
}

void CheckMethodOwner(const std::string& path, const KnownModule& module) {
    const KnownModule& owner = MethodOwner(path);
    if (&owner != &module)
        Raise(ErrorNumbers::kInvalidProcedureCall, path + " is a method of " + owner.name +
                                                       ", not of " + module.name +
                                                       "; nothing was measured");
}

// Raises, naming the module, when an edit names no entry of its page or a value the entry
// refuses, or when regions are given to a module without a region grid.
void CheckEditsFit(const WorkbenchHost::ModuleInstance& m,
                   const std::vector<std::pair<std::string, Variant>>& edits,
                   const std::vector<std::vector<double>>& regions) {
    const std::string who = m.module->name;
    for (const auto& [name, value] : edits) {
        auto entry = Query<QVEntryControl>(m.control->FindControl(name, -1));
        if (!entry)
            Raise(ErrorNumbers::kInvalidProcedureCall, "--set " + name + "=" + value.AsText() +
                                                           ": " + who + " has no entry " + name +
                                                           "; nothing was measured");
        const std::string refused = EntryCheck::RefusedValue(*entry, value);
        if (!refused.empty())
            Raise(ErrorNumbers::kInvalidPropertyValue,
                  who + ": " + refused + "; nothing was measured");
    }
    if (!regions.empty() && !Query<QVSpreadControl>(m.control->FindControl("QVSScan", -1)))
        Raise(
            ErrorNumbers::kInvalidProcedureCall,
            "--region: " + who + " has no regions (they are the 3D scan's); nothing was measured");
}

}  // namespace

int RegisterLibraries(const std::vector<std::string>& libraries, bool registering) {
    WorkbenchHost host(PrintLine);
    for (const std::string& library : libraries) {
        if (registering)
            host.RegisterLibrary(library);
        else
            host.UnregisterLibrary(library);
    }
    return 0;
}

// Loads both modules into one host, sets each up as a measurement application would and shows
// what happened: events, pages and the page layout.
int ShowModules(const std::string& moduleDir, const std::vector<std::string>& names,
                const std::string& language, bool details) {
    WorkbenchHost host(PrintLine);
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
    std::vector<const KnownModule*> modules;
    for (const std::string& name : names) modules.push_back(&KnownModuleNamed(name));
    for (const KnownModule* m : modules) host.RegisterLibrary(LibraryPathIn(moduleDir, *m));
    for (const KnownModule* m : modules) {
        auto instance = host.CreateModule(*m);
        host.Configure(instance, 11475, 9000);
        if (details) ClickDetailsButton(host, instance, "QVPShowDetails");
        instance.acq->ClearMethod();
        host.Report(m->name + ": ClearMethod");
        PrintPage(host, instance);
        PrintEntries(host, instance);
    }
    return 0;
}

int RunModules(const std::string& moduleDir, const std::vector<std::string>& names,
               const std::string& language, const RunOptions& options) {
    // Everything the command line says is checked before the first module is loaded.
    HostOptions hostOptions;
    SimulatorSettings instrumentSettings;
    ApplyBehaviours(options.hostSettings, options.instrumentSettings, hostOptions,
                    instrumentSettings);
    std::vector<const KnownModule*> modules;
    if (!options.methodFile.empty()) {
        // A method file belongs to one module: without modules named, that one runs.
        const KnownModule& owner = MethodOwner(options.methodFile);
        if (!options.modulesGiven) modules.push_back(&owner);
    }
    if (modules.empty())
        for (const std::string& name : names) modules.push_back(&KnownModuleNamed(name));
    if (!options.methodFile.empty())
        for (const KnownModule* m : modules) CheckMethodOwner(options.methodFile, *m);
    const auto edits = ParseSets(options.sets);
    const auto regions = ParseRegions(options.regions);
    const auto samples = ParseSamples(options.samples);
    if (options.noEditRight && (!edits.empty() || !regions.empty()))
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "--set and --region edit the method, which --no-edit-right does not allow");
    const analysis::AnalysisOptions analysisOptions =
        AnalysisOptionsOfRun(options, language, samples, instrumentSettings);
    RunFolder::PrepareParent(options.outputDir);

    const bool terminal = isatty(STDOUT_FILENO) != 0;
    StatusLine status(std::cout, terminal);
    std::unique_ptr<RunProgress> progress;
    std::string lastStatus;
    WorkbenchHost host(
        [&](const std::string& line) {
            if (line.rfind("status \"", 0) == 0) {
                lastStatus = TerminalText::Escape(line.substr(8, line.size() - 9));
                status.Show(lastStatus, [&] { return progress ? progress->Suffix() : ""; });
                return;
            }
            status.Finish();
            std::cout << TerminalText::Escape(line) << std::endl;
        },
        hostOptions);
    host.Instrument().SetSettings(instrumentSettings);
    // Nothing reads the simulator's command log during a run: it keeps only the latest.
    host.Instrument().SetCommandLogLimit(4096);
    if (host.ServerProcess() && !options.instrumentSettings.empty() &&
        RemoteClass::Answers(host.ServerProcess()->Program()))
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "--instrument: the instrument server on " +
                  RemoteClass::SocketOf(host.ServerProcess()->Program()) +
                  " runs already and keeps its own settings (stop it with `server stop`, or "
                  "run without --instrument); nothing was measured");
    status.SetClock([&host] { return host.Services().clock.Now(); });
    if (host.ServerProcess() && !options.instrumentSettings.empty())
        host.ServerProcess()->SetInstrumentSettings(instrumentSettings);
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
    progress = std::make_unique<RunProgress>(host.Services().clock, *host.Services().catalog,
                                             host.Services().num->DecimalSeparator());
    host.UserRights()->AllowAll(!options.noEditRight);
    host.UserConfig()->SetAutoClearResults(!options.keepResults);
    host.Services().clock.SetRealTime(options.realTime);
    WatchInterrupts(host);
    // Every module is set up, and every edit checked against every module's page, before the
    // first one measures: an option that fits one module only ends the command at once.
    std::vector<WorkbenchHost::ModuleInstance> instances;
    for (const KnownModule* m : modules) {
        host.RegisterLibrary(LibraryPathIn(moduleDir, *m));
        instances.push_back(host.CreateModule(*m));
        // A page that could not be built has no entries to edit: say why, not which is missing.
        const std::string failed = host.Configure(instances.back(), 11475, 9285);
        if (!failed.empty())
            Raise(ErrorNumbers::kInvalidProcedureCall,
                  m->name + " could not be set up (" + failed +
                      "): its page is not complete; nothing was measured");
        CheckEditsFit(instances.back(), edits, regions);
    }
    int result = 0;
    for (size_t i = 0; i < modules.size(); ++i) {
        const KnownModule* m = modules[i];
        const WorkbenchHost::ModuleInstance& instance = instances[i];
        if (interrupts.load() > 0) {
            std::cout << m->name << ": not started, the user ended the run" << std::endl;
            continue;
        }
        // The demonstration's own method is typed only over a new method the user may edit:
        // a loaded method, or one the user may not edit, runs as it is.
        const RunPlan demo = DefaultPlan(*m, options.outputDir);
        RunPlan plan;
        plan.samples = demo.samples;
        if (options.methodFile.empty() && !options.noEditRight) plan = demo;
        plan.edits.insert(plan.edits.end(), edits.begin(), edits.end());
        // The demonstration's wavelength is set on the instrument panel, after the edits: a
        // wavelength the user types replaces it.
        for (const auto& [name, value] : edits)
            if (name == "QVEWL")
                std::erase_if(plan.panelSettings, [](const auto& s) { return s.first == "Wl"; });
        if (!regions.empty()) plan.regions = regions;
        if (!samples.empty()) plan.samples = samples;
        plan.methodFile = options.methodFile;
        std::unique_ptr<RunFolder> folder;
        plan.claimOutputDir = [&] {
            folder = RunFolder::Claim(options.outputDir, m->name);
            return folder->Path();
        };
        plan.userEnded = [] { return interrupts.load() > 0; };
        const int32_t sampleCount = static_cast<int32_t>(plan.samples.size());
        plan.onDataReady = [&](const AcqDataImpl& data) { progress->Begin(data, sampleCount); };
        plan.onSampleStart = [&](int32_t sample) { progress->OnSampleStart(sample); };
        const bool printPoints = options.printPoints;
        bool headerPrinted = false;
        plan.onPoint = [&, printPoints](ResType type, int32_t sample, int32_t point, int32_t scan,
                                        double v) {
            progress->OnPoint(sample, point, scan);
            status.Show(
                lastStatus, [&] { return progress->Suffix(); }, progress->AtEnd());
            if (printPoints) {
                status.Finish();
                if (!headerPrinted)
                    std::cout << "points of " << m->name
                              << ": point RESULT-TYPE SAMPLE POINT SCAN VALUE" << std::endl;
                headerPrinted = true;
                std::cout << "point " << type << " " << sample << " " << point << " " << scan << " "
                          << Variant(v).AsText() << std::endl;
            }
        };
        RunOutcome outcome;
        try {
            outcome = RunMeasurement(host, instance, plan);
        } catch (const RuntimeError&) {
            // A run that ends in an error before its data file exists (that file cannot be
            // made: the disk is full) keeps no folder either.
            if (folder && RunFiles::DataFilesIn(folder->Path()).empty()) {
                const std::string path = folder->Path();
                folder.reset();
                std::filesystem::remove_all(path);
            }
            throw;
        }
        status.Finish();
        if (outcome.code != 0) result = 2;
        if (!outcome.measured) {
            // A run folder holds what was measured: the folder of a run that stored nothing
            // goes, as it does when the method is refused before the folder is made.
            if (folder) {
                const std::string path = folder->Path();
                folder.reset();
                std::filesystem::remove_all(path);
            }
            std::cout << m->name << ": nothing was measured, no run folder is kept" << std::endl;
            continue;
        }
        std::cout << m->name << ": results in "
                  << TerminalText::Escape(std::filesystem::absolute(folder->Path()).string())
                  << std::endl;
        // The run has ended: its folder is no longer locked while the evaluation adds to it.
        folder.reset();
        if (options.analysis && !outcome.dataPath.empty())
            analysis::AnalyzeAfterRun(outcome.dataPath, analysisOptions, std::cout);
    }
    return result;
}

// Opens a data file and shows it with the module that measured it: the table, graph and page.
int ShowData(const std::string& moduleDir, const std::string& path, const std::string& methodFile,
             const std::string& outputDir, const std::string& language) {
    if (std::filesystem::is_directory(path)) {
        // A run folder: its data file, or each of them.
        const std::vector<std::string> files = RunFiles::DataFilesIn(path);
        if (files.empty())
            Raise(ErrorNumbers::kFileNotFound, path + ": no data file (" +
                                                   RunFiles::Pattern(RunFiles::Kind::Data) +
                                                   ") in the folder");
        int code = 0;
        for (const std::string& file : files)
            code = std::max(code, ShowData(moduleDir, file, methodFile, outputDir, language));
        return code;
    }
    const KnownModule* m = FindKnownModule(DataStore::ModuleIDOf(path));
    if (!m)
        Raise(ErrorNumbers::kBadFileFormat, path + ": the data was not measured by a known module");
    auto data = DataStore::Open(path, m->methodModuleId);
    // Shown data goes into a folder of its own too, so it never replaces a run's outputs.
    const auto folder = RunFolder::Claim(outputDir, m->name + "-shown");
    WorkbenchHost host(PrintLine);
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
    host.RegisterLibrary(LibraryPathIn(moduleDir, *m));
    auto instance = host.CreateModule(*m);
    host.Configure(instance, 11475, 9285);
    // The page shows the data as the method it was measured with describes it (its ordinate,
    // its regions).
    const std::string chosen = methodFile.empty() ? RunFiles::MethodBeside(path) : methodFile;
    if (!chosen.empty()) CheckMethodOwner(chosen, *m);
    const RunFiles::RunMethod loaded = RunFiles::MethodOf(path, chosen, m->methodModuleId);
    if (!loaded.method) {
        instance.acq->ClearMethod();
        host.Report(m->name + ": ClearMethod");
    } else {
        const int32_t code = instance.acq->LoadMethod(loaded.method);
        // The host's line writer escapes the whole line for the terminal.
        host.Report(m->name + ": LoadMethod " + loaded.From(path) + " " +
                    DescribeCode(host.Services(), code));
    }
    RunOutcome shown = ShowStoredResults(host, instance, data, folder->Path(), loaded.method.get());
    std::cout << m->name << ": shown in "
              << TerminalText::Escape(std::filesystem::absolute(folder->Path()).string())
              << std::endl;
    const std::string unfinished =
        RunLock::Note(std::filesystem::path(path).parent_path().string());
    if (!unfinished.empty()) std::cout << m->name << ": " << unfinished << std::endl;
    return shown.code == 0 ? 0 : 2;
}

int AnalyzeCommand(const std::vector<std::string>& paths,
                   const analysis::AnalysisOptions& options) {
    const std::string path = paths.size() == 1 ? paths.front() : std::string();
    if (path.empty() || !std::filesystem::is_directory(path) ||
        !RunFiles::DataFilesIn(path).empty()) {
        analysis::AnalyzeRuns(paths, options, std::cout);
        return 0;
    }
    // A folder of run folders: each run is evaluated, and a failure of one does not stop the
    // others.
    const std::vector<std::string> runs = RunFiles::RunsIn(path);
    if (runs.empty())
        Raise(ErrorNumbers::kFileNotFound, path + ": no data file (" +
                                               RunFiles::Pattern(RunFiles::Kind::Data) +
                                               ") in the folder or in a run folder in it");
    std::vector<std::string> failed;
    for (const std::string& run : runs) {
        // With --out each run's files go into a folder of their own there.
        analysis::AnalysisOptions own = options;
        if (!own.outputDir.empty())
            own.outputDir =
                (std::filesystem::path(own.outputDir) / std::filesystem::path(run).filename())
                    .string();
        try {
            analysis::AnalyzeRun(run, own, std::cout);
        } catch (const RuntimeError& e) {
            std::cout << TerminalText::Escape(run) << ": not evaluated: error " << e.Number()
                      << ": " << TerminalText::Escape(e.Text()) << std::endl;
            failed.push_back(run);
        }
    }
    std::cout << "analyze: " << runs.size() - failed.size() << " of " << runs.size()
              << " run(s) in " << TerminalText::Escape(path) << " evaluated";
    if (!failed.empty()) std::cout << ", " << failed.size() << " could not be";
    std::cout << std::endl;
    return failed.empty() ? 0 : 1;
}

}  // namespace zuno::workbench
