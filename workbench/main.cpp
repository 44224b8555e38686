// zuno-workbench: the reference host for the acquisition modules, on a simulated instrument.

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "platform/ComponentRuntime.h"
#include "platform/Error.h"
#include "workbench/app/PagePrinter.h"
#include "workbench/app/WorkbenchHost.h"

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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Workbench for the ZUNO acquisition modules on a simulated instrument"};
    app.require_subcommand(0, 1);
    std::string moduleDir = ZUNO_DEFAULT_MODULE_DIR;
    app.add_option("--modules-dir", moduleDir, "Folder holding the module libraries")
        ->capture_default_str();

    auto* show = app.add_subcommand("show", "Load modules into one host, set them up and show "
                                            "their events, pages and layout (the default)");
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
        return ShowModules(moduleDir, names, language, details);
    } catch (const RuntimeError& e) {
        std::cerr << "zuno-workbench: error " << e.Number() << ": " << e.Text() << "\n";
        return 1;
    }
}
