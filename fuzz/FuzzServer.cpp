/*
 * Turns a list of fuzz lines into an instrument server's replies by way of one cursor that all
 * calls share. Every reply passes through NextLine, which moves the cursor and raises for a
 * failing line, so what a call receives depends on how many lines the earlier calls used up. The
 * parsing accepts malformed text and falls back to defaults, leaving the proxy to cope with odd
 * values.
 */
#include "fuzz/FuzzServer.h"

#include <charconv>
#include <cstdlib>

#include "platform/Error.h"

namespace zuno::fuzz {
namespace {

// from_chars skips no blanks itself and leaves value alone when it finds no number or one out of
// range, so the fallback survives. "12abc" gives 12.
int32_t LeadingInt(const std::string& text, int32_t fallback) {
    int32_t value = fallback;
    const char* first = text.data();
    while (first < text.data() + text.size() && *first == ' ') ++first;
    std::from_chars(first, text.data() + text.size(), value);
    return value;
}

double LeadingDouble(const std::string& text) {
    double value = 0;
    const char* first = text.data();
    while (first < text.data() + text.size() && *first == ' ') ++first;
    std::from_chars(first, text.data() + text.size(), value);
    return value;
}

}  // namespace

std::string FuzzServer::NextLine() {
    if (Exhausted()) return {};
    // The cursor moves before the check for "!", so a failing line is used up and the next call
    // goes on with the line after it. A bare "!" raises number 1.
    std::string line = lines_[next_++];
    if (!line.empty() && line[0] == '!') Raise(LeadingInt(line.substr(1), 1), line);
    return line;
}

std::string FuzzServer::CommandAnswer(std::string& answer) {
    std::string line = NextLine();
    // Only the first bar splits: "ok|1|2" gives the status "ok" and the answer "1|2".
    const size_t bar = line.find('|');
    if (bar == std::string::npos) {
        answer.clear();
        return line;
    }
    answer = line.substr(bar + 1);
    return line.substr(0, bar);
}

std::string FuzzServer::RunCommand(const std::string&, std::string& answer) {
    return CommandAnswer(answer);
}

std::string FuzzServer::PollCommand(std::string& answer) { return CommandAnswer(answer); }

void FuzzServer::ReadStatus(int32_t& status, double& intensity, double& temperature) {
    // Defaults come first, so the outputs are set even when NextLine raises or the line has fewer
    // fields. "3 10.5 20" gives 3, 10.5 and 20; each number ends at the next blank.
    status = 2;
    intensity = 0;
    temperature = 0;
    if (Exhausted()) return;
    const std::string line = NextLine();
    status = LeadingInt(line, 2);
    const size_t first = line.find(' ');
    if (first == std::string::npos) return;
    intensity = LeadingDouble(line.substr(first + 1));
    const size_t second = line.find(' ', first + 1);
    if (second != std::string::npos) temperature = LeadingDouble(line.substr(second + 1));
}

// Without an "end" line the buffer takes all remaining lines. A failing line raises midway and
// leaves the entries written so far.
void FuzzServer::FillBuffer(DataBuffer& buffer) {
    while (!Exhausted()) {
        const std::string line = NextLine();
        if (line == "end") return;
        const std::string rest = line.size() >= 2 ? line.substr(2) : std::string();
        // A letter counts as a kind only when alone or followed by a blank: "t" writes an empty
        // text, while "text" has kind 0 and is written whole.
        const char kind = line.size() == 1 || (line.size() >= 2 && line[1] == ' ') ? line[0] : 0;
        switch (kind) {
            case 't':
                buffer.WriteText(rest);
                break;
            case 'l':
                buffer.WriteLong(LeadingInt(rest, 0));
                break;
            case 'n':
                buffer.WriteValue(Variant(LeadingDouble(rest)));
                break;
            case 'b':
                buffer.WriteValue(Variant(rest == "1"));
                break;
            case 'c':
                // The count is whatever the line says, negative included, and need not match the
                // entries that follow.
                buffer.WriteCount(LeadingInt(rest, 0));
                break;
            case 'e':
                buffer.WriteValue(Variant());
                break;
            default:
                buffer.WriteText(line);
        }
    }
}

}  // namespace zuno::fuzz
