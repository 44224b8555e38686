#pragma once

#include <map>
#include <string>

#include "host/TextCatalog.h"

namespace zuno::workbench {

// The texts of one user control's child controls, by control name (without regard to case) and
// array index text.
class LocalizationSectionImpl : public Implements<LocalizationSection> {
  public:
    const LocalizationEntry* Entry(const std::string& controlName,
                                   const std::string& indexText) const override;

    // Adds a property text; false when that control already has a text for the property.
    bool Add(const std::string& controlName, const std::string& indexText,
             const std::string& property, const std::string& text);
    size_t Size() const { return entries_.size(); }

  private:
    static std::string Key(const std::string& controlName, const std::string& indexText);
    std::map<std::string, LocalizationEntry> entries_;
};

}  // namespace zuno::workbench
