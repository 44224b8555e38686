/*
 * Keeps the texts of controls in one map whose key joins the lower-cased control name, a NUL and
 * the index text. Add creates or extends an entry and Entry finds it again; both build the key the
 * same way, so the index text must match exactly.
 */
#include "workbench/services/LocalizationSectionImpl.h"

#include "platform/TextCase.h"

namespace zuno::workbench {

std::string LocalizationSectionImpl::Key(const std::string& controlName,
                                         const std::string& indexText) {
    std::string key = ToLowerAscii(controlName);
    // The NUL marks where the name ends: without it "a" with "b1" and "ab" with "1" would share an
    // entry.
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
        if (EqualsNoCase(name, property)) return false;
    }
    entry.properties.emplace_back(property, text);
    return true;
}

}  // namespace zuno::workbench
