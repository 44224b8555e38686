/*
 * Turns the text of a catalogue into a language code, a table of plain texts and a dictionary of
 * control texts. Read loads the bytes and hands them to Parse, which runs a Parser made for that
 * one text. The Parser cuts the text into lines and sends each either to Header, which switches
 * the mode, or through Item to be split into key and text, which the current mode then stores. The
 * first malformed line raises an error, so a caller never receives a partly filled result.
 */
#include "workbench/services/CatalogFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno::workbench {
namespace {

std::string Trim(std::string_view s) { return std::string(AsciiText::Trim(s)); }

// Accepts ASCII letters, digits and underscores, not starting with a digit: "Scan_1" passes,
// "1Scan" does not.
bool IsName(std::string_view s) {
    if (s.empty() || AsciiText::IsDigit(s[0])) return false;
    for (char c : s) {
        if (!AsciiText::IsLetterOrDigit(c) && c != '_') return false;
    }
    return true;
}

// The lead byte gives n, the number of continuation bytes to follow, with 4 marking a byte that
// cannot lead. For "ä" (C3 A4) n is 1, A4 has the required top bits 10, and i moves on by 2. C0
// and C1 are refused because they could only begin overlong forms.
bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80                 ? 0
                   : c >= 0xC2 && c <= 0xDF ? 1
                   : c >= 0xE0 && c <= 0xEF ? 2
                   : c >= 0xF0 && c <= 0xF4 ? 3
                                            : 4;
        // Refuses a sequence cut off by the end of the text before the loop below reads past it.
        if (n == 4 || i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n + 1;
    }
    return true;
}

bool IsLanguageCode(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (!AsciiText::IsLetterOrDigit(c) && c != '-' && c != '_') return false;
    }
    return true;
}

// Good for one Run: the line number, the mode and the sections seen carry over from line to line
// and are not reset.
class Parser {
  public:
    Parser(const std::string& fileName) : fileName_(fileName) {}

    CatalogContent Run(const std::string& content) {
        CatalogContent result;
        result.dictionary = std::make_shared<LocalizationDictionaryImpl>();
        // The fallback language, "de" for "texts/DE.txt"; a language line in the preamble replaces
        // it.
        result.language = ToLowerAscii(std::filesystem::path(fileName_).stem().string());
        std::string_view rest(content);
        // A byte order mark left in place would become part of the first key or hide a leading "#"
        // or "[".
        if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
        // Empty content still passes through once as a blank line, while a line feed at the very
        // end starts no further line.
        do {
            size_t end = rest.find('\n');
            std::string_view raw = rest.substr(0, end);
            // The last line needs its own case: npos + 1 wraps to 0, so substr would return the
            // same text again and the loop would not end.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            ++line_;
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            Line(raw, result);
        } while (!rest.empty());
        return result;
    }

  private:
    enum class Mode { Preamble, Texts, Control };

    [[noreturn]] void Fail(const std::string& problem) const {
        Raise(ErrorNumbers::kBadFileFormat, "Bad catalogue file " + fileName_ + ", line " +
                                                std::to_string(line_) + ": " + problem);
    }

    // A quoted or plain item starting at pos; pos ends after it.
    std::string Item(std::string_view s, size_t& pos, bool isKey) const {
        while (pos < s.size() && AsciiText::IsBlank(s[pos])) ++pos;
        // pos is left just behind the closing quote, so that Line can check what follows it.
        if (pos < s.size() && s[pos] == '"') {
            std::string out;
            for (++pos; pos < s.size(); ++pos) {
                char c = s[pos];
                if (c == '"') {
                    ++pos;
                    return out;
                }
                if (c == '\\') {
                    // A backslash at the very end leaves the for loop and is reported as a missing
                    // closing quote.
                    if (++pos >= s.size()) break;
                    switch (s[pos]) {
                        case '"':
                            out += '"';
                            break;
                        case '\\':
                            out += '\\';
                            break;
                        case 't':
                            out += '\t';
                            break;
                        case 'n':
                            out += '\n';
                            break;
                        default:
                            Fail(std::string("unknown escape \\") + s[pos]);
                    }
                } else {
                    out += c;
                }
            }
            Fail("missing closing quote");
        }
        // A plain key without "=" takes the whole rest of the line; Line then finds no "=" and
        // fails.
        size_t end = isKey ? s.find('=', pos) : s.size();
        if (end == std::string_view::npos) end = s.size();
        std::string out = Trim(s.substr(pos, end - pos));
        pos = end;
        return out;
    }

