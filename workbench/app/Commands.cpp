/*
 * Carries out the workbench's module commands: showing module pages, measuring with modules and
 * displaying a stored data file. Each command builds its own WorkbenchHost with a callback that
 * prints the host's lines, then takes a module through a fixed order: register its library, create
 * an instance, configure it, and only then clear or load a method or start a measurement.
 * RunModules lays the command line's options over a default RunPlan and passes it to
 * RunMeasurement, whose callbacks feed the progress and the status line. Unusable arguments leave
 * through Raise, while an error code from a measurement or a display becomes exit code 2.
 */
#include "workbench/app/Commands.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "platform/Conversions.h"
#include "platform/Error.h"
#include "workbench/app/PagePrinter.h"
#include "workbench/app/RunProgress.h"
#include "workbench/app/RunSession.h"
#include "workbench/app/StatusLine.h"
#include "workbench/app/WorkbenchHost.h"
#include "workbench/analysis/RunAnalysis.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"

namespace zuno::workbench {
namespace {

std::string LibraryPath(const std::string& dir, const KnownModule& module) {
    return dir + "/" + module.libraryFile;
}

// Ctrl-C during a run becomes the host's stop request (a second one the user's abort), so the
// module ends cleanly, the instrument is unlocked and what was measured is kept.
std::atomic<int> interrupts{0};

// A signal can arrive in the middle of any code, so the handler only counts; the idle hook below
// does the talking to the host.
extern "C" void OnInterrupt(int) { interrupts.fetch_add(1); }

// The hook is stored in the host's own clock, so it may refer to the host directly. The handled
// count sits behind a shared pointer so that copies of the hook share it. If two signals arrive
// between two idle calls, the count goes from 0 to 2 and the abort is requested without a stop
// before it.
void WatchInterrupts(WorkbenchHost& host) {
    std::signal(SIGINT, OnInterrupt);
    auto handled = std::make_shared<int>(0);
    host.Services().clock.SetIdleHook([&host, handled] {
        const int seen = interrupts.load();
        // The hook runs again and again; without this test one Ctrl-C would repeat its request at
        // each call.
        if (seen == *handled) return;
        *handled = seen;
        if (seen == 1) {
            host.Report("interrupt: stop requested");
            host.Services().env->RequestStop();
        } else {
            host.Report("interrupt: abort requested");
            host.Services().app->RequestAbort();
        }
    });
}

// A value typed on the command line: a number when it is one, a Boolean for true/false,
// otherwise text.
Variant ParseValue(const std::string& text) {
    if (text == "true" || text == "True") return Variant(true);
    if (text == "false" || text == "False") return Variant(false);
    double number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must use up the whole text, so "5nm" stays text although it starts with 5. Empty
    // text fails to parse and stays text too.
    if (ec == std::errc() && end == text.data() + text.size()) return Variant(number);
    return Variant(text);
}

// Splits at commas, so "0,30,5" gives {0, 30, 5}. The loop also runs when start equals the size,
// which lets empty text and a trailing comma reach the check as an empty part and be refused. A
// returned list therefore holds at least one number.
std::vector<double> ParseNumbers(const std::string& text) {
    std::vector<double> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        Variant v = ParseValue(part);
        // A part reading "true" is refused as well, because ParseValue makes it a Boolean.
        if (v.Type() != ValueType::Number) Raise(5, "Not a number in '" + text + "': " + part);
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
        // The region counts in the unit chosen by QVETimeUnit above, so the two must be changed
        // together.
        plan.regions = {{0, 30, 5}};
        plan.samples = {{"Sample A", 40, 1}, {"Sample B", 80, 1}};
    }
    return plan;
}

}  // namespace

