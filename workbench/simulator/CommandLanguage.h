#pragma once

#include <string>
#include <string_view>

#include "workbench/simulator/PropertyTable.h"

namespace zuno::workbench {

// One command of the instrument's language, as the instrument understood it.
struct InstrumentCommand {
    enum class Verb { Set, Get, EnableScan, EnableTD, RunScan };
    Verb verb = Verb::Get;
    std::string key;  // the property's own spelling
    std::string value;
};

// The instrument's command language: "Set KEY =VALUE", "Get KEY", "Enable Scan", "Enable TD"
// and "Run Scan", verbs and keys without regard to letter case, blanks around the words and
// the value ignored. The words and keys are host/DXConst.h's; the status texts of a refusal
// are SimulatorMessages'.
namespace CommandLanguage {
// The instrument's spelling of a key it measures (read only), else nullptr.
const char* MeasuredKey(std::string_view key);
// Reads a command text against the instrument's properties: "" and the command, or the status
// text the instrument answers (unknown command or property, missing value, read-only key,
// a value the property does not take).
std::string Parse(const std::string& text, const PropertyTable& properties,
                  InstrumentCommand& command);
}  // namespace CommandLanguage

}  // namespace zuno::workbench
