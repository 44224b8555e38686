#include "workbench/services/LocalizationSectionImpl.h"

#include <algorithm>
#include <cctype>

namespace zuno::workbench {

std::string LocalizationSectionImpl::Key(const std::string& controlName,
                                         const std::string& indexText) {
    std::string key;
    for (char c : controlName)
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    key += '\0';
    key += indexText;
    return key;
}

const LocalizationEntry* LocalizationSectionImpl::Entry(const std::string& controlName,
                                                        const std::string& indexText) const {
    auto found = entries_.find(Key(controlName, indexText));
    return found == entries_.end() ? nullptr : &found->second;
}

bool LocalizationSectionImpl::Add(const std::string& controlName, const std::string& indexText,
                                  const std::string& property, const std::string& text) {
    auto& entry = entries_[Key(controlName, indexText)];
    for (const auto& [name, value] : entry.properties) {
        if (name.size() == property.size() &&
            std::equal(name.begin(), name.end(), property.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return false;
    }
    entry.properties.emplace_back(property, text);
    return true;
}

}  // namespace zuno::workbench
