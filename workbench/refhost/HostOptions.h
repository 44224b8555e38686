#pragma once

#include <string>

#include "workbench/controls/ControlClasses.h"
#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// How the workbench behaves as a host, among the ways real hosts do. The defaults are the
// plainest host: it never reloads, calls in the usual order and ships the full control library.
struct HostOptions {
    enum class Reload {
        Never,           // the views show what the module draws while it measures
        OnEveryEvent,    // LoadAcqData from inside every NewDataAvail, while the sample runs
        BetweenSamples,  // LoadAcqData once a sample that raised NewDataAvail has returned
    };
    Reload reload = Reload::Never;
    // Unusual but allowed orders: ClearAcqData before InitMeasurement, DisplayPage from inside
    // NewDataAvail while a sample runs, LoadAcqData between samples, and a second
    // SetInstrument after ExitMeasurement, before the next run.
    bool unusualOrders = false;
    ControlLibrarySettings controls;
};

// The host's settings by name, as the command line (--host NAME=VALUE) and scenario scripts
// (host NAME VALUE) give them. A name or value that is not one of them raises 5 naming what is
// allowed. The instrument's settings are the simulator's (SimulatorSettingText).
namespace HostSettings {
void ApplyHost(HostOptions& options, const std::string& name, const std::string& value);
// "NAME=VALUE" to its two parts; raises 5 without the "=".
std::pair<std::string, std::string> Split(const std::string& assignment);
// One line per setting with its values, for --help.
std::string HostHelp();
}  // namespace HostSettings

}  // namespace zuno::workbench
