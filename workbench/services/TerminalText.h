#pragma once

#include <string>

// Text from outside (sample names, file contents, catalogue texts) on its way to a terminal or
// a log: control characters would move the cursor, change colours or split a line, so they are
// shown as escapes instead ("\n", "\t", "\x1b"); a backslash is doubled so that an escape can
// be told from a name that holds one. Other bytes, UTF-8 included, pass unchanged.
namespace zuno::workbench::TerminalText {

std::string Escape(const std::string& text);

}  // namespace zuno::workbench::TerminalText
