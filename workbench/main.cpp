// zuno-workbench: the reference host for the acquisition modules, on a simulated instrument.

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "platform/ComponentRuntime.h"
#include "platform/Conversions.h"
#include "platform/Error.h"
#include "workbench/app/PagePrinter.h"
#include "workbench/app/RunProgress.h"
#include "workbench/app/RunSession.h"
#include "workbench/app/StatusLine.h"
#include "workbench/app/WorkbenchHost.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <csignal>

#include "workbench/script/RunScenario.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"

#include <filesystem>

using namespace zuno;
using namespace zuno::workbench;

namespace {

std::string LibraryPath(const std::string& dir, const KnownModule& module) {
    return dir + "/" + module.libraryFile;
}

// Loads both modules into one host, sets each up as a measurement application would and shows
// what happened: events, pages and the page layout.
int ShowModules(const std::string& moduleDir, const std::vector<std::string>& names,
                const std::string& language, bool details) {
    WorkbenchHost host([](const std::string& line) { std::cout << line << "\n"; });
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
    std::vector<const KnownModule*> modules;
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

// Ctrl-C during a run becomes the host's stop request (a second one the user's abort), so the
// module ends cleanly, the instrument is unlocked and what was measured is kept.
std::atomic<int> interrupts{0};

extern "C" void OnInterrupt(int) { interrupts.fetch_add(1); }

void WatchInterrupts(WorkbenchHost& host) {
    std::signal(SIGINT, OnInterrupt);
    auto handled = std::make_shared<int>(0);
    host.Services().clock.SetIdleHook([&host, handled] {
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
    });
}

struct RunOptions {
    std::string outputDir = "workbench-output";
    std::vector<std::string> sets, regions, samples;
    std::string methodFile;
    bool realTime = false;
    bool printPoints = false;
    bool noEditRight = false;
    bool keepResults = false;
};

// A value typed on the command line: a number when it is one, a Boolean for true/false,
// otherwise text.
Variant ParseValue(const std::string& text) {
    if (text == "true" || text == "True") return Variant(true);
    if (text == "false" || text == "False") return Variant(false);
    double number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size()) return Variant(number);
    return Variant(text);
}

std::vector<double> ParseNumbers(const std::string& text) {
    std::vector<double> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos
                                                                          : comma - start);
        Variant v = ParseValue(part);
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
                      {"QVEEquilTime", 60.0}, {"QVEPark", 25.0}, {"QVEOrdinate", "A"}};
        plan.panelSettings = {{"Wl", 260.0}};
        plan.samples = {{"Buffer", 0, 1}, {"DNA 1", 50, 1}, {"DNA 2", 100, 1}};
    } else {
        // Spectra every 5 minutes for half an hour: the kinetics of the sample.
        plan.edits = {{"QVEWLHigh", 600.0}, {"QVEWLLow", 300.0}, {"QVEWLStep", 5.0},
                      {"QVEOrdinate", "A"}, {"QVETimeUnit", "min"}};
        plan.regions = {{0, 30, 5}};
        plan.samples = {{"Sample A", 40, 1}, {"Sample B", 80, 1}};
    }
    return plan;
}

int RunModules(const std::string& moduleDir, const std::vector<std::string>& names,
               const std::string& language, const RunOptions& options) {
    const std::string& outputDir = options.outputDir;
    const auto& sets = options.sets;
    const auto& regions = options.regions;
    const auto& samples = options.samples;
    const bool terminal = isatty(STDOUT_FILENO) != 0;
    StatusLine status(std::cout, terminal);
    std::unique_ptr<RunProgress> progress;
    std::string lastStatus;
    WorkbenchHost host([&](const std::string& line) {
        if (line.rfind("status \"", 0) == 0) {
            lastStatus = line.substr(8, line.size() - 9);
            status.Show(lastStatus + (progress ? progress->Suffix() : ""));
            return;
        }
        status.Finish();
        std::cout << line << "\n";
    });
    progress = std::make_unique<RunProgress>(host.Services().clock);
    host.UserRights()->AllowAll(!options.noEditRight);
    host.UserConfig()->SetAutoClearResults(!options.keepResults);
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
    host.Services().clock.SetRealTime(options.realTime);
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
            const size_t eq = set.find('=');
            if (eq == std::string::npos) Raise(5, "--set needs CONTROL=VALUE: " + set);
            plan.edits.emplace_back(set.substr(0, eq), ParseValue(set.substr(eq + 1)));
        }
        if (!regions.empty()) plan.regions.clear();
        for (const std::string& region : regions) plan.regions.push_back(ParseNumbers(region));
        if (!samples.empty()) {
            plan.samples.clear();
            for (const std::string& sample : samples) {
                // NAME[:CONCENTRATION[:RESULT TYPE]]
                const size_t colon = sample.find(':');
                SampleSpec spec{sample.substr(0, colon)};
                if (colon != std::string::npos) {
                    std::string rest = sample.substr(colon + 1);
                    for (char& c : rest) c = c == ':' ? ',' : c;
                    const std::vector<double> numbers = ParseNumbers(rest);
                    spec.concentration = numbers.at(0);
                    if (numbers.size() > 1) spec.type = ToLong(numbers[1]);
                }
                plan.samples.push_back(spec);
            }
        }
        plan.methodFile = options.methodFile;
        const int32_t sampleCount = static_cast<int32_t>(plan.samples.size());
        plan.onDataReady = [&](const AcqDataImpl& data) { progress->Begin(data, sampleCount); };
        const bool printPoints = options.printPoints;
        plan.onPoint = [&, printPoints](ResType type, int32_t sample, int32_t point, int32_t scan,
                                        double v) {
            progress->OnPoint(sample, point, scan);
            if (terminal && !lastStatus.empty()) status.Show(lastStatus + progress->Suffix());
            if (printPoints) {
                status.Finish();
                std::cout << "point " << type << " " << sample << " " << point << " " << scan
                          << " " << Variant(v).AsText() << std::endl;
            }
        };
        RunOutcome outcome = RunMeasurement(host, instance, plan);
        if (outcome.code != 0) result = 2;
    }
    status.Finish();
    std::cout << "results in " << outputDir << "\n";
    return result;
}

