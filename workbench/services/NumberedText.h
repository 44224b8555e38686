#pragma once

#include <string>

#include "host/TextCatalog.h"

// Sentences that carry numbers ("too few measured points (4)") in the user's language. The
// catalogue keeps them with "%s" for each number ("too few measured points (%s)"); parts joined
// by "; " are looked up one by one, and a part the catalogue lacks stays as it is.
namespace zuno::workbench::NumberedText {

// The sentence with every number in it replaced by "%s": its catalogue key.
std::string Key(const std::string& english);

// The sentence as the catalogue words it, its numbers written with the decimal separator
// given where the catalogue has the sentence.
std::string Say(const TextCatalog& words, const std::string& english, char decimalSeparator);

}  // namespace zuno::workbench::NumberedText
