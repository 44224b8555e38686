#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/TextCatalog.h"
#include "workbench/services/LocalizationDictionaryImpl.h"

namespace zuno::workbench {

// The user's language. English is built in (every text is its own key); other languages come
// from catalogue files (format in CatalogFile.h).
class TextCatalogImpl : public Implements<TextCatalog> {
  public:
    TextCatalogImpl();

    std::string Lookup(const std::string& key, const std::string& defaultText) const override;
    std::shared_ptr<LocalizationDictionary> Dictionary() const override { return dictionary_; }
    void ApplyText(const UnknownPtr& control, const std::string& property,
                   const std::string& text) const override;
    std::string Language() const override { return language_; }

    // Loads a catalogue file. A missing file raises 53 and a malformed one 321, naming the file
    // and line; either way the catalogue in force stays.
    void Load(const std::string& path);
    // "en" is the built-in English; any other code loads <dir>/<code>.catalog.
    void LoadLanguage(const std::string& language, const std::string& dir = DefaultDir());
    void UseEnglish();
    // The folder of the catalogues shipped with the workbench.
    static std::string DefaultDir();
    // The languages there are: English, built in, and one per catalogue file ("de").
    static std::vector<std::string> Languages(const std::string& dir = DefaultDir());

  private:
    std::string language_;
    std::unordered_map<std::string, std::string> texts_;
    std::shared_ptr<LocalizationDictionaryImpl> dictionary_;
};

}  // namespace zuno::workbench
