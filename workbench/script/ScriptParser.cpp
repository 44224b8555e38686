#include "workbench/script/ScriptParser.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "workbench/script/ScenarioCalls.h"
#include "workbench/script/ScenarioProbes.h"
#include "workbench/script/ScriptVerbs.h"

namespace zuno::workbench::ScriptParser {
namespace {

// Does not return, so callers go on to use the iterator or argument they have just tested.
[[noreturn]] void Malformed(const std::string& problem) {
    Raise(ErrorNumbers::kBadFileFormat, problem);
}

// Blanks separate the forms in a form string, so no single form can contain one. An empty string
// gives no forms, which means no arguments.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// One argument against one form: int, uint, number, seconds, control, name, text, or a list of
// keywords "a|b|c". Returns the problem, empty when the word fits.
std::string Check(const ScriptToken& token, const std::string& type, const std::string& what) {
    const std::string& t = token.text;
    auto got = [&] { return ", got '" + t + "'"; };
    if (type == "text") return {};
    if (token.quoted && type != "name") return what + " must not be quoted" + got();
    if (type == "int") {
        int32_t n = 0;
        return ReadInteger(t, n) ? std::string() : what + " must be an integer" + got();
    }
    if (type == "uint") {
        return NumberText::WholeInteger<uint32_t>(t)
                   ? std::string()
                   : what + " must be an integer from 0 to 4294967295" + got();
    }
    if (type == "number" || type == "seconds") {
        double x = 0;
        if (!ReadNumber(t, x)) return what + " must be a number" + got();
        if (type == "seconds" && x < 0) return what + " must not be negative" + got();
        if (type == "seconds" && x > 1e7) return what + " is too long" + got();
        return {};
    }
    if (type == "control") {
        std::string name;
        int32_t index = -1;
        return ReadControl(t, name, index)
                   ? std::string()
                   : what + " must be a control name or NAME(INDEX)" + got();
    }
    if (type == "name") return t.empty() ? what + " must not be empty" : std::string();
    // Keywords.
    std::string rest = type;
    while (true) {
        const size_t bar = rest.find('|');
        if (rest.substr(0, bar) == t) return {};
        if (bar == std::string::npos) break;
        rest = rest.substr(bar + 1);
    }
    return what + " must be one of " + type + got();
}

}  // namespace

std::string Usage(const std::string& verb, const std::string& forms) {
    std::string usage = verb;
    for (const std::string& form : Split(forms)) {
        // Keeps just the argument names: "PAGE:int LOCK:locked|unlocked" is shown as "PAGE LOCK".
        // A "?" or "..." stands after the type and is cut off with it.
        const size_t colon = form.find(':');
        usage += " " + (colon == std::string::npos ? form : form.substr(0, colon));
    }
    return usage;
}

// Checks args[from..] against forms "NAME:type NAME:type? NAME:type...": required, optional
// at the end, or repeated at the end.
void CheckForms(const std::string& verb, const std::vector<ScriptToken>& args, size_t from,
                const std::string& forms) {
    const std::vector<std::string> list = Split(forms);
    // The next argument to check. It moves on by one for each single form, so forms and arguments
    // stay in step.
    size_t i = from;
    for (const std::string& raw : list) {
        std::string form = raw;
        bool optional = false, repeated = false;
        // The suffix is taken off before the colon is looked for, so "CURVE:int..." is checked as
        // "CURVE:int".
        if (form.size() > 3 && form.compare(form.size() - 3, 3, "...") == 0) {
            repeated = true;
            form.resize(form.size() - 3);
        } else if (!form.empty() && form.back() == '?') {
            optional = true;
            form.pop_back();
        }
        // A form without a colon is both name and type, which makes it a literal word that has to
        // appear.
        const size_t colon = form.find(':');
        const std::string what = colon == std::string::npos ? form : form.substr(0, colon);
        const std::string type = colon == std::string::npos ? form : form.substr(colon + 1);
        if (repeated) {
            // Takes all that is left, be it nothing, and returns, so a repeated form has to be the
            // last one.
            for (; i < args.size(); ++i) {
                const std::string problem = Check(args[i], type, what);
                if (!problem.empty()) Malformed(verb + ": " + problem);
            }
            return;
        }
        if (i >= args.size()) {
            // The first optional form without an argument ends the check, so no required form may
            // follow an optional one.
            if (optional) return;
            Malformed(verb + ": missing " + what + " (usage: " + Usage(verb, forms) + ")");
        }
        const std::string problem = Check(args[i], type, what);
        if (!problem.empty()) Malformed(verb + ": " + problem);
        ++i;
    }
    // All forms are used up: "wait 1 2" has one form, so i is 1 and the message names "2".
    if (i < args.size()) {
        Malformed(verb + ": too many arguments from '" + args[i].text +
                  "' (usage: " + Usage(verb, forms) + ")");
    }
}

void CheckCall(const std::vector<ScriptToken>& args) {
    if (args.empty()) Malformed("call: missing OPERATION");
    const char* form = ScenarioCalls::OperationForm(args[0].text);
    if (!form || args[0].quoted) Malformed("call: unknown operation '" + args[0].text + "'");
    if (args[0].text == "SetupModule") {
        (void)ReadOptions(args, 1, ScenarioCalls::SetupModuleOptions());
        return;
    }
    CheckForms("call " + args[0].text, args, 1, form);
}

void CheckPrint(const std::string& verb, const std::vector<ScriptToken>& args, size_t end) {
    if (args.empty() || end == 0) Malformed(verb + ": missing what to show");
    const char* form = ScenarioProbes::TargetForm(args[0].text);
    if (!form || args[0].quoted) Malformed(verb + ": cannot show '" + args[0].text + "'");
    if (verb == "expect" && ScenarioProbes::PrintOnly(args[0].text))
        Malformed("expect: '" + args[0].text + "' can only be printed");
    CheckForms(verb + " " + args[0].text, {args.begin(), args.begin() + static_cast<long>(end)}, 1,
               form);
}

void CheckExpect(const std::vector<ScriptToken>& args) {
    // The size stands for "not found". The last bare "=" wins and a quoted one is passed over, so
    // an expected value of "=" has to be quoted.
    size_t eq = args.size();
    for (size_t i = 0; i < args.size(); ++i) {
        if (!args[i].quoted && args[i].text == "=") eq = i;
    }
    if (eq == args.size()) Malformed("expect: missing '= VALUE'");
    CheckPrint("expect", args, eq);
    // With "=" at index 2 the line must have exactly 4 arguments, so a value with blanks in it
    // needs quotes.
    if (eq + 2 != args.size()) Malformed("expect: exactly one VALUE must follow '='");
}

std::vector<std::string> FormNames(const std::string& forms) {
    std::vector<std::string> names;
    for (const std::string& form : Split(forms)) names.push_back(form.substr(0, form.find(':')));
    return names;
}

// Cuts one line into words at blanks. "#" starts a comment wherever it stands outside quotes, even
// directly after a word: "wait 2#x" gives "wait" and "2". An empty or comment line gives no
// tokens, while "" in quotes gives one empty token.
std::vector<ScriptToken> Tokenize(const std::string& line) {
    std::vector<ScriptToken> tokens;
    size_t i = 0;
    const size_t n = line.size();
    // A carriage return counts as a blank because ParseFile reads in binary mode, which leaves one
    // at the end of each line of a CRLF file.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        ScriptToken token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character leaves closed false, so the line is
                    // reported as unterminated.
                    if (i >= n) break;
                    const char e = line[i++];
                    switch (e) {
                        case 'n':
                            c = '\n';
                            break;
                        case 't':
                            c = '\t';
                            break;
                        case '"':
                            c = '"';
                            break;
                        case '\\':
                            c = '\\';
                            break;
                        default:
                            // Only these four escapes are read. The \r and \x forms that
                            // ScenarioTrace::Quote writes are refused here.
                            Malformed(std::string("unknown escape '\\") + e + "' in quoted text");
                    }
                }
                token.text += c;
            }
            if (!closed) Malformed("unterminated quoted text");
            // Refuses text glued to a closing quote, such as "a"b, which could otherwise pass as
            // two words.
            if (i < n && !blank(line[i]) && line[i] != '#')
                Malformed("quoted text must be followed by a blank");
        } else {
            while (i < n && !blank(line[i])) {
                if (line[i] == '"')
                    Malformed("a quote inside a word: '" + line.substr(0, i + 1) + "'");
                if (line[i] == '#') break;
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::vector<ScriptLine> Parse(const std::string& text, const std::string& fileName) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    std::string raw;
    int32_t number = 0;
    while (std::getline(in, raw)) {
        ++number;
        try {
            std::vector<ScriptToken> tokens = Tokenize(raw);
            if (tokens.empty()) continue;
            if (tokens[0].quoted) Malformed("a command must not be quoted");
            ScriptLine line;
            line.number = number;
            line.verb = tokens[0].text;
            line.args.assign(tokens.begin() + 1, tokens.end());
            const ScriptVerb* verb = FindScriptVerb(line.verb);
            if (!verb) Malformed("unknown command '" + line.verb + "'");
            if (!verb->form.empty()) CheckForms(line.verb, line.args, 0, verb->form);
            if (verb->check) verb->check(line.args);
            lines.push_back(std::move(line));
        } catch (const RuntimeError& e) {
            Raise(ErrorNumbers::kBadFileFormat,
                  fileName + ":" + std::to_string(number) + ": " + e.Text());
        }
    }
    return lines;
}

std::vector<ScriptLine> ParseFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        Raise(ErrorNumbers::kFileNotFound, path + ": a folder, not a script file");
    std::ifstream in(path, std::ios::binary);
    if (!in) Raise(ErrorNumbers::kFileNotFound, path + ": cannot open the script");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

bool ReadNumber(const std::string& text, double& value) {
    const std::optional<double> number = NumberText::Whole(text);
    if (number) value = *number;
    return number.has_value();
}

bool ReadInteger(const std::string& text, int32_t& value) {
    const std::optional<int32_t> number = NumberText::WholeInteger<int32_t>(text);
    if (number) value = *number;
    return number.has_value();
}

// Splits NAME or NAME(INDEX). An index of -1 tells the caller that none was written, which is why
// a written one must not be negative.
bool ReadControl(const std::string& text, std::string& name, int32_t& index) {
    const size_t open = text.find('(');
    if (open == std::string::npos) {
        name = text;
        index = -1;
        return !name.empty() && name.find(')') == std::string::npos;
    }
    if (open == 0 || text.back() != ')') return false;
    name = text.substr(0, open);
    // The two brackets and the name are left out of the length: in "Edit(12)" open is 4 and the
    // size 8, so 2 characters from position 5 give "12".
    return ReadInteger(text.substr(open + 1, text.size() - open - 2), index) && index >= 0;
}

// Quoting decides the type: "5" in quotes stays text, while a bare 5 becomes a number and a bare
// true a Boolean. Any other bare word is text.
Variant ReadValue(const ScriptToken& token) {
    if (token.quoted) return Variant(token.text);
    if (token.text == "true") return Variant(true);
    if (token.text == "false") return Variant(false);
    double number = 0;
    if (ReadNumber(token.text, number)) return Variant(number);
    return Variant(token.text);
}

// Reads "KEY value..." groups from args[from..] in any order, each key at most once. The result
// maps a key to its values in the order of its forms, so code that finds a key may index its
// required values directly. A start at or past the end gives no options.
Options ReadOptions(const std::vector<ScriptToken>& args, size_t from, const OptionForms& allowed) {
    Options options;
    size_t i = from;
    while (i < args.size()) {
        const ScriptToken& key = args[i];
        // A quoted word is never an option name, so it ends in the error below when an option is
        // due.
        auto found = key.quoted ? allowed.end() : allowed.find(key.text);
        if (found == allowed.end()) {
            std::string known;
            for (const auto& [name, forms] : allowed) known += (known.empty() ? "" : ", ") + name;
            Malformed("unknown option '" + key.text + "' (options: " + known + ")");
        }
        if (options.count(key.text)) Malformed("option '" + key.text + "' given twice");
        std::vector<std::string> forms = Split(found->second);
        std::vector<ScriptToken> values;
        ++i;
        for (const std::string& form : forms) {
            const bool repeated = form.size() > 3 && form.compare(form.size() - 3, 3, "...") == 0;
            const std::string bare = repeated ? form.substr(0, form.size() - 3) : form;
            const size_t colon = bare.find(':');
            const std::string what = bare.substr(0, colon);
            // Without a colon, npos + 1 wraps to 0 and the type is the whole form, a literal word
            // as in CheckForms.
            const std::string type = bare.substr(colon + 1);
            // Runs once for a single form. A repeated form goes on until the arguments end or the
            // next option starts.
            do {
                if (i >= args.size()) {
                    // Running out of words is fine once a repeated form has a value; before that,
                    // the option is incomplete.
                    if (repeated && !values.empty()) break;
                    Malformed("option '" + key.text + "' needs " + what);
                }
                // In "samples A B type 5" the word "type" ends the list after A and B. A sample
                // whose name equals an option has to be quoted here.
                if (repeated && !args[i].quoted && allowed.count(args[i].text)) break;
                const std::string problem = Check(args[i], type, what);
                if (!problem.empty()) Malformed(key.text + ": " + problem);
                values.push_back(args[i++]);
            } while (repeated && i < args.size());
        }
        // A flag such as "once" has no forms and is stored with an empty list, so callers test for
        // it with count.
        options[key.text] = std::move(values);
    }
    return options;
}

// Ticks are hundredths of a second, so 2.5 seconds give 250. Script times for wait, at and until
// all pass through here.
int64_t SecondsToTicks(double seconds) { return ToLong(seconds * 100.0); }

}  // namespace zuno::workbench::ScriptParser
