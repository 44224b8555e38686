/*
 * Builds one host with the requested modules, puts a web server in front of it and stays until an
 * interrupt has shut both down. The calling thread does the setup and then works as the host
 * thread in thread.Serve(), while a small watcher thread looks for signals. Trace lines of the
 * host go to the terminal, to the live modules and, as status or trace events, to the browsers.
 * The hooks installed on the way refer to locals of this function, so they are taken out again
 * before it returns.
 */
#include "workbench/web/Serve.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "workbench/refhost/KnownModules.h"
#include "workbench/refhost/RunFolder.h"
#include "workbench/services/ScenarioClock.h"
#include "workbench/services/TerminalText.h"
#include "workbench/web/AccessToken.h"
#include "workbench/web/PageJson.h"
#include "workbench/web/WebEvents.h"
#include "workbench/web/WebServer.h"

#ifndef ZUNO_WEB_STATIC_DIR
#define ZUNO_WEB_STATIC_DIR "workbench/web/static"
#endif
#ifndef ZUNO_WEB_VENDOR_DIR
#define ZUNO_WEB_VENDOR_DIR "workbench/web/node_modules/uplot/dist"
#endif

namespace zuno::workbench {
namespace {

std::atomic<int> signalled{0};

// Only stores a flag, because little else is allowed inside a signal handler; the watcher thread
// does the stopping.
extern "C" void OnSignal(int) { signalled.store(1); }

}  // namespace

int ServeModules(const std::string& moduleDir, const std::vector<std::string>& names,
                 const std::string& language, const ServeOptions& options) {
    std::vector<const KnownModule*> known;
    for (const std::string& name : names) known.push_back(&KnownModuleNamed(name));
    std::vector<std::pair<std::string, std::string>> configs;
    for (const std::string& config : options.configs) {
        // Splits at the first equals sign, so A=b=c gives the key A and the value b=c. An empty
        // value, as in A=, is accepted; an empty key is not.
        const size_t eq = config.find('=');
        if (eq == std::string::npos || eq == 0)
            Raise(ErrorNumbers::kInvalidProcedureCall, "--config needs KEY=VALUE: " + config);
        configs.emplace_back(config.substr(0, eq), config.substr(eq + 1));
    }
    // The speed counts only without real time. NaN fails the comparison with 0, and infinity fails
    // isfinite.
    if (!options.run.realTime && !(options.run.speed >= 0 && std::isfinite(options.run.speed)))
        Raise(ErrorNumbers::kInvalidProcedureCall, "--speed must be a finite number of 0 or more");
    RunFolder::PrepareParent(options.run.outputDir);

    HostThread thread;
    EventStream events;
    // Declared before the host because the host's trace callback walks this list, even while
    // modules are still being created and added.
    std::vector<std::unique_ptr<LiveModule>> modules;
    WorkbenchHost host([&](const std::string& line) {
        std::cout << TerminalText::Escape(line) << std::endl;
        LiveModule* running = nullptr;
        for (auto& m : modules) {
            m->OnTrace(line);
            if (m->Running()) running = m.get();
        }
        // The prefix has 8 characters and the closing quote is one more: status "Ready" is 14
        // long, so 14 - 9 = 5 characters are kept from index 8, giving Ready.
        if (line.rfind("status \"", 0) == 0) {
            events.Publish(
                WebEvents::kStatus,
                PageJson::Dump({{"module", running ? running->Name() : ""},
                                {"text", line.substr(8, line.size() - 9)},
                                {"progress", running ? running->ProgressSuffix() : ""}}));
        } else {
            events.Publish(WebEvents::kTrace, PageJson::Dump({{"line", line}}));
        }
    });
    // Dates the modules see (the age of a baseline, stored times) follow the simulated clock
    // from now on, so a run watched at a higher speed ages its baseline as it would for real.
    DateTime::SetClock(std::make_shared<ScenarioClock>(host.Services().clock, DateTime::Now()));
    host.UserRights()->AllowAll(!options.noEditRight);
    if (!language.empty() && language != "en") host.Services().catalog->LoadLanguage(language);
    host.Services().clock.SetRealTime(options.run.realTime);
    // Set before the first module is created, so the values are there when it is configured and
    // clears its method.
    for (const auto& [key, value] : configs) host.InstrumentInfo()->SetConfigValue(key, value);
    for (const KnownModule* m : known) {
        host.RegisterLibrary(LibraryPathIn(moduleDir, *m));
        auto instance = host.CreateModule(*m);
        host.Configure(instance, 11475, 9285);
        instance.acq->ClearMethod();
        host.Report(m->name + ": ClearMethod");
        modules.push_back(
            std::make_unique<LiveModule>(host, instance, thread, events, options.run));
    }
    host.Services().clock.SetIdleHook([&] {
        for (auto& m : modules)
            if (m->Running()) m->Breathe();
    });
    auto platform = std::make_shared<WebPlatform>(thread, events);
    WebPlatform::Install(platform);

    WebServer::Setup setup{ZUNO_WEB_STATIC_DIR, ZUNO_WEB_VENDOR_DIR, options.run.outputDir,
                           language.empty() ? "en" : language};
    const AccessToken token = AccessToken::Generate();
    WebServer server(setup, token, thread, events, platform, modules);
    // Bind returns the port in use, which the printed address needs when options.port is 0.
    const int port = server.Bind(options.port);
    server.Start();
    std::cout << "serving on the loopback interface; open this address (it holds the access "
                 "token):\n  http://127.0.0.1:"
              << port << "/?token=" << token.Text() << std::endl;

    // An interrupt ends the server; a run then is aborted and keeps what it measured.
    signalled.store(0);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::atomic<bool> done{false};
    // Looks at the flag every 100 ms. The thread ends either after handling a signal or, without
    // one, when done is set below.
    std::thread watcher([&] {
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (signalled.load() == 0) continue;
            thread.Post([&] {
                for (auto& m : modules)
                    if (m->Running()) m->RequestAbort();
            });
            // The server goes first: requests still in hand are answered by the host thread.
            server.Stop();
            thread.Quit();
            return;
        }
    });
    thread.Serve();
    done.store(true);
    watcher.join();
    server.Stop();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // The idle hook captures the module list by reference, and the simulated clock was built on
    // the host's own clock; both must be detached while those locals still exist.
    host.Services().clock.SetIdleHook(nullptr);
    PlatformServices::SetQuestionBox(nullptr);
    PlatformServices::SetClipboard(nullptr);
    PlatformServices::SetFileDialogs(nullptr);
    DateTime::SetClock(nullptr);
    // The host is declared after this list and so is destroyed before it; clearing here ends the
    // live modules while their host still exists.
    modules.clear();
    std::cout << "server stopped" << std::endl;
    return 0;
}

}  // namespace zuno::workbench