// Loads both modules into one host, sets each up as a measurement application would and shows
// what happened: events, pages and the page layout.
int ShowModules(const std::string& moduleDir, const std::vector<std::string>& names,
                const std::string& language, bool details) {
    WorkbenchHost host([](const std::string& line) { std::cout << line << "\n"; });
    // Empty or "en" keeps the texts the host starts with.
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
    std::vector<const KnownModule*> modules;
    // All names are looked up before a library is registered, so a misspelt second name raises
    // before the first module is loaded.
    for (const std::string& name : names) {
        const KnownModule* m = FindKnownModule(name);
        if (!m) Raise(5, "Unknown module '" + name + "' (known: ZUNOScan3D, ZUNOTempScan)");
        modules.push_back(m);
    }
    for (const KnownModule* m : modules) host.RegisterLibrary(LibraryPath(moduleDir, *m));
    for (const KnownModule* m : modules) {
        auto instance = host.CreateModule(*m);
        host.Configure(instance, 11475, 9000);
        if (details) ClickDetailsButton(host, instance, "QVPShowDetails");
        instance.acq->ClearMethod();
        host.Report(m->name + ": ClearMethod");
        PrintPage(host, instance);
    }
    return 0;
}

// Modules go one after another through a single host: each is set up, planned, measured and
// evaluated before the next is created. An exception ends the whole command, whereas an error code
// from one module lets the following ones run.
int RunModules(const std::string& moduleDir, const std::vector<std::string>& names,
               const std::string& language, const RunOptions& options) {
    const std::string& outputDir = options.outputDir;
    const auto& sets = options.sets;
    const auto& regions = options.regions;
    const auto& samples = options.samples;
    const bool terminal = isatty(STDOUT_FILENO) != 0;
    StatusLine status(std::cout, terminal);
    // The status line, the progress and the last status are declared before the host because its
    // callback refers to them and must not outlive them. The progress needs the host's clock, so
    // it is still null while the host is being built, and the callback has to test for that.
    std::unique_ptr<RunProgress> progress;
    std::string lastStatus;
    WorkbenchHost host([&](const std::string& line) {
        if (line.rfind("status \"", 0) == 0) {
            // Cuts the prefix of 8 characters and the closing quote: a line holding the status
            // Ready is 14 characters long, and 14 - 9 leaves the 5 of the word.
            lastStatus = line.substr(8, line.size() - 9);
            status.Show(lastStatus + (progress ? progress->Suffix() : ""));
            return;
        }
        // Other lines must not be appended to a status that is still open on the terminal.
        status.Finish();
        std::cout << line << "\n";
    });
    progress = std::make_unique<RunProgress>(host.Services().clock);
    host.UserRights()->AllowAll(!options.noEditRight);
    host.UserConfig()->SetAutoClearResults(!options.keepResults);
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
    host.Services().clock.SetRealTime(options.realTime);
    // In simulated time the handler is not installed, so Ctrl-C keeps the effect it had before.
    if (options.realTime) WatchInterrupts(host);
    int result = 0;
    for (const std::string& name : names) {
        const KnownModule* m = FindKnownModule(name);
        if (!m) Raise(5, "Unknown module '" + name + "' (known: ZUNOScan3D, ZUNOTempScan)");
        host.RegisterLibrary(LibraryPath(moduleDir, *m));
        auto instance = host.CreateModule(*m);
        host.Configure(instance, 11475, 9285);
        RunPlan plan = DefaultPlan(*m, outputDir);
        for (const std::string& set : sets) {
            // Only the first equals sign separates, so a value may contain others. The edit goes
            // after the defaults: --set QVEWLStep=2 leaves 5 earlier in the list and 2 behind it.
            const size_t eq = set.find('=');
            if (eq == std::string::npos) Raise(5, "--set needs CONTROL=VALUE: " + set);
            plan.edits.emplace_back(set.substr(0, eq), ParseValue(set.substr(eq + 1)));
        }
        // Regions from the command line replace the default ones together; clearing once, ahead of
        // the loop, keeps all that are given.
        if (!regions.empty()) plan.regions.clear();
        for (const std::string& region : regions) plan.regions.push_back(ParseNumbers(region));
        if (!samples.empty()) {
            plan.samples.clear();
            for (const std::string& sample : samples) {
                // NAME[:CONCENTRATION[:RESULT TYPE]]
                const size_t colon = sample.find(':');
                SampleEntry entry{sample.substr(0, colon)};
                if (colon != std::string::npos) {
                    std::string rest = sample.substr(colon + 1);
                    // With commas for colons ParseNumbers can read the rest: "DNA:50:3" gives the
                    // name DNA, then "50,3", so concentration 50 and type 3. "DNA:" leaves an
                    // empty part and raises.
                    for (char& c : rest) c = c == ':' ? ',' : c;
                    const std::vector<double> numbers = ParseNumbers(rest);
                    entry.concentration = numbers.at(0);
                    if (numbers.size() > 1) entry.type = ToLong(numbers[1]);
                }
                plan.samples.push_back(entry);
            }
        }
        plan.methodFile = options.methodFile;
        // Counted after the --sample entries have replaced the defaults, since the progress shows
        // this total. The callbacks below refer to locals of this loop pass, so the plan must not
        // be kept beyond it.
        const int32_t sampleCount = static_cast<int32_t>(plan.samples.size());
        plan.onDataReady = [&](const AcqDataImpl& data) { progress->Begin(data, sampleCount); };
        const bool printPoints = options.printPoints;
        plan.onPoint = [&, printPoints](ResType type, int32_t sample, int32_t point, int32_t scan,
                                        double v) {
            // The progress takes the point first, so that the suffix shown next already includes
            // it. Off a terminal, points do not refresh the status.
            progress->OnPoint(sample, point, scan);
            if (terminal && !lastStatus.empty()) status.Show(lastStatus + progress->Suffix());
            if (printPoints) {
                status.Finish();
                std::cout << "point " << type << " " << sample << " " << point << " " << scan << " "
                          << Variant(v).AsText() << std::endl;
            }
        };
        RunOutcome outcome = RunMeasurement(host, instance, plan);
        // Once set, 2 stays, even if later modules succeed.
        if (outcome.code != 0) result = 2;
        // A run with an error code is still evaluated when it names a data file.
        if (options.analysis && !outcome.dataPath.empty())
            analysis::AnalyzeAfterRun(outcome.dataPath, language == "de", std::cout);
    }
    status.Finish();
    std::cout << "results in " << std::filesystem::absolute(outputDir).string() << "\n";
    return result;
}

