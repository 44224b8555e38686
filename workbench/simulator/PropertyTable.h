#pragma once

#include <string>
#include <vector>

namespace zuno::workbench {

// The instrument's settable properties with their ranges and power-on values. Keys are found
// without regard to letter case; values are kept in their normal form (numbers as numbers,
// list items spelled as the list spells them).
class PropertyTable {
  public:
    enum class Kind {
        Range,       // a number in [min; max]
        NumberList,  // one of a few numbers ("Slit")
        Choice       // one of a few words ("Ordinate", "BaseCorr")
    };

    struct Property {
        std::string key;
        Kind kind = Kind::Range;
        double min = 0.0;
        double max = 0.0;
        std::vector<double> numbers;
        std::vector<std::string> choices;
        double resolution = 0.0;  // Range: the finest step the instrument carries (0: any)
        double number = 0.0;      // current value of Range and NumberList properties
        std::string choice;       // current value of Choice properties
        double initialNumber = 0.0;
        std::string initialChoice;
    };

    PropertyTable();

    // The property of that key, or nullptr.
    const Property* Find(const std::string& key) const;

    // Checks a value text for the property: "" when it is valid, else the status answer
    // (unknown property, invalid number, out of range). Set stores a valid value.
    std::string Check(const std::string& key, const std::string& valueText) const;
    std::string Set(const std::string& key, const std::string& valueText);

    std::string Text(const std::string& key) const;  // as "Get" answers it
    double Number(const std::string& key) const;     // 0 for a Choice property
    const std::string& Choice(const std::string& key) const;

    void Reset();  // every property back to its power-on value
    // Whether a Range value finer than the property's resolution is refused (else taken).
    void SetStrictResolution(bool strict) { strict_ = strict; }

  private:
    Property* FindMutable(const std::string& key);
    // The status of valueText for p; when valid, its normal form in number or choice.
    std::string Normalise(const Property& p, const std::string& valueText, double& number,
                          std::string& choice) const;
    void AddRange(const std::string& key, double min, double max, double initial,
                  double resolution = 0.0);
    void AddNumbers(const std::string& key, std::vector<double> numbers, double initial);
    void AddChoice(const std::string& key, std::vector<std::string> choices,
                   const std::string& initial);

    std::vector<Property> properties_;
    bool strict_ = false;
};

}  // namespace zuno::workbench
