#pragma once

#include <string>

#include "host/QVEntry.h"
#include "host/UCZUNO.h"

namespace zuno {

// The page's entries that are the instrument panel's settings (slit, wavelength).
namespace PanelSettings {

// Hands the entry's value to the panel as the setting key, as the panel's own edit would: a value
// outside the entry's range (the instrument's, from its setup description) is refused with an
// error naming the entry, value and range, and the entry shows the panel's value again, so that
// it never reaches the method only to fail when the run sends it. True when the value was taken.
bool ForwardChecked(UCZUNO& panel, const std::string& key, QVEntry& entry);

}  // namespace PanelSettings

}  // namespace zuno