// Opens a data file and shows it with the module that measured it: the table, graph and page.
int ShowData(const std::string& moduleDir, const std::string& path, const std::string& methodFile,
             const std::string& outputDir, const std::string& language) {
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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Workbench for the ZUNO acquisition modules on a simulated instrument"};
    app.require_subcommand(0, 1);
    std::string moduleDir = ZUNO_DEFAULT_MODULE_DIR;
    app.add_option("--modules-dir", moduleDir, "Folder holding the module libraries")
        ->capture_default_str();

    auto* show = app.add_subcommand("show", "Load modules into one host, set them up and show "
                                            "their events, pages and layout");
    std::vector<std::string> names{"ZUNOScan3D", "ZUNOTempScan"};
    std::string language = "en";
    bool details = false;
    show->add_option("modules", names, "Modules to load")->capture_default_str();
    show->add_option("--language", language, "Language of the user (en, de)")->capture_default_str();
    show->add_flag("--details", details, "Click \"Show Details\" after setting up");

    auto* reg = app.add_subcommand("register", "Register module libraries in the registry file");
    std::vector<std::string> libraries;
    reg->add_option("libraries", libraries, "Module library files")->required();
    auto* unreg = app.add_subcommand("unregister", "Remove module libraries from the registry file");
    unreg->add_option("libraries", libraries, "Module library files")->required();
    app.add_subcommand("list", "List the classes in the registry file");

    auto* run = app.add_subcommand("run", "Run a measurement with each module on the simulated "
                                          "instrument and keep the table and graph");
    RunOptions runOptions;
    run->add_option("modules", names, "Modules to run")->capture_default_str();
    run->add_option("--out", runOptions.outputDir,
                    "Folder for the method, data file, result tables and pictures")
        ->capture_default_str();
    run->add_option("--method", runOptions.methodFile, "Start from this method file");
    run->add_option("--set", runOptions.sets, "Edit an entry of the setup page: CONTROL=VALUE, "
                                              "e.g. QVEWLHigh=600 or QVEOrdinate=A");
    run->add_option("--region", runOptions.regions,
                    "A region of the 3D scan: START,END,STEP[,EQUIL]");
    run->add_option("--sample", runOptions.samples,
                    "A sample: NAME[:CONCENTRATION%[:RESULT TYPE]] (type 1 standards take their "
                    "concentration in simulation, 3 samples a random factor)");
    run->add_flag("--no-edit-right", runOptions.noEditRight,
                  "The user may not edit methods (the setup panels are hidden)");
    run->add_flag("--keep-results", runOptions.keepResults,
                  "AutoClearResults off: results of several data sets are shown side by side");
    run->add_option("--language", language, "Language of the user (en, de)")->capture_default_str();
    run->add_flag("--real-time", runOptions.realTime,
                  "Wait for real (Ctrl-C stops the run cleanly; twice aborts it)");
    run->add_flag("--print-points", runOptions.printPoints, "Print every point as it is stored");

    auto* showData = app.add_subcommand("show-data", "Show a data file with the module that "
                                                     "measured it: table, graph and page");
    std::string dataFile;
    std::string dataOut = "workbench-output";
    showData->add_option("file", dataFile, "The data file (.sqlite)")->required();
    showData->add_option("--out", dataOut, "Folder for the table and pictures")
        ->capture_default_str();
    showData->add_option("--language", language, "Language of the user (en, de)");
    std::string dataMethod;
    showData->add_option("--method", dataMethod,
                         "The method the data was measured with (default: the run's method file "
                         "beside the data file)");

    auto* script = app.add_subcommand("script", "Run a scenario script and print its trace");
    std::string scriptFile;
    bool noTimes = false;
    script->add_option("file", scriptFile, "The scenario script")->required();
    script->add_flag("--no-times", noTimes, "Leave the simulated time out of the trace");

    CLI11_PARSE(app, argc, argv);
    try {
        if (*reg || *unreg) {
            WorkbenchHost host([](const std::string& line) { std::cout << line << "\n"; });
            for (const std::string& lib : libraries) {
                if (*reg)
                    host.RegisterLibrary(lib);
                else
                    host.UnregisterLibrary(lib);
            }
            return 0;
        }
        if (app.got_subcommand("list")) {
            std::cout << "registry " << RegistryFile::Path() << "\n";
            for (const RegisteredClass& c : RegistryFile::Read())
                std::cout << c.clsid.ToString() << "\t" << c.progId << "\t" << c.libraryPath << "\n";
            return 0;
        }
        if (*show) return ShowModules(moduleDir, names, language, details);
        if (*showData) return ShowData(moduleDir, dataFile, dataMethod, dataOut, language);
        if (*script) {
            ScenarioOptions options;
            options.moduleDir = moduleDir;
            options.times = !noTimes;
            return RunScenario(scriptFile, std::cout, options);
        }
        return RunModules(moduleDir, names, language, runOptions);
    } catch (const RuntimeError& e) {
        std::cerr << "zuno-workbench: error " << e.Number() << ": " << e.Text() << "\n";
        return 1;
    }
}
