/*
 * Holds the texts of one language at a time and looks keys up in them. Language, texts and
 * dictionary are replaced together, by UseEnglish or by Load, and the constructor starts with
 * English so that a dictionary exists from the beginning. LoadLanguage turns a code into a
 * catalogue path for Load, and Languages reads the codes back from the file names.
 */
#include "workbench/services/TextCatalogImpl.h"

#include <algorithm>
#include <filesystem>

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/services/CatalogFile.h"

#ifndef ZUNO_CATALOG_DIR
#define ZUNO_CATALOG_DIR "catalogs"
#endif

namespace zuno::workbench {

TextCatalogImpl::TextCatalogImpl() { UseEnglish(); }

std::string TextCatalogImpl::Lookup(const std::string& key, const std::string& defaultText) const {
    // A key that is found wins even when its text is empty; the default counts only for a missing
    // key.
    if (auto found = texts_.find(key); found != texts_.end()) return found->second;
    return defaultText.empty() ? key : defaultText;
}

void TextCatalogImpl::ApplyText(const UnknownPtr& control, const std::string& property,
                                const std::string& text) const {
    CallByName(control, property, CallKind::PropertyPut, {Variant(text)});
}

void TextCatalogImpl::Load(const std::string& path) {
    // Parsed completely before anything is replaced, so a bad file changes nothing.
    CatalogContent content = CatalogFile::Read(path);
    language_ = std::move(content.language);
    texts_ = std::move(content.texts);
    dictionary_ = std::move(content.dictionary);
}

void TextCatalogImpl::LoadLanguage(const std::string& language, const std::string& dir) {
    if (language == "en" || language.empty()) return UseEnglish();
    // A code is a file name stem, never a path.
    if (language.find_first_of("/\\.") != std::string::npos)
        Raise(ErrorNumbers::kInvalidProcedureCall, "Bad language code '" + language + "'");
    Load(dir + "/" + language + ".catalog");
}

void TextCatalogImpl::UseEnglish() {
    language_ = "en";
    texts_.clear();
    // A new object, not an emptied one: a holder of the pointer from Dictionary() keeps the former
    // content.
    dictionary_ = std::make_shared<LocalizationDictionaryImpl>();
}

std::string TextCatalogImpl::DefaultDir() { return ZUNO_CATALOG_DIR; }

std::vector<std::string> TextCatalogImpl::Languages(const std::string& dir) {
    std::vector<std::string> stems;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, leaving just "en".
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".catalog") stems.push_back(entry.path().stem().string());
    std::sort(stems.begin(), stems.end());
    // Inserted after sorting, so English stays ahead of a code such as "de".
    stems.insert(stems.begin(), "en");
    return stems;
}

}  // namespace zuno::workbench
