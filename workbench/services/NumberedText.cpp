#include "workbench/services/NumberedText.h"

#include <vector>

namespace zuno::workbench::NumberedText {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The numbers of a sentence in order, and the sentence with "%s" in their places. A number
// starts with a digit (or a minus sign before one, not inside a word) and takes the digits,
// the decimal point and an exponent that follow; a digit inside a word ("ΔG37") is no number.
std::string Split(const std::string& text, std::vector<std::string>* numbers) {
    std::string key;
    size_t i = 0;
    while (i < text.size()) {
        const bool afterWord = i > 0 && (IsLetter(text[i - 1]) || IsDigit(text[i - 1]) ||
                                         static_cast<unsigned char>(text[i - 1]) >= 0x80);
        const bool minus =
            text[i] == '-' && i + 1 < text.size() && IsDigit(text[i + 1]) && !afterWord;
        if ((!IsDigit(text[i]) && !minus) || afterWord) {
            key += text[i++];
            continue;
        }
        size_t end = i + 1;
        while (end < text.size()) {
            if (IsDigit(text[end])) {
                ++end;
            } else if (text[end] == '.' && end + 1 < text.size() && IsDigit(text[end + 1])) {
                end += 2;
            } else if ((text[end] == 'e' || text[end] == 'E') && end + 1 < text.size() &&
                       (IsDigit(text[end + 1]) ||
                        ((text[end + 1] == '-' || text[end + 1] == '+') && end + 2 < text.size() &&
                         IsDigit(text[end + 2])))) {
                end += 2;
            } else {
                break;
            }
        }
        if (numbers) numbers->push_back(text.substr(i, end - i));
        key += "%s";
        i = end;
    }
    return key;
}

std::string SayPart(const TextCatalog& words, const std::string& part, char decimalSeparator) {
    if (part.find('%') != std::string::npos) return words.Lookup(part, "");
    std::vector<std::string> numbers;
    const std::string key = Split(part, &numbers);
    if (numbers.empty()) return words.Lookup(part, "");
    const std::string worded = words.Lookup(key, "");
    if (worded == key) return part;  // not in the catalogue: as it came
    std::string text;
    size_t next = 0, from = 0;
    for (size_t at = worded.find("%s"); at != std::string::npos; at = worded.find("%s", from)) {
        text += worded.substr(from, at - from);
        if (next < numbers.size()) {
            std::string number = numbers[next++];
            for (char& c : number)
                if (c == '.') c = decimalSeparator;
            text += number;
        }
        from = at + 2;
    }
    return text + worded.substr(from);
}

}  // namespace

std::string Key(const std::string& english) { return Split(english, nullptr); }

std::string Say(const TextCatalog& words, const std::string& english, char decimalSeparator) {
    const std::string whole = words.Lookup(english, "");
    if (whole != english) return whole;
    std::string text;
    size_t from = 0;
    while (true) {
        const size_t at = english.find("; ", from);
        text += SayPart(words, english.substr(from, at - from), decimalSeparator);
        if (at == std::string::npos) return text;
        text += "; ";
        from = at + 2;
    }
}

}  // namespace zuno::workbench::NumberedText