    void Line(std::string_view raw, CatalogContent& result) {
        // Checked before comments are skipped, so a comment must be valid UTF-8 too.
        if (!IsValidUtf8(raw)) Fail("the text is not UTF-8");
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') return;
        // Holds in every mode, so a key that begins with "[" has to be quoted.
        if (line[0] == '[') return Header(line, result);

        std::string_view s(line);
        size_t pos = 0;
        std::string key = Item(s, pos, true);
        while (pos < s.size() && AsciiText::IsBlank(s[pos])) ++pos;
        if (pos >= s.size() || s[pos] != '=') Fail("expected key = text");
        ++pos;
        std::string text = Item(s, pos, false);
        while (pos < s.size() && AsciiText::IsBlank(s[pos])) ++pos;
        // Only a quoted text can leave something over, since a plain one runs to the end of the
        // line.
        if (pos < s.size()) Fail("unexpected characters after the closing quote");
        if (key.empty()) Fail("empty key");

        switch (mode_) {
            case Mode::Preamble:
                if (ToLowerAscii(key) != "language") Fail("'" + key + "' before the first section");
                if (!IsLanguageCode(text)) Fail("bad language code '" + text + "'");
                result.language = ToLowerAscii(text);
                return;
            case Mode::Texts:
                // emplace keeps the first entry and reports the second. These keys are compared
                // exactly, so "Online" and "online" are two texts.
                if (!result.texts.emplace(key, text).second) Fail("duplicate key '" + key + "'");
                return;
            case Mode::Control:
                return ControlLine(key, text);
        }
    }

    void Header(const std::string& line, CatalogContent& result) {
        // Also refuses a lone "[", so the line has at least two characters and size() - 2 below
        // cannot wrap.
        if (line.back() != ']') Fail("missing ']'");
        std::string inner = Trim(std::string_view(line).substr(1, line.size() - 2));
        if (ToLowerAscii(inner) == "texts") {
            // The empty string cannot clash with a control section, because IsName refuses an
            // empty name.
            if (!sectionsSeen_.insert("").second) Fail("second [texts] section");
            mode_ = Mode::Texts;
            return;
        }
        // Eight characters cover "control" and its separator. "[control ]" is trimmed to "control"
        // first, matches neither form and ends as an unknown section.
        if (ToLowerAscii(inner.substr(0, 8)) == "control " ||
            ToLowerAscii(inner.substr(0, 8)) == "control\t") {
            std::string name = Trim(std::string_view(inner).substr(8));
            if (!IsName(name)) Fail("bad user control name '" + name + "'");
            if (!sectionsSeen_.insert(ToLowerAscii(name)).second)
                Fail("second section for control " + name);
            // Set before the mode changes: ControlLine uses section_ without a check and runs only
            // in Control mode.
            section_ = result.dictionary->SectionFor(name);
            mode_ = Mode::Control;
            return;
        }
        Fail("unknown section [" + inner + "]");
    }

    void ControlLine(const std::string& key, const std::string& text) {
        // Splits at the last dot. In "A.B.Caption" the control part is "A.B", which IsName then
        // refuses.
        size_t dot = key.rfind('.');
        if (dot == std::string::npos) Fail("expected Control.Property or Control(index).Property");
        std::string control = key.substr(0, dot);
        std::string property = key.substr(dot + 1);
        std::string index;
        if (size_t open = control.find('('); open != std::string::npos) {
            if (control.back() != ')') Fail("missing ')' after the index");
            // For "QVPModScan(1)" open is 10 and the size 13, so one character is taken from
            // position 11: "1".
            index = control.substr(open + 1, control.size() - open - 2);
            control = control.substr(0, open);
            // An empty index stands for a control outside an array, so "Name()" is refused rather
            // than read as "Name".
            if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos)
                Fail("bad control index '" + index + "'");
        }
        if (!IsName(control)) Fail("bad control name '" + control + "'");
        if (!IsName(property)) Fail("bad property name '" + property + "'");
        if (!section_->Add(control, index, property, text)) Fail("duplicate key '" + key + "'");
    }

    std::string fileName_;
    int line_ = 0;
    Mode mode_ = Mode::Preamble;
    std::shared_ptr<LocalizationSectionImpl> section_;
    std::unordered_set<std::string>
        sectionsSeen_;  // "" for [texts], else the lower-case control name
};

}  // namespace

namespace CatalogFile {

CatalogContent Parse(const std::string& content, const std::string& fileName) {
    return Parser(fileName).Run(content);
}

// The error_code overload does not throw, so a folder or an unreachable path is also reported as
// file not found.
CatalogContent Read(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        Raise(ErrorNumbers::kFileNotFound, "Catalogue file not found: " + path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Catches a file that exists but could not be opened. An empty file sets the fail state on
    // content, not on in, and is parsed as an empty catalogue.
    if (!in && !in.eof()) Raise(ErrorNumbers::kBadFileFormat, "Cannot read catalogue file " + path);
    return Parse(content.str(), path);
}

}  // namespace CatalogFile

}  // namespace zuno::workbench
