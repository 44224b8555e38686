/*
 * Turns the instrument's text answers into numbers and display text; the only state kept between
 * calls is each UnreadableRun's count, which a readable answer sets back to zero.
 */
#include "framework/base/InstrumentAnswers.h"

#include "framework/base/ModMain.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"

namespace zuno::InstrumentAnswers {

std::optional<double> UnreadableRun::Read(std::string_view answer) {
    const std::optional<double> value = NumberText::Leading(answer);
    if (value) {
        inRow_ = 0;
        return value;
    }
    // Counting comes before the comparison, so nine bad answers in a row return nothing and the
    // tenth raises. The count stays at ten then, so another bad answer raises again.
    if (++inRow_ >= kUnreadableLimit) {
        Raise(ErrorNumbers::kTypeMismatch, "The instrument answered \"" + std::string(answer) +
                                               "\" to \"" + command_ + "\", the " +
                                               std::to_string(kUnreadableLimit) +
                                               "th answer in a row that is no number");
    }
    return std::nullopt;
}

TemperatureAnswer SplitTemperature(const std::string& answer) {
    TemperatureAnswer split;
    split.shown = answer;
    // The token is taken from the copy, and what the call leaves in split.shown is the second
    // field.
    split.sample = ModMain::Text().NextToken(split.shown, ";");
    return split;
}

std::string WaitingStatus(double target, double current, std::string_view shown) {
    NumUtil& num = ModMain::Num();
    TextCatalog& catalog = ModMain::Catalog();
    // Text without a number, such as "n/a", goes between the parentheses unchanged.
    const std::optional<double> other = NumberText::Leading(shown);
    return catalog.Lookup("Waiting for temperature", "") + " " +
           num.NumToText(target, "0.0", true) + catalog.Lookup(" current: ", "") +
           num.NumToText(current, "0.0", true) + " (" +
           (other ? num.NumToText(*other, "0.0", true) : std::string(shown)) + ")";
}

}  // namespace zuno::InstrumentAnswers
