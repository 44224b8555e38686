#pragma once

namespace zuno::workbench {

// Registers the host's value-object classes under their ProgIDs, so that modules and the
// workbench create them with New<T>(ProgIds::kX); each creation gives a new object.
void RegisterHostObjectClasses();

}  // namespace zuno::workbench
