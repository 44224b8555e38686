#pragma once

#include <string>

#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::workbench {

// Prints every control of a module's page in collection order: kind, name, placement and state.
void PrintPage(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& instance);

// Prints every entry of the page as a user reads it: name and caption, value and unit, and what
// it allows, so that a user knows what --set takes.
void PrintEntries(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& instance);

// Clicks one of the module's picture buttons as a user would, reporting the click.
void ClickDetailsButton(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& instance,
                        const std::string& name);

}  // namespace zuno::workbench
