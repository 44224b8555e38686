/*
 * Turns NAME=VALUE text into simulator settings and writes the help about them, both by walking
 * the one list in Visit. Apply looks for the asked name and hands its member to the Read overload
 * that fits the member's type and rule; Help walks a default-built settings object and describes
 * it through the Default overloads. The compiler picks the overloads for each listed setting, so a
 * new kind of rule needs both a Read and a Default here before the code builds. A refused name or
 * value raises through Refuse, which does not return.
 */
#include "workbench/simulator/SimulatorSettingText.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "workbench/simulator/SimulatorSettingList.h"

namespace zuno::workbench::SimulatorSettingText {
namespace {

int32_t CountOf(const std::string& name, const std::string& text) {
    const std::optional<int32_t> value = NumberText::WholeInteger<int32_t>(text);
    // Refuse does not return, so the dereference below is reached only when the text gave a
    // number.
    if (!value || *value < 0)
        Refuse(name + " needs a whole number not below 0, not '" + text + "'",
               "e.g. " + name + "=3");
    return *value;
}

double SignedNumber(const std::string& name, const std::string& text) {
    const std::optional<double> value = NumberText::Whole(text);
    if (!value) Refuse(name + " needs a number, not '" + text + "'", "e.g. " + name + "=20");
    return *value;
}

// A number in [low; high]: what the simulated instrument and its samples can physically be. A
// value outside would make a wait that never ends or readings that mean nothing.
double NumberWithin(const std::string& name, const std::string& text, double low, double high) {
    const double value = SignedNumber(name, text);
    // Written as a negated "inside" test so that NaN, which fails each comparison, is refused too.
    if (!(value >= low && value <= high))
        Refuse(name + "=" + text + " is out of range",
               name + " from " + NumberText::ShortestFixed(low) + " to " + NumberText::ShortestFixed(high));
    return value;
}

// A positive number up to high.
double PositiveNumber(const std::string& name, const std::string& text, double high) {
    const double value = SignedNumber(name, text);
    // 0 itself is refused, and so is NaN, by the same negated form as in NumberWithin.
    if (!(value > 0 && value <= high))
        Refuse(name + "=" + text + " is out of range",
               name + " above 0, up to " + NumberText::ShortestFixed(high));
    return value;
}

}  // namespace

// The two parts become one message: a seed of x gives "seed=x (seed=a whole number)". It stands
// outside the unnamed namespaces because the header offers it to Pick and to other code.
[[noreturn]] void Refuse(const std::string& what, const std::string& allowed) {
    Raise(ErrorNumbers::kInvalidProcedureCall, what + " (" + allowed + ")");
}

namespace {

using namespace SimulatorSettingList;

// Reads a setting's value by its rule.
void Read(const Name& n, double& member, const std::string& value, Within rule) {
    member = NumberWithin(n.name, value, rule.low, rule.high);
}
void Read(const Name& n, double& member, const std::string& value, Positive rule) {
    member = PositiveNumber(n.name, value, rule.high);
}
// The unnamed rule carries no data; its type only selects this overload.
void Read(const Name& n, int32_t& member, const std::string& value, SimulatorSettingList::Count) {
    member = CountOf(n.name, value);
}
void Read(const Name& n, uint64_t& member, const std::string& value, Whole) {
    const std::optional<uint64_t> whole = NumberText::WholeInteger<uint64_t>(value);
    if (!whole) Refuse(std::string(n.name) + "=" + value, std::string(n.name) + "=a whole number");
    member = *whole;
}
void Read(const Name& n, bool& member, const std::string& value, Switch rule) {
    // The first word means true, so for "resolution" the word "strict" sets the member and "any"
    // clears it. Another word is refused with "resolution=strict|any" as what is allowed.
    member = Pick<bool>(n.name, value, {{rule.on, true}, {rule.off, false}});
}
template <class E>
void Read(const Name& n, E& member, const std::string& value, const Choice<E>& rule) {
    // The parser writes straight into the setting and reports by its result whether it knew the
    // word.
    if (!rule.parse(value, member))
        Refuse(std::string(n.name) + "=" + value, std::string(n.name) + "=" + rule.words);
}
void Read(const Name& n, Flags<bool>& member, const std::string& value, const Flags<bool>&) {
    // The list replaces the earlier choice instead of adding to it: "failed" alone switches the
    // other two kinds off. The flags are pointers into the settings, so this changes the settings
    // themselves.
    for (auto& [word, flag] : member.flags) *flag = false;
    size_t start = 0;
    // The test is <= so that the empty word after a trailing comma is still looked at: in "error,"
    // start becomes 6, the text's size, and the empty word is refused.
    while (start <= value.size()) {
        const size_t comma = value.find(',', start);
        // Without a further comma the count is npos less start, still more than what is left, so
        // substr takes the rest.
        const std::string word = value.substr(start, comma - start);
        bool known = false;
        for (auto& [flagWord, flag] : member.flags)
            if (word == flagWord) known = *flag = true;
        if (!known)
            Refuse(std::string(n.name) + "=" + value,
                   std::string(n.name) + "=" + n.value + " or some of them");
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// What the help says of a setting's default and range.
std::string Shown(double v) { return NumberText::ShortestFixed(v); }
std::string Default(double v, Within rule) {
    // A range from 0 reads "up to 3600"; other ranges name both ends, as in "-20 to 60".
    const std::string range =
        rule.low == 0 ? "up to " + Shown(rule.high) : Shown(rule.low) + " to " + Shown(rule.high);
    return "default " + Shown(v) + ", " + range;
}
std::string Default(double v, Positive rule) {
    return "default " + Shown(v) + ", above 0 to " + Shown(rule.high);
}
std::string Default(int32_t v, SimulatorSettingList::Count) {
    return "default " + std::to_string(v);
}
std::string Default(uint64_t v, Whole) { return "default " + std::to_string(v); }
std::string Default(bool v, Switch rule) {
    return std::string("default ") + (v ? rule.on : rule.off);
}
template <class E>
std::string Default(E v, const Choice<E>& rule) {
    return std::string("default ") + rule.word(v);
}
// Takes pointers to const bool because Help visits a const object. The words that are on are
// joined by commas in list order, and "none" stands for an empty choice.
std::string Default(const Flags<const bool>& member, const Flags<const bool>&) {
    std::string on;
    for (const auto& [word, flag] : member.flags)
        if (*flag) on += (on.empty() ? "" : ",") + std::string(word);
    return "default " + (on.empty() ? std::string("none") : on);
}

// Words wrapped to the help's width, every line after the first indented to `indent`.
std::string Wrapped(const std::string& first, const std::string& words, size_t indent) {
    constexpr size_t kWidth = 88;
    std::string out = first;
    // Pads the name column to the indent but leaves at least one space after a long one: the 34
    // characters of "  fault-kinds=error,garbage,failed" make the help start at column 35 instead
    // of 29.
    out.resize(std::max(out.size() + 1, indent), ' ');
    size_t column = out.size();
    bool lineStart = true;
    size_t start = 0;
    while (start < words.size()) {
        size_t space = words.find(' ', start);
        if (space == std::string::npos) space = words.size();
        const std::string word = words.substr(start, space - start);
        // The 1 is the space before the word: from column 80 a word of 7 letters still fits in 88,
        // one of 8 wraps. A word at the start of a line is never wrapped, however long, as a new
        // line would give it no more room.
        if (!lineStart && column + 1 + word.size() > kWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
        start = space + 1;
    }
    return out + "\n";
}

}  // namespace

void Apply(SimulatorSettings& s, const std::string& name, const std::string& value) {
    bool found = false;
    std::string names;
    // Visit cannot be stopped early, so after a match the remaining settings are passed over by
    // the found flag.
    Visit(s, [&](const Name& n, auto& member, const auto& rule) {
        // Gathered before the match is tested, so that an unknown name can be refused with the
        // complete list of names.
        names += (names.empty() ? "" : ", ") + std::string(n.name);
        if (found || name != n.name) return;
        found = true;
        Read(n, member, value, rule);
    });
    if (!found) Refuse("Unknown instrument setting '" + name + "'", names);
}

std::string Help() {
    // Being const, it makes Visit hand out const members, and the defaults shown are those that
    // SimulatorSettings itself starts with.
    static const SimulatorSettings defaults;
    std::string help = "Instrument behaviours (NAME=VALUE):\n";
    Visit(defaults, [&](const Name& n, const auto& member, const auto& rule) {
        // Only a setting that begins a section carries a heading; for the others the pointer is
        // null.
        if (n.heading) help += std::string(n.heading) + "\n";
        help += Wrapped("  " + std::string(n.name) + "=" + n.value,
                        std::string(n.help) + " (" + Default(member, rule) + ")", 29);
    });
    return help;
}

}  // namespace zuno::workbench::SimulatorSettingText
