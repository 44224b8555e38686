// zuno-workbench: the reference host for the acquisition modules, on a simulated instrument.

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "platform/ComponentRuntime.h"
#include "platform/Error.h"
#include "workbench/app/PagePrinter.h"
#include "workbench/app/RunSession.h"
#include "workbench/app/StatusLine.h"
#include "workbench/app/WorkbenchHost.h"

#include <unistd.h>

#include <charconv>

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
               const std::string& language, const std::string& outputDir,
               const std::vector<std::string>& sets, const std::vector<std::string>& regions,
               const std::vector<std::string>& samples) {
    StatusLine status(std::cout, isatty(STDOUT_FILENO) != 0);
    WorkbenchHost host([&](const std::string& line) {
        if (line.rfind("status \"", 0) == 0) {
            status.Show(line.substr(8, line.size() - 9));
            return;
        }
        status.Finish();
        std::cout << line << "\n";
    });
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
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
        for (const std::string& region : regions) plan.regions.push_back(ParseNumbers(region));
        if (!samples.empty()) {
            plan.samples.clear();
            for (const std::string& sample : samples) {
                const size_t colon = sample.rfind(':');
                SampleSpec spec{sample.substr(0, colon)};
                if (colon != std::string::npos)
                    spec.concentration = ParseNumbers(sample.substr(colon + 1)).at(0);
                plan.samples.push_back(spec);
            }
        }
        RunOutcome outcome = RunMeasurement(host, instance, plan);
        if (outcome.code != 0) result = 2;
    }
    status.Finish();
    std::cout << "results in " << outputDir << "\n";
    return result;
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
    std::string outputDir = "workbench-output";
    std::vector<std::string> sets, regions, samples;
    run->add_option("modules", names, "Modules to run")->capture_default_str();
    run->add_option("--out", outputDir, "Folder for the result tables and graphs")
        ->capture_default_str();
    run->add_option("--set", sets, "Edit an entry of the setup page: CONTROL=VALUE, "
                                   "e.g. QVEWLHigh=600 or QVEOrdinate=A");
    run->add_option("--region", regions, "A region of the 3D scan: START,END,STEP[,EQUIL]");
    run->add_option("--sample", samples, "A sample: NAME[:CONCENTRATION%]");
    run->add_option("--language", language, "Language of the user (en, de)")->capture_default_str();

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
        return RunModules(moduleDir, names, language, outputDir, sets, regions, samples);
    } catch (const RuntimeError& e) {
        std::cerr << "zuno-workbench: error " << e.Number() << ": " << e.Text() << "\n";
        return 1;
    }
}
