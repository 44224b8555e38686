#pragma once

#include <string>

#include "workbench/simulator/SimulatedInstrument.h"

// The simulated instrument's settings by name, as the command line, the scenario scripts and the
// instrument server program take them ("temp-noise", "fault-every", ...): one table, so every
// way of setting up the simulator knows every setting.
namespace zuno::workbench::SimulatorSettingText {

// Sets one setting; an unknown name or a value it cannot take raises 5 naming it and what is
// allowed.
void Apply(SimulatorSettings& settings, const std::string& name, const std::string& value);

// "NAME=VALUE  what it sets" lines for --help.
std::string Help();

}  // namespace zuno::workbench::SimulatorSettingText
