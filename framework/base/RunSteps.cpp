#include "framework/base/RunSteps.h"

#include <algorithm>
#include <cmath>

#include "framework/base/ModMain.h"
#include "platform/Conversions.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"

namespace zuno::RunSteps {

void Check(int32_t code) {
    ModMain::Messages().CheckResult(code, "*");
    if (code != 0) Raise(code);
}

void RaiseNotSet(const char* what) {
    Raise(ErrorNumbers::kObjectNotSet, std::string(what) + " is not set");
}

int32_t TickAfter(int32_t base, double offset) {
    // The sum is rounded as a whole; adding the even part of base afterwards changes neither the
    // nearest tick nor which neighbour is even, so only its lowest bit takes part in the
    // rounding and the rest is added on the wrapping counter.
    const auto ubase = static_cast<uint32_t>(base);
    const uint32_t low = ubase & 1u;
    const int32_t rounded = ToLong(static_cast<double>(low) + offset);
    return static_cast<int32_t>((ubase - low) + static_cast<uint32_t>(rounded));
}

int32_t TicksBetween(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

double InstrumentNumber(std::string_view answer, std::string_view what) {
    const std::optional<double> value = NumberText::Leading(answer);
    if (!value) {
        Raise(ErrorNumbers::kTypeMismatch, "The instrument answered \"" + std::string(answer) +
                                               "\" to \"" + std::string(what) +
                                               "\", which is not a number");
    }
    return *value;
}

std::string SetpointText(double celsius) { return ModMain::Num().NumToText(celsius, "0.0", false); }

double SentSetpoint(double celsius) { return ModMain::Num().TextToNum(SetpointText(celsius)); }

bool PatternCarries(double value, const std::string& pattern) {
    NumUtil& num = ModMain::Num();
    const double sent = num.TextToNum(num.NumToText(value, pattern, false));
    return std::abs(sent - value) <= 1e-9 * std::max(1.0, std::abs(value));
}

}  // namespace zuno::RunSteps
