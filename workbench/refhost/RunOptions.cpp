/*
 * Turns what a run was asked for into settings: the NAME=VALUE texts go into the host and
 * simulator settings, and the run's options, language and samples into the options of its
 * evaluation.
 */
#include "workbench/refhost/RunOptions.h"

#include "workbench/analysis/AnalysisOptionText.h"
#include "workbench/simulator/SimulatorSettingText.h"

namespace zuno::workbench {

void ApplyBehaviours(const std::vector<std::string>& hostSettings,
                     const std::vector<std::string>& instrumentSettings, HostOptions& host,
                     SimulatorSettings& instrument) {
    // Settings go straight into the caller's objects in list order, so when one raises, those
    // before it stay applied.
    for (const std::string& setting : hostSettings) {
        const auto [name, value] = HostSettings::Split(setting);
        HostSettings::ApplyHost(host, name, value);
    }
    for (const std::string& setting : instrumentSettings) {
        const auto [name, value] = HostSettings::Split(setting);
        SimulatorSettingText::Apply(instrument, name, value);
    }
}

analysis::AnalysisOptions AnalysisOptionsOfRun(const RunOptions& options,
                                               const std::string& language,
                                               const std::vector<SampleEntry>& samples,
                                               const SimulatorSettings& instrument) {
    analysis::AnalysisOptions a;
    a.decimalComma = language == "de";
    a.language = language;
    analysis::AnalysisOptionText::Apply(a, options.meltModel, options.fitRange, {}, "", "");
    // Concentrations are percentages of the simulated one: 50 with a simulated 2e-6 gives 1e-6.
    // Samples of another type, or at zero or below, get no entry.
    for (const SampleEntry& s : samples)
        if (s.type == 1 && s.concentration > 0)
            a.concentrations[s.name] = s.concentration / 100.0 * instrument.sample.concentration;
    return a;
}

}  // namespace zuno::workbench
