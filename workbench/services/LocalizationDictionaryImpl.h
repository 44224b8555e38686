#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/TextCatalog.h"
#include "workbench/services/LocalizationSectionImpl.h"

namespace zuno::workbench {

// The localisation dictionary of a catalogue: one section per user control name (without regard
// to case). English has an empty dictionary: the controls keep their design texts.
class LocalizationDictionaryImpl : public Implements<LocalizationDictionary> {
  public:
    std::shared_ptr<LocalizationSection> Section(const std::string& name) const override;

    // The section of that name, made when it does not exist yet.
    std::shared_ptr<LocalizationSectionImpl> SectionFor(const std::string& name);
    size_t Size() const { return sections_.size(); }

  private:
    static std::string Key(const std::string& name);
    std::map<std::string, std::shared_ptr<LocalizationSectionImpl>> sections_;
};

}  // namespace zuno::workbench
