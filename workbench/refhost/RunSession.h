#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::workbench {

// One sample of a run as the host's sample table holds it.
struct SampleEntry {
    std::string name;
    double concentration = 50;  // percent
    ResType type = 3;
};

// A measurement as a host runs it: a new method, the user's edits on the setup page, the
// samples, and where the results go.
struct RunPlan {
    // Entry edits as the user makes them: control name and the value typed or picked.
    std::vector<std::pair<std::string, Variant>> edits;
    // Settings changed on the instrument panel as the user changes them (details shown first).
    std::vector<std::pair<std::string, Variant>> panelSettings;
    // Rows of the 3D module's region grid (start, end, step, equilibration) replacing the default.
    std::vector<std::vector<double>> regions;
    std::vector<SampleEntry> samples{{"Sample 1"}};
    std::string dataName = "Run1";
    std::string outputDir = ".";
    // When set, asked for the run's folder once the method is valid, instead of outputDir: a
    // run that stops at its method leaves no folder behind.
    std::function<std::string()> claimOutputDir;
    // A method file to start from instead of a new method (the edits apply on top of it).
    std::string methodFile;
    // The page as the user left it is the method: neither ClearMethod nor LoadMethod first.
    bool keepPage = false;
    // Asked before each sample: true once the user ended the run (stop or abort), so that no
    // further sample starts; the run then ends as usual and keeps what was measured.
    std::function<bool()> userEnded;
    // Told of every point as it is stored (before the data file commits it).
    std::function<void(ResType type, int32_t sample, int32_t point, int32_t scan, double value)>
        onPoint;
    // Told as each sample's measurement starts (1, 2, ...).
    std::function<void(int32_t sample)> onSampleStart;
    // Told once the run's data is made, before the first measurement.
    std::function<void(const AcqDataImpl& data)> onDataReady;
};

struct RunOutcome {
    int32_t code = 0;        // the first operation that failed, or 0
    std::string failedStep;  // its name
    bool measured = false;   // a value was stored: the run folder holds data and its outputs
    std::shared_ptr<HostMethodImpl> method;
    std::shared_ptr<AcqDataImpl> data;
    std::string methodPath;  // the method as stored (method file)
    std::string dataPath;    // the acquisition data, every point committed as it was stored
    std::string tablePath;   // written through the result table's own save
    std::string graphPath;   // the result graph as SVG
    std::vector<std::string> sampleGraphPaths;  // one graph per sample, for spectra
    std::string pagePath;                       // the whole page as SVG
};

// Shows stored results as a host does outside a run: LoadAcqData, then the table through its
// own save, the graph and the page as pictures, under outputDir/<module>-*. The graph's y axis
// names the method's ordinate when a method is given. Spectra (data of two dimensions), of
// which the page shows the last sample only, also get a graph per sample:
// <module>-sample-<n>.svg.
RunOutcome ShowStoredResults(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& module,
                             const std::shared_ptr<AcqDataImpl>& data, const std::string& outputDir,
                             const HostMethod* method = nullptr);

// Runs a measurement on a configured module: ClearMethod or LoadMethod, the edits (each value
// checked against its entry first: raises 380 naming the entry when it is refused), UpdateMethod
// (a refused page is reported entry by entry and ends the run before anything is measured),
// InitMeasurement, per sample CorrectionRequired, MeasureCorrection when due and MeasureSample,
// ExitMeasurement; then shows the stored data (LoadAcqData), saves the table and draws the graph.
RunOutcome RunMeasurement(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& module,
                          const RunPlan& plan);

}  // namespace zuno::workbench
