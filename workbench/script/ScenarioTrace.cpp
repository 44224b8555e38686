/*
 * Writes trace lines to a stream and merges the instrument's command log into them. Line first
 * calls FlushCommands, which writes the logged commands with the ticks at which they were
 * recorded, and then stamps its own text with the clock's present time. The stream, the clock and
 * an attached monitor are borrowed and must outlive the trace.
 */
#include "workbench/script/ScenarioTrace.h"

namespace zuno::workbench {

ScenarioTrace::ScenarioTrace(std::ostream& out, const VirtualClock& clock, bool times)
    : out_(out), clock_(clock), times_(times) {}

void ScenarioTrace::AttachInstrument(InstrumentMonitor* instrument) {
    instrument_ = instrument;
    // Starting at the log's present end keeps commands sent before attaching out of the trace. A
    // null instrument turns command tracing off.
    seen_ = instrument ? instrument->CommandEnd() : 0;
}

void ScenarioTrace::ShowCommands(bool on) {
    // Flushing before the change puts commands already logged under the old setting.
    FlushCommands();
    commands_ = on;
}

void ScenarioTrace::Line(const std::string& text) {
    FlushCommands();
    Write(clock_.Now(), text);
}

void ScenarioTrace::FlushCommands() {
    if (!instrument_) return;
    const std::vector<CommandRecord> records = instrument_->CommandsFrom(seen_);
    if (!commands_) return;
    for (const CommandRecord& r : records) {
        const std::string mark = r.asynchronous ? ">>" : ">";
        const std::string back = r.asynchronous ? "<<" : "<";
        Write(r.tick, mark + " " + r.command);
        // A status text marks a failed command; an answer that came with it is added after the
        // status.
        Write(r.tick, r.status.empty() ? back + " " + Quote(r.answer)
                                       : back + " error " + Quote(r.status) +
                                             (r.answer.empty() ? "" : " " + Quote(r.answer)));
    }
}

std::string ScenarioTrace::Quote(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (char c : text) {
        // Plain char may be signed, so a byte such as 0xE9 would compare as less than 0x20.
        // Unsigned, it passes through unchanged, which keeps UTF-8 text readable.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\t':
                quoted += "\\t";
                break;
            case '\r':
                quoted += "\\r";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    quoted += "\\x";
                    // The high half comes first: byte 0x1B gives digits 1 and B, so "\x1B".
                    quoted += hex[u >> 4];
                    quoted += hex[u & 15];
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

std::string ScenarioTrace::Seconds(int64_t ticks) {
    const bool negative = ticks < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, which has no positive
    // counterpart.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(ticks) : ticks;
    std::string fraction = std::to_string(magnitude % 100);
    // Pads the hundredths, so 5 ticks give "0.05" and not "0.5".
    if (fraction.size() < 2) fraction = "0" + fraction;
    return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

void ScenarioTrace::Write(int64_t tick, const std::string& text) {
    if (times_) {
        std::string stamp = Seconds(tick);
        // Right-aligns the stamp to nine characters: "12.34" gets four blanks in front. Longer
        // stamps are not cut.
        if (stamp.size() < 9) stamp.insert(0, 9 - stamp.size(), ' ');
        out_ << "[" << stamp << "] ";
    }
    out_ << text << "\n";
}

}  // namespace zuno::workbench
