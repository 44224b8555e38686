#pragma once

namespace zuno::workbench {

// Registers every headless control class under its ProgID, so modules create them by name.
void RegisterControlClasses();

}  // namespace zuno::workbench