// Opens a data file and shows it with the module that measured it: the table, graph and page.
int ShowData(const std::string& moduleDir, const std::string& path, const std::string& methodFile,
             const std::string& outputDir, const std::string& language) {
    // The file itself says which module measured it, and that module supplies the ID that opening
    // the data requires.
    const KnownModule* m = FindKnownModule(DataStore::ModuleIDOf(path));
    if (!m) Raise(321, path + ": the data was not measured by a known module");
    auto data = DataStore::Open(path, m->methodModuleId);
    WorkbenchHost host([](const std::string& line) { std::cout << line << "\n"; });
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
    host.RegisterLibrary(LibraryPath(moduleDir, *m));
    auto instance = host.CreateModule(*m);
    host.Configure(instance, 11475, 9285);
    // The page shows the data as the method it was measured with describes it (its ordinate,
    // its regions): the run leaves the method beside the data.
    std::string method = methodFile;
    const std::string suffix = "-data.sqlite";
    // A method given by the caller wins. Otherwise "out/a-data.sqlite" leads to
    // "out/a-method.json", used only if it exists. The size test comes first because the
    // subtraction after it would wrap around for a shorter path.
    if (method.empty() && path.size() > suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        const std::string sibling = path.substr(0, path.size() - suffix.size()) + "-method.json";
        if (std::filesystem::exists(sibling)) method = sibling;
    }
    if (method.empty()) {
        instance.acq->ClearMethod();
        host.Report(m->name + ": ClearMethod");
    } else {
        const int32_t code = instance.acq->LoadMethod(MethodFile::Load(method, m->methodModuleId));
        host.Report(m->name + ": LoadMethod " + method + " " + DescribeCode(host.Services(), code));
    }
    RunOutcome shown = ShowStoredResults(host, instance, data, outputDir);
    return shown.code == 0 ? 0 : 2;
}

}  // namespace zuno::workbench
