#pragma once

// Catalogue files: the texts of one language.
//
// UTF-8 text, one statement per line; blank lines and lines whose first non-blank character is
// "#" are ignored. A file has an optional preamble and then sections:
//
//   language = de                       (preamble; without it the file name without extension)
//   [texts]                             texts looked up by their English text
//   Online = Online
//   "Save File" = "Datei speichern"
//   [control UCScan3D]                  the texts of a user control's child controls
//   QVPModScan(1).Caption = Bereich hinzufügen
//   LblScan.Caption = Wellenlänge:
//
// Keys and texts are trimmed of blanks. Either may be written in double quotes to keep leading
// or trailing blanks or, in a key, an "=": " current: " = " aktuell: ". Inside quotes \" is a
// quote, \\ a backslash, \t a tab and \n a line feed. An unquoted key ends at the first "=", an
// unquoted text at the end of the line. A control line names the control, its array index in
// parentheses when it belongs to a control array, and the property: Name[(index)].Property.
// A key given twice in one section is an error, so a typing slip cannot hide a text.

#include <memory>
#include <string>
#include <unordered_map>

#include "workbench/services/LocalizationDictionaryImpl.h"

namespace zuno::workbench {

struct CatalogContent {
    std::string language;
    std::unordered_map<std::string, std::string> texts;
    std::shared_ptr<LocalizationDictionaryImpl> dictionary;
};

namespace CatalogFile {

// Parses a catalogue; a malformed line raises bad file format (321) naming fileName and the line.
CatalogContent Parse(const std::string& content, const std::string& fileName);
// Reads and parses a file; a missing file raises file not found (53) naming it.
CatalogContent Read(const std::string& path);

}  // namespace CatalogFile

}  // namespace zuno::workbench
