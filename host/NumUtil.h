#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Unknown.h"
#include "platform/Variant.h"

namespace zuno {

// Number and value texts of the host's base library. The invariant form uses "." and never
// depends on the process locale; the display form follows the user's language.
class ZUNO_API NumUtil : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"NumUtil.1"};
    ~NumUtil() override;

    // The marker that stands for "no value" of a value type.
    virtual Variant MissingValue(ValueType type) const = 0;
    virtual bool IsMissing(const Variant& value) const = 0;

    // Patterns: "" is the general form (at most 15 significant digits, no trailing zeros);
    // "0", "0.0", "00", "0.00000", ... fix the digits, halves rounding away from zero.
    virtual std::string NumToText(double x, const std::string& pattern, bool display) const = 0;
    virtual std::string IntToText(int32_t n, const std::string& pattern) const = 0;
    // The leading number of text (blanks, sign, digits, ".", digits, exponent); 0 for none.
    virtual double TextToNum(const std::string& text) const = 0;
    virtual int32_t TextToInt(const std::string& text) const = 0;
    virtual std::string DateToText(Date date, const std::string& pattern) const = 0;

    // Values of a value type to and from invariant text.
    virtual std::string ValueToText(const Variant& value, ValueType type,
                                    const std::string& pattern, int32_t flags) const = 0;
    virtual Variant TextToValue(const std::string& text, ValueType type,
                                const std::string& pattern, int32_t flags) const = 0;
    // The value as the user sees it (display form).
    virtual std::string FormatValue(const Variant& value, ValueType type) const = 0;
};

using NumUtilPtr = std::shared_ptr<NumUtil>;

// The host's path helper: the folder a file dialog starts in.
class ZUNO_API PathUtil : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"PathUtil.1"};
    ~PathUtil() override;
    virtual std::string ResolveDir(const std::string& directory) const = 0;
};

using PathUtilPtr = std::shared_ptr<PathUtil>;

}  // namespace zuno
