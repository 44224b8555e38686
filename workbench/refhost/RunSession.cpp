#include "workbench/refhost/RunSession.h"

#include <filesystem>
#include <map>

#include "platform/Error.h"
#include "platform/Services.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"
#include "workbench/objects/PropertyListImpl.h"
#include "workbench/pictures/PagePicture.h"
#include "workbench/pictures/ResultGraphs.h"
#include "workbench/refhost/EntryCheck.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"
#include "workbench/storage/RunFiles.h"

namespace zuno::workbench {
namespace {

// The save dialog answered with the run's output file, as the user would pick it.
class ChosenFile : public FileDialogs {
  public:
    explicit ChosenFile(std::string path) : path_(std::move(path)) {}
    int32_t GetOpenFileName(OpenFileName&) override { return 0; }
    int32_t GetSaveFileName(OpenFileName& ofn) override {
        ofn.file = path_;
        return 1;
    }

  private:
    std::string path_;
};

template <class T>
std::shared_ptr<T> Find(const WorkbenchHost::ModuleInstance& m, const std::string& name,
                        int32_t index = -1) {
    auto control = Query<T>(m.control->FindControl(name, index));
    if (!control) Raise(ErrorNumbers::kObjectNotSet, m.module->name + " has no control " + name);
    return control;
}

void EditRegions(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& m,
                 const std::vector<std::vector<double>>& regions) {
    auto grid = Find<QVSpreadControl>(m, "QVSScan");
    auto add = Find<QVPicButtonControl>(m, "QVPModScan", 1);
    while (grid->RowCount() < static_cast<int32_t>(regions.size())) {
        if (!add->UserClick())
            Raise(ErrorNumbers::kInvalidProcedureCall, "\"Add Region\" cannot be clicked");
    }
    for (size_t r = 0; r < regions.size(); ++r) {
        for (size_t c = 0; c < regions[r].size() && c < 4; ++c) {
            grid->UserEditCell(static_cast<int32_t>(c + 1), static_cast<int32_t>(r + 1),
                               regions[r][c]);
        }
    }
    host.Report(m.module->name + ": " + std::to_string(regions.size()) + " region(s) entered");
}

}  // namespace

RunOutcome RunMeasurement(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& m,
                          const RunPlan& plan) {
    RunOutcome outcome;
    AcqModule& acq = *m.acq;
    const std::string who = m.module->name + ": ";
    auto step = [&](const std::string& name, int32_t code) {
        host.Report(who + name + " " + DescribeCode(host.Services(), code));
        if (code != 0 && outcome.code == 0) {
            outcome.code = code;
            outcome.failedStep = name;
        }
        return code == 0;
    };

    // What the module refused, named entry by entry and parameter by parameter, or in the
    // module's own words when it said why.
    std::shared_ptr<HostMethodImpl> stored;
    std::vector<std::string> moduleErrors;
    const int errorObserver = host.Services().env->AddErrorObserver(
        [&moduleErrors](const std::string& text) { moduleErrors.push_back(text); });
    struct ObserverEnd {
        HostEnvImpl& env;
        int id;
        ~ObserverEnd() { env.RemoveObserver(id); }
    } observerEnd{*host.Services().env, errorObserver};
    auto reportRefused = [&] {
        std::vector<std::string> lines;
        if (stored) lines = EntryCheck::InvalidParams(*stored);
        for (const std::string& line : EntryCheck::InvalidEntries(*m.control))
            lines.push_back(line);
        for (const std::string& line : lines) host.Report(who + "invalid " + line);
        if (!lines.empty()) return;
        for (const std::string& text : moduleErrors) host.Report(who + "refused: " + text);
        if (!moduleErrors.empty()) return;
        host.Report(who +
                    "every entry is within its range: the module's own checks refused "
                    "the values together");
        // The regions are checked together (order, overlap, a step above 0): show them.
        if (auto grid = Query<QVSpreadControl>(m.control->FindControl("QVSScan", -1)))
            for (const std::string& row : EntryCheck::GridRows(*grid))
                host.Report(who + "region " + row);
    };
    if (plan.keepPage) {
        host.Report(who + "the page as it is");
    } else if (plan.methodFile.empty()) {
        acq.ClearMethod();
        host.Report(who + "ClearMethod");
    } else {
        stored = MethodFile::Load(plan.methodFile, m.module->methodModuleId);
        if (!step("LoadMethod " + plan.methodFile, acq.LoadMethod(stored))) {
            reportRefused();
            return outcome;
        }
    }
    for (const auto& [name, value] : plan.edits) {
        auto entry = Find<QVEntryControl>(m, name);
        const std::string refused = EntryCheck::RefusedValue(*entry, value);
        if (!refused.empty())
            Raise(ErrorNumbers::kInvalidPropertyValue, refused + "; nothing was measured");
        if (!entry->UserEdit(value))
            Raise(ErrorNumbers::kInvalidProcedureCall,
                  name + " cannot be edited on the page; nothing was measured");
        host.Report(who + "edit " + name + " = " + value.AsText());
    }
    if (!plan.regions.empty()) EditRegions(host, m, plan.regions);
    if (!plan.panelSettings.empty()) {
        auto show = Find<QVPicButtonControl>(m, "QVPShowDetails");
        if (show->Visible()) show->UserClick();
        auto panel = Find<UCZUNOPanel>(m, "UCZUNO");
        for (const auto& [name, value] : plan.panelSettings) {
            if (!panel->UserChangeSetting(name, value))
                Raise(ErrorNumbers::kInvalidProcedureCall,
                      "The instrument panel's " + name + " cannot be changed");
            host.Report(who + "panel " + name + " = " + value.AsText());
        }
    }

    // An edit the page did not keep (an option a later edit turned back, a value the
    // instrument panel or a handler replaced) would run another method than the one asked for.
    std::map<std::string, Variant> asked;
    for (const auto& [name, value] : plan.edits) asked[name] = value;
    for (const auto& [name, value] : asked) {
        auto entry = Find<QVEntryControl>(m, name);
        if (!(entry->Value() == value))
            Raise(ErrorNumbers::kInvalidProcedureCall,
                  EntryCheck::EntryName(*entry) + ": the page did not keep " + value.AsText() +
                      ", it shows " + entry->Value().AsText() +
                      " (another edit or the page changed it); nothing was measured");
    }

    outcome.method = std::make_shared<HostMethodImpl>();
    outcome.method->SetName(plan.dataName + " method");
    if (!step("UpdateMethod", acq.UpdateMethod(outcome.method))) {
        reportRefused();
        return outcome;
    }
    const std::string outputDir = plan.claimOutputDir ? plan.claimOutputDir() : plan.outputDir;
    std::filesystem::create_directories(outputDir);
    outcome.methodPath = RunFiles::PathIn(outputDir, m.module->name, RunFiles::Kind::Method);
    MethodFile::Save(*outcome.method, outcome.methodPath);
    host.Report(who + "method " + outcome.methodPath);

    outcome.data = std::make_shared<AcqDataImpl>();
    outcome.data->SetDataName(plan.dataName);
    outcome.data->InitFromMethod(*outcome.method);
    for (size_t i = 0; i < plan.samples.size(); ++i)
        outcome.data->AddResult(plan.samples[i].type, static_cast<int32_t>(i + 1),
                                plan.samples[i].name);
    // Every value is stamped with the host's clock as it is stored: a scan that takes longer
    // than its interval is recorded at the time it was measured, not the time it was planned.
    const VirtualClock& clock = host.Services().clock;
    const int64_t startTick = clock.Now();
    outcome.data->SetTimeSource(
        [&clock, startTick] { return static_cast<double>(clock.Now() - startTick) / 100.0; });
    // Whether anything was measured is what the data got, not how far the run came.
    auto storedValues = std::make_shared<int64_t>(0);
    outcome.data->SetStoreObserver(
        [storedValues, onPoint = plan.onPoint](ResType type, int32_t sample, int32_t point,
                                               int32_t scan, double value) {
            ++*storedValues;
            if (onPoint) onPoint(type, sample, point, scan, value);
        });
    if (plan.onDataReady) plan.onDataReady(*outcome.data);
    outcome.dataPath = RunFiles::PathIn(outputDir, m.module->name, RunFiles::Kind::Data);
    // The data file keeps the method it was measured with, so that it describes itself.
    auto store = DataStore::Create(outcome.dataPath, outcome.data, *outcome.method);
    host.Report(who + "data " + outcome.dataPath);

    // A module taken on without the host's reactions runs as the plainest host runs it.
    HostReactions plain(acq, host.Services(), host.InstrumentInfo(),
                        [&](const std::string& line) { host.Report(who + line); });
    HostReactions& run = m.host ? *m.host : plain;
    // What the host hears of has been committed: a failure shows at the next store or at Sync.
    run.SetBeforeNewData([&store] { store->Commit(); });
    struct Unhook {
        HostReactions& run;
        ~Unhook() { run.SetBeforeNewData(nullptr); }
    } unhook{run};
    size_t started = 0;
    if (step("InitMeasurement", run.InitMeasurement(outcome.method, outcome.data))) {
        for (size_t i = 0; i < plan.samples.size(); ++i) {
            const SampleEntry& s = plan.samples[i];
            if (plan.userEnded && plan.userEnded()) {
                host.Report(who + "ended by the user: " + std::to_string(plan.samples.size() - i) +
                            " sample(s) not started");
                break;
            }
            started = i + 1;
            if (plan.onSampleStart) plan.onSampleStart(static_cast<int32_t>(i + 1));
            if (acq.CorrectionRequired(outcome.method, outcome.data)) {
                host.Report(who + "CorrectionRequired: yes");
                if (!step("MeasureCorrection", acq.MeasureCorrection(outcome.method, outcome.data)))
                    break;
            } else {
                host.Report(who + "CorrectionRequired: no");
            }
            auto info = std::make_shared<PropertyListImpl>();
            info->Set(host.Services().app->SampleNameKey(), s.name, ValueType::Text);
            info->Set(host.Services().app->ConcentrationKey(), s.concentration, ValueType::Number);
            if (!step("MeasureSample " + s.name,
                      run.MeasureSample(outcome.method, s.type, static_cast<int32_t>(i + 1), info)))
                break;
        }
    }
    step("ExitMeasurement", run.ExitMeasurement(outcome.method));
    outcome.data->SetTimeSource(nullptr);  // the clock is the host's, the data the caller's
    // Another process may hold the data file's lock past the store's bound, or the disk may be
    // full: the points stay in the data (and the store writes them when it can), so the run
    // still shows them.
    try {
        // The samples the run never came to are taken out of the data: the data holds what was
        // measured, and a module shows the data's last result, which would be an empty one. The
        // store writes the change at once, so it may raise as Sync does.
        for (size_t i = plan.samples.size(); i > started; --i)
            outcome.data->RemoveLastEmptyResult(plan.samples[i - 1].type, static_cast<int32_t>(i));
        store->Sync();
    } catch (const RuntimeError& e) {
        host.Report(who + "data file: " + e.Text());
        if (outcome.code == 0) {
            outcome.code = e.Number();
            outcome.failedStep = "writing the data file";
        }
    }
    outcome.measured = *storedValues > 0;
    // A run that stored nothing (its lock or its method refused at the start) has no table,
    // graph or page to show: they would present an empty run as a result.
    if (!outcome.measured) {
        host.Report(who + "no value was stored: no table, graph or page");
        return outcome;
    }
    RunOutcome shown = ShowStoredResults(host, m, outcome.data, outputDir, outcome.method.get());
    if (shown.code != 0 && outcome.code == 0) {
        outcome.code = shown.code;
        outcome.failedStep = shown.failedStep;
    }
    outcome.tablePath = shown.tablePath;
    outcome.graphPath = shown.graphPath;
    outcome.sampleGraphPaths = shown.sampleGraphPaths;
    outcome.pagePath = shown.pagePath;
    return outcome;
}

RunOutcome ShowStoredResults(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& m,
                             const std::shared_ptr<AcqDataImpl>& data, const std::string& outputDir,
                             const HostMethod* method) {
    RunOutcome outcome;
    outcome.data = data;
    const std::string who = m.module->name + ": ";
    const int32_t code = m.acq->LoadAcqData(data);
    host.Report(who + "LoadAcqData " + DescribeCode(host.Services(), code));
    if (code != 0) {
        outcome.code = code;
        outcome.failedStep = "LoadAcqData";
    }

    std::filesystem::create_directories(outputDir);
    auto graph = Find<QVGraphControl>(m, "QVGResult");
    auto table = Find<QVSpreadControl>(m, "QVSResult");
    const std::string tablePath =
        RunFiles::PathIn(outputDir, m.module->name, RunFiles::Kind::Table);
    PlatformServices::SetFileDialogs(std::make_shared<ChosenFile>(tablePath));
    graph->UserRequestTable();
    const bool saved = table->UserRequestSave();
    table->UserRequestGraph();
    PlatformServices::SetFileDialogs(nullptr);
    if (saved && std::filesystem::exists(tablePath)) outcome.tablePath = tablePath;
    const ResultGraphs graphs = WriteResultGraphs(
        *graph, *data, method, *host.Services().catalog, host.Services().num->DecimalSeparator(),
        outputDir, m.module->name, m.module->name + " " + data->DataName());
    outcome.graphPath = graphs.graph;
    outcome.sampleGraphPaths = graphs.samples;
    outcome.pagePath = RunFiles::PathIn(outputDir, m.module->name, RunFiles::Kind::Page);
    WritePageSvg(*m.control, outcome.pagePath, host.Services().num->DecimalSeparator());
    host.Report(who + "table " + (outcome.tablePath.empty() ? "not saved" : outcome.tablePath));
    host.Report(who + "graph " + outcome.graphPath);
    for (const std::string& path : outcome.sampleGraphPaths) host.Report(who + "graph " + path);
    host.Report(who + "page " + outcome.pagePath);
    return outcome;
}

}  // namespace zuno::workbench
