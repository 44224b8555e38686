// zuno-instrument-server: the simulated instrument as an instrument server of its own, serving
// the Server class to the hosts of this user over a local socket.

#include <signal.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"
#include "platform/Error.h"
#include "platform/RuntimeFolder.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/server/InstrumentServer.h"

using namespace zuno;
using namespace zuno::workbench;

namespace {
// The class identity under which the program registers itself.
const Guid kServerClsid = *Guid::Parse("{5A3C0E21-7D4B-4F10-9C2E-1B6D8A0F3E57}");
}  // namespace

// Parses the command line, then either changes the registration and ends, or serves until the
// server's loop returns. The settings are applied and the classes registered before the socket is
// opened for clients, so a bad setting ends the program before it listens. The exit code is 1 for
// a run-time error and 0 otherwise, also when another server already has the socket; a command
// line that cannot be parsed ends with the parser's own code.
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
    // 0 stands for no owner; the check below refuses 0 and negative numbers on the command line,
    // so the two cases cannot be confused.
    int owner = 0;
    app.add_option("--owner", owner,
                   "Serve one process alone: end, removing every file beside the socket, when "
                   "the process with this id ends")
        ->check(CLI::PositiveNumber);
    bool doRegister = false, doUnregister = false;
    app.add_flag("--register", doRegister,
                 "Register this program in the registry file as the server of " +
                     std::string(ProgIds::kServer) + ", then end");
    app.add_flag("--unregister", doUnregister, "Remove that registration, then end");
    CLI11_PARSE(app, argc, argv);

    if (doRegister || doUnregister) {
        try {
            // With both flags given, registering wins and nothing is removed.
            if (doRegister) {
                // Resolved to the real path, since "/proc/self/exe" would mean a different program
                // to whichever process reads the registration later.
                const std::string self = std::filesystem::canonical("/proc/self/exe").string();
                RegistryFile::Add(RegisteredClass{kServerClsid, ProgIds::kServer, self, true});
                std::cout << "registered " << ProgIds::kServer << " served by " << self << " in "
                          << RegistryFile::Path() << "\n";
            } else {
                RegistryFile::Remove(kServerClsid);
                std::cout << "unregistered " << ProgIds::kServer << "\n";
            }
            return 0;
        } catch (const RuntimeError& e) {
            std::cerr << "zuno-instrument-server: " << e.Text() << "\n";
            return 1;
        }
    }

    // Blocked before anything else, so that the loop takes them from its signal descriptor.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // Threads made later inherit this mask, so a stop signal cannot end the process by its default
    // action and skip the clean-up below.
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    // A write to a client that has gone then fails with an error instead of ending the server for
    // all the others.
    signal(SIGPIPE, SIG_IGN);

    // Remembered because the next line fills the name in: the default folder may be created below,
    // while a folder the caller named is only checked.
    const bool defaultSocket = socket.empty();
    if (defaultSocket) socket = RuntimeFolder::SocketPath("zuno-instrument-server");
    // Only the extension changes, so "/run/a.sock" logs to "/run/a.log".
    if (logFile.empty()) logFile = std::filesystem::path(socket).replace_extension(".log");
    try {
        if (defaultSocket)
            RuntimeFolder::Ensure();
        else
            RuntimeFolder::CheckPrivate(std::filesystem::path(socket).parent_path().string());
        // Declared outside the block so that it survives the log, whose file is closed at the
        // block's end, before the removal below.
        bool ownerGone = false;
        {
            // Stands outside the inner try so that its handler can still write to it. If opening
            // the log itself fails, only the outer handler reports it, on standard error.
            ServerLog log(logFile);
            try {
                ServerSettings settings;
                for (const std::string& text : settingTexts) settings.Apply(text);
                RegisterHostObjectClasses();
                InstrumentServer server(socket, settings, log);
                if (owner > 0) server.SetOwner(owner);
                if (!server.Listen()) {
                    std::cerr << "zuno-instrument-server: another server already serves " << socket
                              << "\n";
                    return 0;
                }
                server.Run();
                ownerGone = server.OwnerGone();
            } catch (const RuntimeError& e) {
                // Started by a host, the server has no terminal: its log tells why it did not run.
                log.Event(0, "cannot serve: " + e.Text());
                throw;
            }
        }
        // Nobody is left to read the log of a server whose only user has gone.
        if (ownerGone) {
            // With an error code, a file that is not there or cannot be removed raises nothing,
            // and the exit code stays 0.
            std::error_code ec;
            std::filesystem::remove(logFile, ec);
            std::filesystem::remove(logFile + ".1", ec);
        }
        return 0;
    } catch (const RuntimeError& e) {
        std::cerr << "zuno-instrument-server: " << e.Text() << "\n";
        return 1;
    }
}
