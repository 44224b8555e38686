/*
 * Keeps named values in a list that is searched from the front, ignoring letter case. Set
 * overwrites a match in place and appends otherwise, so a name occurs once at most.
 */
#include "workbench/controls/PropertyBag.h"

#include "platform/TextCase.h"

namespace zuno::workbench {

bool PropertyBag::Has(const std::string& name) const {
    for (const auto& [key, value] : items_)
        if (EqualsNoCase(key, name)) return true;
    return false;
}

Variant PropertyBag::Get(const std::string& name) const {
    for (const auto& [key, value] : items_)
        if (EqualsNoCase(key, name)) return value;
    return {};
}

void PropertyBag::Set(const std::string& name, const Variant& value) {
    for (auto& [key, stored] : items_) {
        if (EqualsNoCase(key, name)) {
            // The key is left alone, so setting "Font" and then "FONT" leaves one entry, still
            // called "Font".
            stored = value;
            return;
        }
    }
    items_.emplace_back(name, value);
}

}  // namespace zuno::workbench
