/*
 * Maps control names to sections under lower-case keys. Section only looks up and returns null for
 * an unknown name, while SectionFor creates what is missing.
 */
#include "workbench/services/LocalizationDictionaryImpl.h"

#include "platform/TextCase.h"

namespace zuno::workbench {

std::string LocalizationDictionaryImpl::Key(const std::string& name) { return ToLowerAscii(name); }

std::shared_ptr<LocalizationSection> LocalizationDictionaryImpl::Section(
    const std::string& name) const {
    auto found = sections_.find(Key(name));
    if (found == sections_.end()) return nullptr;
    return found->second;
}

std::shared_ptr<LocalizationSectionImpl> LocalizationDictionaryImpl::SectionFor(
    const std::string& name) {
    // The index operator adds a null entry for a new name, which the next line fills.
    auto& section = sections_[Key(name)];
    if (!section) section = std::make_shared<LocalizationSectionImpl>();
    return section;
}

}  // namespace zuno::workbench
