#pragma once

#include <set>
#include <string>
#include <vector>

#include "workbench/simulator/FaultPlan.h"
#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// Everything the instrument server can be told at start, as NAME=VALUE texts: the simulated
// instrument's settings, its planned faults and availability, and the server's own behaviour.
// The server's own names are one table here; the simulated instrument's are its own table
// (SimulatorSettingText), shared with the workbench's command line and scripts.
struct ServerSettings {
    SimulatorSettings simulator;
    std::vector<Fault> faults;
    bool offline = false;
    double initialising = 0;       // seconds of status 1 after the start
    std::set<std::string> silent;  // operations whose calls are never answered ("*": all)

    // Applies one "NAME=VALUE"; raises invalid property value (380) naming the setting for an
    // unknown name or a value it cannot take.
    void Apply(const std::string& setting);

    // Puts the instrument's part into effect.
    void ApplyTo(SimulatedInstrument& instrument) const;

    bool Silent(const std::string& operation) const {
        return silent.count("*") > 0 || silent.count(operation) > 0;
    }
};

// "name  what it sets" lines, for --help.
std::vector<std::string> SettingNames();

}  // namespace zuno::workbench
