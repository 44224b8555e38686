#pragma once

#include <string>
#include <vector>

#include "host/AcqModule.h"
#include "platform/Variant.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/objects/HostMethodImpl.h"

// What the workbench tells a user about the values of a page and a method: which entry or
// parameter is at fault, with its value and what it allows.
namespace zuno::workbench::EntryCheck {

// "QVEWLStep (WL step)": the entry's name and the caption the user sees.
std::string EntryName(const QVEntryControl& entry);

// "" when value may be typed into the entry; otherwise why not: the entry, the value and what
// the entry's range or list allows. A number that is not finite is never allowed.
std::string RefusedValue(const QVEntryControl& entry, const Variant& value);

// One line per entry of the page whose value its range does not allow.
std::vector<std::string> InvalidEntries(const UserControl& page);

// One line per row of a grid: "1: Start [min] 0, End [min] 30, Step [min] 0".
std::vector<std::string> GridRows(const QVSpreadControl& grid);

// One line per parameter of the method whose value its own range does not allow, or that is
// no number where its type is one.
std::vector<std::string> InvalidParams(const HostMethodImpl& method);

// "one of sec, min, hour", "from 190 to 1100", or "" for no range.
std::string Allowed(const std::string& rangeText);

}  // namespace zuno::workbench::EntryCheck
