/*
 * Appends events and answered commands to a stdio stream as text lines stamped with the tick.
 */
#include "workbench/server/ServerLog.h"

namespace zuno::workbench {

ServerLog::ServerLog(const std::string& path)
    : out_(path.empty() ? stderr : std::fopen(path.c_str(), "a")), owned_(!path.empty()) {
    // A file that cannot be opened falls back to standard error, which stays unowned so that the
    // destructor does not close it.
    if (!out_) {
        out_ = stderr;
        owned_ = false;
    }
    std::setvbuf(out_, nullptr, _IOLBF, 0);
}

ServerLog::~ServerLog() {
    if (owned_) std::fclose(out_);
}

void ServerLog::Event(int64_t tick, const std::string& text) {
    std::fprintf(out_, "%lld %s\n", static_cast<long long>(tick), text.c_str());
}

void ServerLog::Commands(SimulatedInstrument& instrument) {
    for (const CommandRecord& r : instrument.CommandLog()) {
        std::fprintf(out_, "%lld client %d %s \"%s\" -> status \"%s\" answer \"%s\"\n",
                     static_cast<long long>(r.tick), r.client, r.asynchronous ? "start" : "run",
                     r.command.c_str(), r.status.c_str(), r.answer.c_str());
    }
    // Without this the next call would write the same records again; ServedMonitor::Keep has to
    // run before it.
    instrument.ClearCommandLog();
}

}  // namespace zuno::workbench
