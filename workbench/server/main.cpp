// zuno-instrument-server: the simulated instrument as an instrument server of its own, serving
// the Server class to the hosts of this user over a local socket.

#include <signal.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/RuntimeFolder.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/server/InstrumentServer.h"

using namespace zuno;
using namespace zuno::workbench;

int main(int argc, char** argv) {
    CLI::App app{"The instrument server: the simulated instrument for the hosts of this user"};
    std::string socket;
    std::string logFile;
    std::vector<std::string> settingTexts;
    app.add_option("--socket", socket,
                   "The socket to listen on (default: zuno-instrument-server.sock in the "
                   "runtime folder)");
    app.add_option("--log", logFile,
                   "The log of commands and answers (default: beside the socket)");
    std::string settingsHelp = "A setting NAME=VALUE of the instrument or the server:";
    for (const std::string& line : SettingNames()) settingsHelp += "\n  " + line;
    app.add_option("--setting", settingTexts, settingsHelp);
    CLI11_PARSE(app, argc, argv);

    // Blocked before anything else, so that the loop takes them from its signal descriptor.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const bool defaultSocket = socket.empty();
    if (defaultSocket) socket = RuntimeFolder::SocketPath("zuno-instrument-server");
    if (logFile.empty()) logFile = std::filesystem::path(socket).replace_extension(".log");
    try {
        if (defaultSocket)
            RuntimeFolder::Ensure();
        else
            RuntimeFolder::CheckPrivate(std::filesystem::path(socket).parent_path().string());
        ServerLog log(logFile);
        try {
            ServerSettings settings;
            for (const std::string& text : settingTexts) settings.Apply(text);
            RegisterHostObjectClasses();
            InstrumentServer server(socket, settings, log);
            if (!server.Listen()) {
                std::cerr << "zuno-instrument-server: another server already serves " << socket
                          << "\n";
                return 0;
            }
            server.Run();
            return 0;
        } catch (const RuntimeError& e) {
            // Started by a host, the server has no terminal: its log tells why it did not run.
            log.Event(0, "cannot serve: " + e.Text());
            throw;
        }
    } catch (const RuntimeError& e) {
        std::cerr << "zuno-instrument-server: " << e.Text() << "\n";
        return 1;
    }
}
