#pragma once

#include <memory>
#include <string>

#include "host/NumUtil.h"
#include "host/TextCatalog.h"

namespace zuno::workbench {

// Number, date and value texts. The invariant form uses "." and ISO dates; the display form
// follows the language of the attached catalogue ("," and dd.mm.yyyy for German) unless a
// decimal separator is set. Nothing depends on the process locale.
class NumUtilImpl : public Implements<NumUtil> {
  public:
    // Markers are those of MissingValues.h. A Boolean has no marker distinct from False, so no
    // Boolean counts as missing; the empty text and the empty value do.
    Variant MissingValue(ValueType type) const override;
    bool IsMissing(const Variant& value) const override;

    // The missing number gives "" in display form.
    std::string NumToText(double x, const std::string& pattern, bool display) const override;
    std::string IntToText(int32_t n, const std::string& pattern) const override;
    // A number beyond the range of a double reads as 0, as does text without a number.
    double TextToNum(const std::string& text) const override;
    int32_t TextToInt(const std::string& text) const override;  // overflow raises 6
    // "" gives "yyyy-mm-dd hh:nn:ss" ("dd.mm.yyyy hh:nn:ss" in German); a pattern may combine
    // yyyy, mm, dd, hh, nn and ss with other characters. The missing date gives "".
    std::string DateToText(Date date, const std::string& pattern) const override;

    // Missing values give "". Booleans are "True" / "False", dates ISO.
    std::string ValueToText(const Variant& value, ValueType type, const std::string& pattern,
                            int32_t flags) const override;
    // Booleans read "True", "False", "On", "Off" (any case) or a number (not 0 is True); an
    // empty or unreadable date text gives the missing date.
    Variant TextToValue(const std::string& text, ValueType type, const std::string& pattern,
                        int32_t flags) const override;
    std::string FormatValue(const Variant& value, ValueType type) const override;

    void SetCatalog(std::shared_ptr<const TextCatalog> catalog) { catalog_ = std::move(catalog); }
    // '\0' follows the language again.
    void SetDecimalSeparator(char separator) { separator_ = separator; }
    char DecimalSeparator() const;

  private:
    bool German() const;
    std::shared_ptr<const TextCatalog> catalog_;
    char separator_ = '\0';
    // The separator of the language last asked about: captions are formatted by the thousand.
    mutable std::string separatorLanguage_;
    mutable char languageSeparator_ = '.';
};

}  // namespace zuno::workbench
