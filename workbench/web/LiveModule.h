#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "workbench/refhost/RunProgress.h"
#include "workbench/refhost/RunSession.h"
#include "workbench/refhost/WorkbenchHost.h"
#include "workbench/web/EventStream.h"
#include "workbench/web/HostThread.h"

namespace zuno::workbench {

// How the web host runs measurements.
struct LiveRunSettings {
    std::string outputDir = "workbench-output";  // run folders go here, as `run --out` makes them
    bool realTime = false;
    // Without real time: simulated seconds per real second, so a run can be watched as it
    // grows (0: as fast as the simulation goes).
    double speed = 60;
};

// One module's live host in the browser: its user control in the workbench host, its page as
// JSON, the user's actions on it, and its runs with their live results as events. Every member
// is called on the host thread.
class LiveModule {
  public:
    LiveModule(WorkbenchHost& host, WorkbenchHost::ModuleInstance instance, HostThread& thread,
               EventStream& events, const LiveRunSettings& settings);

    const std::string& Name() const { return instance_.module->name; }
    const WorkbenchHost::ModuleInstance& Instance() const { return instance_; }
    // Running, or reserved for a run that is about to start.
    bool Running() const { return running_; }
    // Holds the module for the run posted next, so no second run gets in before it starts.
    void Reserve() { running_ = true; }

    nlohmann::json Page() const;
    // What the live views hold now, for a page opened at any moment: the graph and table, the
    // progress; what was sent before is published first, so the events after this are news.
    nlohmann::json Live();
    // How the last run ended ({} before one), as its end event told it, without the page.
    const nlohmann::json& LastRun() const { return lastRun_; }
    nlohmann::json Act(const nlohmann::json& action);
    void DisplayPage(int32_t page);
    void Resize(int32_t width, int32_t height);

    // The method as UpdateMethod writes it from the page, as the method file's text; raises
    // 380 naming the entries when the page holds values the module refuses.
    std::string SaveMethod();
    // A method file's text, read with the method reader's checks, loaded as LoadMethod does.
    nlohmann::json LoadMethod(const std::string& text);

    // Runs the page's method on the samples into a new run folder, telling the browser as it
    // goes; returns when the run has ended.
    nlohmann::json Run(const std::vector<SampleEntry>& samples);
    // The host's stop request (no further sample starts) and the user's abort, as the first
    // and the second Ctrl-C during `run`.
    void RequestStop();
    void RequestAbort();
    // The trace line the host reported, for the live views.
    void OnTrace(const std::string& line);
    std::string ProgressSuffix() const;
    // While a run waits: serves the browser's requests and sends the views' news when due.
    void Breathe();

    // Shows a stored run's data on the result page, as show-data does, with the method it was
    // measured with; the method being edited is kept, and nothing is written.
    nlohmann::json ShowStored(const std::string& dataPath);

  private:
    char Separator() const;
    void OnPoint();
    // Sends what the result views gained since the last time: the graph's new points (or the
    // whole graph when curves were replaced), the table and the progress.
    void Flush();

    WorkbenchHost& host_;
    WorkbenchHost::ModuleInstance instance_;
    HostThread& thread_;
    EventStream& events_;
    LiveRunSettings settings_;
    bool running_ = false;
    bool ended_ = false;
    bool tableFresh_ = false;  // the result table shows this run's data
    int32_t runs_ = 0;
    std::unique_ptr<RunProgress> progress_;
    int64_t startTick_ = 0;
    std::chrono::steady_clock::time_point startReal_, lastFlush_;
    // What the browser's graph holds: per curve its name and the points sent.
    std::vector<std::pair<std::string, size_t>> sent_;
    nlohmann::json lastRun_ = nlohmann::json::object();
    nlohmann::json runSamples_ = nlohmann::json::array();
};

}  // namespace zuno::workbench
