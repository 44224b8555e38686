#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "workbench/simulator/SimulatedInstrument.h"

// The simulated instrument's settings by name, as the command line, the scenario scripts and the
// instrument server program take them ("temp-noise", "fault-every", ...), read and explained by
// the rules of SimulatorSettingList, so every way of setting up the simulator knows every
// setting.
namespace zuno::workbench::SimulatorSettingText {

// Sets one setting; an unknown name or a value it cannot take raises 5 naming it and what is
// allowed.
void Apply(SimulatorSettings& settings, const std::string& name, const std::string& value);

// "NAME=VALUE  what it sets" lines for --help.
std::string Help();

// How a setting is refused, here and in the workbench host's own settings: 5 with what was
// given and what is allowed.
[[noreturn]] void Refuse(const std::string& what, const std::string& allowed);

// One of a few words; anything else is refused naming them all.
template <class T>
T Pick(const std::string& name, const std::string& value,
       std::initializer_list<std::pair<const char*, T>> words) {
    std::string allowed;
    for (const auto& [word, meaning] : words) {
        if (value == word) return meaning;
        allowed += (allowed.empty() ? name + "=" : "|") + word;
    }
    Refuse(name + "=" + value, allowed);
}

}  // namespace zuno::workbench::SimulatorSettingText
