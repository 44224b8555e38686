/*
 * Writes log lines to a file that is renamed away when full, or to standard error while no file is
 * open. Events and commands are formatted here and all pass through Write, which checks the size
 * and reopens the file. Writing the commands also clears the instrument's own log, so another
 * reader of those records must come first.
 */
#include "workbench/server/ServerLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/RuntimeFolder.h"

namespace zuno::workbench {

ServerLog::ServerLog(const std::string& path, int64_t maxBytes) : path_(path), maxBytes_(maxBytes) {
    if (!path_.empty()) Open();
}

ServerLog::~ServerLog() {
    if (owned_) std::fclose(out_);
}

void ServerLog::Open() {
    const int fd = RuntimeFolder::OpenPrivateFile(path_, O_WRONLY | O_APPEND | O_CREAT);
    struct stat st {};
    size_ = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) {
        ::close(fd);
        return;  // stays on standard error
    }
    out_ = file;
    owned_ = true;
    std::setvbuf(out_, nullptr, _IOLBF, 0);
}

void ServerLog::Write(const std::string& line) {
    // With a bound of 100 and 90 bytes written, 10 more still fit but 11 start a new file. An
    // empty file takes even a line longer than the bound.
    if (owned_ && size_ > 0 && size_ + static_cast<int64_t>(line.size()) > maxBytes_) {
        std::fclose(out_);
        // Set before Open, which may return early or raise, so that out_ never stays a closed
        // file.
        out_ = stderr;
        owned_ = false;
        // rename replaces a name, never writes through one.
        const std::string older = path_ + ".1";
        if (std::rename(path_.c_str(), older.c_str()) != 0) ::unlink(path_.c_str());
        try {
            Open();
        } catch (...) {
            // Goes on to standard error rather than lose the server.
        }
    }
    std::fputs(line.c_str(), out_);
    size_ += static_cast<int64_t>(line.size());
}

void ServerLog::Event(int64_t tick, const std::string& text) {
    Write(std::to_string(tick) + " " + text + "\n");
}

void ServerLog::Commands(SimulatedInstrument& instrument) {
    for (const CommandRecord& r : instrument.CommandLog()) {
        Write(std::to_string(r.tick) + " client " + std::to_string(r.client) + " " +
              (r.asynchronous ? "start" : "run") + " \"" + r.command + "\" -> status \"" +
              r.status + "\" answer \"" + r.answer + "\"\n");
    }
    instrument.ClearCommandLog();
}

}  // namespace zuno::workbench
