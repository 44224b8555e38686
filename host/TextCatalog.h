#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Unknown.h"

namespace zuno {

// One control's texts in a localisation section: property name and text pairs.
struct LocalizationEntry {
    std::vector<std::pair<std::string, std::string>> properties;
};

// The texts of one user control, found by control name and array index text ("" for a control
// that is not part of an array).
class ZUNO_API LocalizationSection : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"LocalizationSection.1"};
    ~LocalizationSection() override;
    // nullptr when the section has no entry for this control.
    virtual const LocalizationEntry* Entry(const std::string& controlName,
                                           const std::string& indexText) const = 0;
};

// The localisation dictionary: one section per user control name.
class ZUNO_API LocalizationDictionary : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"LocalizationDictionary.1"};
    ~LocalizationDictionary() override;
    virtual std::shared_ptr<LocalizationSection> Section(const std::string& name) const = 0;
};

// The user's language: texts looked up with the English text as key.
class ZUNO_API TextCatalog : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"TextCatalog.1"};
    ~TextCatalog() override;

    // The text for key in the user's language; defaultText when the catalogue lacks it, and the
    // key itself when that is empty as well.
    virtual std::string Lookup(const std::string& key, const std::string& defaultText) const = 0;
    virtual std::shared_ptr<LocalizationDictionary> Dictionary() const = 0;
    // Sets the named property of control (late bound) to text; raises 438 for a missing property.
    virtual void ApplyText(const UnknownPtr& control, const std::string& property,
                           const std::string& text) const = 0;
    virtual std::string Language() const = 0;  // "en", "de", ...
};

using TextCatalogPtr = std::shared_ptr<TextCatalog>;

}  // namespace zuno
