/*
 * Holds the simulated instrument's settings in one list that the constructor fills; no other
 * method adds entries. Each entry is a bounded number, one of a few numbers or one of a few words,
 * and its kind decides which value field counts. Check and Set both send the incoming text through
 * Normalise, which yields either a stored form or a status text, and Set alone writes the result
 * back. The readers look entries up through Find and give a neutral value for an unknown key,
 * while Reset copies the remembered initial values back.
 */
#include "workbench/simulator/PropertyTable.h"

#include <cmath>

#include "host/DXConst.h"
#include "platform/AsciiText.h"
#include "platform/NumberText.h"
#include "platform/TextCase.h"
#include "workbench/simulator/SimulatorMessages.h"

namespace zuno::workbench {
namespace {

// List values sent as "1.0" or "1" must both find the item 1.
constexpr double kListTolerance = 1e-9;
// In steps of the resolution: "260.1" is 2601 steps of 0.1 despite binary fractions.
constexpr double kResolutionTolerance = 1e-6;

// Builds the bracketed detail that follows an out-of-range status, from the same limits that
// Normalise tests. A list of 0.5, 1, 2 and 4 reads "(key: 0.5, 1, 2, 4)".
std::string RangeDetail(const PropertyTable::Property& p) {
    switch (p.kind) {
        case PropertyTable::Kind::Range:
            return "(" + p.key + ": " + NumberText::ShortestFixed(p.min) + " to " +
                   NumberText::ShortestFixed(p.max) + ")";
        case PropertyTable::Kind::NumberList: {
            std::string items;
            for (double n : p.numbers)
                items += (items.empty() ? "" : ", ") + NumberText::ShortestFixed(n);
            return "(" + p.key + ": " + items + ")";
        }
        case PropertyTable::Kind::Choice: {
            std::string items;
            for (const auto& c : p.choices) items += (items.empty() ? "" : ", ") + c;
            return "(" + p.key + ": " + items + ")";
        }
    }
    return {};
}

}  // namespace

PropertyTable::PropertyTable() {
    // Resolutions: the monochromator's drive moves in 0.1 nm, the scan's sampling in 0.01 nm,
    // the cell holder's set point in 0.1 °C, the integration time and the speed in their steps.
    AddRange(DXConst::kWl, 190, 1100, 500, 0.1);
    AddNumbers(DXConst::kSlit, {0.5, 1, 2, 4}, 2);
    AddRange(DXConst::kIntTime, 0.1, 10, 0.5, 0.1);
    AddChoice(DXConst::kOrdinate, {DXConst::kOrdinateT, DXConst::kOrdinateA}, DXConst::kOrdinateA);
    AddChoice(DXConst::kBaseCorr, {DXConst::kOn, DXConst::kOff}, DXConst::kOff);
    AddRange(DXConst::kTempSet, -10, 110, 22, 0.1);
    AddRange(DXConst::kSimFactor, 0, 10, 1);
    AddRange(DXConst::kScanStart, 190, 1100, 500, 0.1);
    AddRange(DXConst::kScanEnd, 190, 1100, 400, 0.1);
    AddRange(DXConst::kScanInterval, 0.01, 100, 1, 0.01);
    AddRange(DXConst::kScanSpeed, 7.5, 2880, 1920, 0.5);
    AddRange(DXConst::kScanResp, 0, 100, 1, 1);
    // Time drive: seconds after "Run Scan".
    AddRange(DXConst::kTDStart, 0, 1e6, 0, 0.1);
    AddRange(DXConst::kTDEnd, 0, 1e6, 60, 0.1);
    AddRange(DXConst::kTDInterval, 0.01, 3600, 1, 0.01);
    AddRange(DXConst::kTDResp, 0, 100, 1, 0.1);
}

void PropertyTable::AddRange(const std::string& key, double min, double max, double initial,
                             double resolution) {
    Property p;
    p.key = key;
    p.kind = Kind::Range;
    p.min = min;
    p.max = max;
    p.resolution = resolution;
    // The initial value does not pass through Normalise, so the caller must give one that lies
    // within min and max.
    p.number = p.initialNumber = initial;
    properties_.push_back(std::move(p));
}

void PropertyTable::AddNumbers(const std::string& key, std::vector<double> numbers,
                               double initial) {
    Property p;
    p.key = key;
    p.kind = Kind::NumberList;
    p.numbers = std::move(numbers);
    p.number = p.initialNumber = initial;
    properties_.push_back(std::move(p));
}

void PropertyTable::AddChoice(const std::string& key, std::vector<std::string> choices,
                              const std::string& initial) {
    Property p;
    p.key = key;
    p.kind = Kind::Choice;
    p.choices = std::move(choices);
    p.choice = p.initialChoice = initial;
    properties_.push_back(std::move(p));
}

const PropertyTable::Property* PropertyTable::Find(const std::string& key) const {
    for (const auto& p : properties_) {
        if (EqualsNoCase(p.key, key)) return &p;
    }
    return nullptr;
}

PropertyTable::Property* PropertyTable::FindMutable(const std::string& key) {
    return const_cast<Property*>(Find(key));
}

// Returns an empty text on success and writes just one output: choice for word lists, number for
// the other kinds. On failure neither output is touched, which lets Set fill both with the current
// values beforehand.
std::string PropertyTable::Normalise(const Property& p, const std::string& valueText,
                                     double& number, std::string& choice) const {
    namespace M = SimulatorMessages;
    if (p.kind == Kind::Choice) {
        std::string_view text = AsciiText::Trim(valueText, AsciiText::kWhiteSpace);
        // The modules show transmission as "%T"; the instrument calls it "T".
        if (p.key == DXConst::kOrdinate && EqualsNoCase(text, "%T")) text = DXConst::kOrdinateT;
        for (const auto& c : p.choices) {
            if (EqualsNoCase(c, text)) {
                // The list's own spelling is kept, not the sender's, so other code can compare the
                // stored word with the constants by plain equality.
                choice = c;
                return {};
            }
        }
        return M::Status(M::kOutOfRange, RangeDetail(p));
    }

    auto value = NumberText::Whole(valueText);
    if (!value) return M::Status(M::kInvalidNumber, "'" + valueText + "' for " + p.key);
    if (p.kind == Kind::Range) {
        // Both limits are themselves valid: with 190 to 1100, the text "1100" passes and "1100.1"
        // does not.
        if (*value < p.min || *value > p.max) return M::Status(M::kOutOfRange, RangeDetail(p));
        if (strict_ && p.resolution > 0) {
            // Steps are counted from zero, not from min. With a resolution of 0.1, 260.15 gives
            // 2601.5 steps, half a step from the nearest whole number, and is refused. Without
            // strict mode the value is stored as sent, not rounded.
            const double steps = *value / p.resolution;
            if (std::fabs(steps - std::round(steps)) > kResolutionTolerance)
                return M::Status(M::kOutOfRange, "(" + p.key + ": steps of " +
                                                     NumberText::ShortestFixed(p.resolution) + ")");
        }
        number = *value;
        return {};
    }
    for (double n : p.numbers) {
        if (std::fabs(n - *value) <= kListTolerance) {
            // Stores the list's number, so a value inside the tolerance leaves no rounding
            // remainder behind.
            number = n;
            return {};
        }
    }
    return M::Status(M::kOutOfRange, RangeDetail(p));
}

std::string PropertyTable::Check(const std::string& key, const std::string& valueText) const {
    const Property* p = Find(key);
    if (!p) return SimulatorMessages::Status(SimulatorMessages::kUnknownProperty, key);
    // Normalise needs somewhere to write; both results are dropped, as Check must leave the table
    // unchanged.
    double number = 0.0;
    std::string choice;
    return Normalise(*p, valueText, number, choice);
}

std::string PropertyTable::Set(const std::string& key, const std::string& valueText) {
    Property* p = FindMutable(key);
    if (!p) return SimulatorMessages::Status(SimulatorMessages::kUnknownProperty, key);
    // Normalise fills only one of the two, so the other must already hold the current value when
    // both are written back.
    double number = p->number;
    std::string choice = p->choice;
    std::string status = Normalise(*p, valueText, number, choice);
    if (status.empty()) {
        p->number = number;
        p->choice = choice;
    }
    return status;
}

std::string PropertyTable::Text(const std::string& key) const {
    const Property* p = Find(key);
    if (!p) return {};
    return p->kind == Kind::Choice ? p->choice : NumberText::ShortestFixed(p->number);
}

double PropertyTable::Number(const std::string& key) const {
    const Property* p = Find(key);
    return p && p->kind != Kind::Choice ? p->number : 0.0;
}

const std::string& PropertyTable::Choice(const std::string& key) const {
    // A static empty string gives the returned reference something that outlives the call when the
    // key is unknown or not a word list.
    static const std::string none;
    const Property* p = Find(key);
    return p && p->kind == Kind::Choice ? p->choice : none;
}

void PropertyTable::Reset() {
    for (auto& p : properties_) {
        // Both fields are restored whatever the kind; the one a kind does not use simply gets its
        // unchanged default again.
        p.number = p.initialNumber;
        p.choice = p.initialChoice;
    }
}

}  // namespace zuno::workbench
