/*
 * Drives one module instance for the browser: it reports page and live state as JSON, carries out
 * edits, saves and loads methods, measures, and shows stored runs. Run resets the state its
 * callbacks share and gives them to RunMeasurement; at each point OnPoint holds the run to the
 * chosen speed and drains the host thread, so other requests, a stop among them, are served inside
 * the run. Flush publishes what the graph gained, with the table and the progress. Since it drains
 * the queue, Run belongs on the host thread.
 */
#include "workbench/web/LiveModule.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/Error.h"
#include "workbench/analysis/RunAnalysis.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/refhost/EntryCheck.h"
#include "workbench/refhost/RunFolder.h"
#include "workbench/refhost/RunOptions.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"
#include "workbench/storage/MethodReader.h"
#include "workbench/storage/MethodWriter.h"
#include "workbench/storage/RunFiles.h"
#include "workbench/web/PageActions.h"
#include "workbench/web/PageJson.h"
#include "workbench/web/WebEvents.h"

namespace zuno::workbench {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Spaces the flushes made from Breathe; Live, a new-data trace and the end of a run flush without
// waiting for it.
constexpr auto kFlushEvery = std::chrono::milliseconds(200);

// Callers test the result for null and then leave the graph or table out.
template <class T>
std::shared_ptr<T> View(const WorkbenchHost::ModuleInstance& m, const char* name) {
    return Query<T>(m.control->FindControl(name, -1));
}

}  // namespace

LiveModule::LiveModule(WorkbenchHost& host, WorkbenchHost::ModuleInstance instance,
                       HostThread& thread, EventStream& events, const LiveRunSettings& settings)
    : host_(host),
      instance_(std::move(instance)),
      thread_(thread),
      events_(events),
      settings_(settings) {}

char LiveModule::Separator() const { return host_.Services().num->DecimalSeparator(); }

json LiveModule::Page() const {
    json page = PageJson::Page(*instance_.control, Separator());
    page["module"] = Name();
    page["running"] = running_;
    // While a run goes the server refuses every edit: the page shows it so, instead of letting
    // a field keep a value the module never took.
    if (running_)
        for (json& control : page["controls"]) control["reachable"] = false;
    return page;
}

json LiveModule::Live() {
    // Brings sent_ level with the graph returned below, so the graph events that follow carry the
    // points beyond it.
    if (running_) Flush();
    json live = {{"module", Name()}, {"running", running_}};
    if (auto graph = View<QVGraphControl>(instance_, "QVGResult"))
        live["graph"] = PageJson::Graph(*graph);
    auto table = View<QVSpreadControl>(instance_, "QVSResult");
    if (table && (tableFresh_ || !running_)) live["table"] = PageJson::Table(*table, Separator());
    live["progress"] = ProgressSuffix();
    if (running_) live["samples"] = runSamples_;
    return live;
}

json LiveModule::Act(const json& action) {
    json answer = PageActions::Act(*instance_.control, action, Separator());
    // Built after the action, so the answer shows the page as the action left it.
    answer["page"] = Page();
    return answer;
}

void LiveModule::DisplayPage(int32_t page) {
    instance_.acq->DisplayPage(page, false);
    host_.Report(Name() + ": DisplayPage(" + std::to_string(page) + ", unlocked)");
}

void LiveModule::Resize(int32_t width, int32_t height) { instance_.control->Resize(width, height); }

std::string LiveModule::SaveMethod() {
    auto method = std::make_shared<HostMethodImpl>();
    method->SetName(Name() + " method");
    const int32_t code = instance_.acq->UpdateMethod(method);
    host_.Report(Name() + ": UpdateMethod " + DescribeCode(host_.Services(), code));
    if (code != 0) {
        // A refusal is raised with the code's text and every invalid entry appended, so the user
        // sees which fields to correct.
        std::string why = DescribeCode(host_.Services(), code);
        for (const std::string& line : EntryCheck::InvalidEntries(*instance_.control))
            why += "; invalid " + line;
        Raise(ErrorNumbers::kInvalidPropertyValue, why);
    }
    return MethodWriter::Text(*method, RunFiles::FileName(Name(), RunFiles::Kind::Method));
}

json LiveModule::LoadMethod(const std::string& text) {
    auto method = MethodReader::FromText(text, "the uploaded method");
    // Checked before the module gets the method, so one of another module leaves the current
    // settings as they are.
    if (method->ModuleID() != instance_.module->methodModuleId)
        Raise(ErrorNumbers::kBadFileFormat, "the uploaded method is one of " + method->ModuleID() +
                                                ", not of " + instance_.module->methodModuleId);
    const int32_t code = instance_.acq->LoadMethod(method);
    host_.Report(Name() + ": LoadMethod (uploaded) " + DescribeCode(host_.Services(), code));
    // A code other than 0 is not raised here, unlike in SaveMethod: the answer carries it with the
    // page as it stands after the attempt.
    return {{"code", code}, {"text", DescribeCode(host_.Services(), code)}, {"page", Page()}};
}

void LiveModule::RequestStop() {
    // Set besides the environment's own request: the run plan's userEnded reads this flag, and Run
    // reports the run as stopped by either.
    ended_ = true;
    host_.Report("stop requested");
    host_.Services().env->RequestStop();
}

void LiveModule::RequestAbort() {
    // The same flag as for a stop, so an aborted run is reported as both stopped and aborted.
    ended_ = true;
    host_.Report("abort requested");
    host_.Services().app->RequestAbort();
}

std::string LiveModule::ProgressSuffix() const { return progress_ ? progress_->Suffix() : ""; }

json LiveModule::Run(const std::vector<SampleEntry>& samples) {
    // Set before the first page is published, so that page already shows its controls as
    // unreachable.
    running_ = true;
    ended_ = false;
    // A stop or abort left over from the last run must not count for this one.
    host_.Services().env->ResetStopRequest();
    host_.Services().app->ClearAbort();
    progress_ = std::make_unique<RunProgress>(host_.Services().clock, *host_.Services().catalog);
    // With nothing noted as sent, the next flush sends each curve from its first point.
    sent_.clear();
    startTick_ = host_.Services().clock.Now();
    // Taken together with startTick_: OnPoint compares the simulated time since the one with the
    // wall time since the other.
    startReal_ = lastFlush_ = Clock::now();
    lastRun_ = json::object();
    tableFresh_ = false;

    RunPlan plan;
    plan.keepPage = true;
    plan.samples = samples;
    // Stays null until the plan claims an output directory. Below, that tells a run that failed
    // before it had a folder from one that failed later.
    std::unique_ptr<RunFolder> folder;
    plan.claimOutputDir = [&] {
        folder = RunFolder::Claim(settings_.outputDir, Name());
        return folder->Path();
    };
    // The callbacks refer to this object and to locals of this call, so the plan must not be used
    // after Run returns.
    plan.userEnded = [this] { return ended_; };
    const auto count = static_cast<int32_t>(samples.size());
    plan.onDataReady = [&](const AcqDataImpl& data) { progress_->Begin(data, count); };
    plan.onSampleStart = [&](int32_t sample) { progress_->OnSampleStart(sample); };
    plan.onPoint = [&](ResType, int32_t sample, int32_t point, int32_t scan, double) {
        progress_->OnPoint(sample, point, scan);
        OnPoint();
    };
    // The sample list goes along, so a page opened during the run shows what is measured.
    json list = json::array();
    for (const SampleEntry& s : samples)
        list.push_back({{"name", s.name}, {"concentration", s.concentration}, {"type", s.type}});
    runSamples_ = list;
    events_.Publish(
        WebEvents::kRun,
        PageJson::Dump(
            {{"module", Name()}, {"state", "running"}, {"samples", list}, {"page", Page()}}));

    json ended = {{"module", Name()}, {"state", "ended"}};
    try {
        RunOutcome outcome = RunMeasurement(host_, instance_, plan);
        ended["code"] = outcome.code;
        ended["text"] = DescribeCode(host_.Services(), outcome.code);
        ended["failedStep"] = outcome.failedStep;
        ended["measured"] = outcome.measured;
        ended["stopped"] = host_.Services().env->StopRequested() || ended_;
        ended["aborted"] = host_.Services().app->Aborted();
        // The evaluation `run` makes after a measurement, into the run folder; what it prints
        // is the page's results table.
        if (outcome.measured && !outcome.dataPath.empty()) {
            // A decimal comma selects "de" for the evaluation, any other separator "en".
            std::ostringstream printed;
            // Caught here and not below, so a failing evaluation adds a line to the results and
            // leaves the code of the measurement as it is.
            try {
                analysis::AnalyzeAfterRun(
                    outcome.dataPath,
                    AnalysisOptionsOfRun(RunOptions{}, Separator() == ',' ? "de" : "en", samples,
                                         SimulatorSettings{}),
                    printed);
            } catch (const RuntimeError& e) {
                printed << "evaluation: " << e.Text() << "\n";
            } catch (const std::exception& e) {
                printed << "evaluation: " << e.what() << "\n";
            }
            ended["results"] = printed.str();
        }
    } catch (const RuntimeError& e) {
        ended["code"] = e.Number();
        ended["text"] = e.Text();
        // There is no outcome to ask after a throw, so a claimed folder stands for a measurement
        // begun.
        ended["measured"] = folder != nullptr;
    } catch (const std::exception& e) {
        // A file-system or library failure that no step turned into a run-time error.
        ended["code"] = ErrorNumbers::kInvalidProcedureCall;
        ended["text"] = e.what();
        ended["measured"] = folder != nullptr;
    }
    // Named however the run ended: a run that failed after its folder was made kept what it
    // wrote there.
    if (folder) ended["folder"] = std::filesystem::path(folder->Path()).filename().string();
    // Cleared before Flush and Page: the flush then sends the table even if no new-data trace
    // came, and the page shows its controls without the run's lock.
    running_ = false;
    Flush();
    ended["samples"] = list;
    // Stored before the page is added, so the kept result does not carry a page that later edits
    // would outdate.
    lastRun_ = ended;
    ended["page"] = Page();
    events_.Publish(WebEvents::kRun, PageJson::Dump(ended));
    return ended;
}

void LiveModule::OnPoint() {
    if (!settings_.realTime && settings_.speed > 0) {
        // The simulation runs ahead of the clock on the wall; the run waits here until the
        // wall has caught up, serving the browser meanwhile.
        const double simulated =
            static_cast<double>(host_.Services().clock.Now() - startTick_) / 100;
        // The host clock counts hundredths of a second: at speed 10, 3000 ticks are 30 simulated
        // seconds, due 3 seconds after startReal_.
        const auto ahead = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(simulated / settings_.speed));
        // Time the run spent waiting for the user (a question) is not made up for afterwards.
        if (Clock::now() > startReal_ + ahead + std::chrono::milliseconds(500))
            startReal_ = Clock::now() - ahead;
        // After such a shift the due time is already reached and the loop is skipped. A lag of up
        // to 500 ms leaves the start alone, and the following points make it up.
        const auto due = startReal_ + ahead;
        // Pieces of at most 50 ms let the loop notice a quit. The added millisecond makes up for
        // rounding down: with 0.4 ms left the wait is 1 ms, not a string of empty waits.
        while (Clock::now() < due && !thread_.Quitting())
            thread_.DrainFor(
                std::min(std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()) +
                             std::chrono::milliseconds(1),
                         std::chrono::milliseconds(50)));
    }
    Breathe();
}

void LiveModule::Breathe() {
    thread_.Drain();
    // Looked at after the drain, because a drained request may itself have flushed through Live
    // and moved lastFlush_.
    if (Clock::now() - lastFlush_ >= kFlushEvery) Flush();
}

void LiveModule::OnTrace(const std::string& line) {
    // Depends on the wording of the trace line: if it no longer matched, the table would be held
    // back until the run ends.
    if (running_ && line.find("event NewDataAvail") != std::string::npos) {
        tableFresh_ = true;
        Flush();
    }
}

void LiveModule::Flush() {
    lastFlush_ = Clock::now();
    if (auto graph = View<QVGraphControl>(instance_, "QVGResult")) {
        // sent_ holds, per curve, its name and the number of points already published. Fewer
        // curves, another name or a shorter curve means the graph was redrawn, and adding to what
        // the page has would mix old and new points.
        bool reset = static_cast<int32_t>(sent_.size()) > graph->CurveCount();
        for (size_t i = 0; i < sent_.size() && !reset; ++i) {
            // Curves count from 1 in the control and from 0 in sent_ and in the published index.
            const auto& curve = graph->CurveAt(static_cast<int32_t>(i + 1));
            reset = curve.name != sent_[i].first || curve.size() < sent_[i].second;
        }
        // Only the points gained are read: a long series is not written out again each time.
        json curves = json::array();
        if (reset) sent_.clear();
        for (size_t i = 0; i < static_cast<size_t>(graph->CurveCount()); ++i) {
            const auto& curve = graph->CurveAt(static_cast<int32_t>(i + 1));
            if (i >= sent_.size()) sent_.emplace_back(curve.name, 0);
            // With 100 points sent and 120 in the curve, the points from position 100 on are read
            // and 120 is noted; a curve without gain is left out.
            if (curve.size() == sent_[i].second) continue;
            json gained = PageJson::CurvePoints(curve, sent_[i].second);
            gained["index"] = i;
            gained["name"] = curve.name;
            curves.push_back(std::move(gained));
            sent_[i].second = curve.size();
        }
        // A reset goes out even without curves, so the page learns that those it holds are gone.
        if (reset || !curves.empty())
            events_.Publish(WebEvents::kGraph,
                            PageJson::Dump({{"module", Name()},
                                            {"reset", reset},
                                            {"axes", PageJson::GraphAxes(*graph)},
                                            {"curves", curves}}));
    }
    // The result table holds the last run's columns until the module tells of this run's data.
    auto table = View<QVSpreadControl>(instance_, "QVSResult");
    if (table && (tableFresh_ || !running_))
        events_.Publish(
            WebEvents::kTable,
            PageJson::Dump({{"module", Name()}, {"table", PageJson::Table(*table, Separator())}}));
    events_.Publish(WebEvents::kProgress,
                    PageJson::Dump({{"module", Name()}, {"progress", ProgressSuffix()}}));
}

json LiveModule::ShowStored(const std::string& dataPath) {
    auto data = DataStore::Open(dataPath, instance_.module->methodModuleId);
    // The data is described by the method it was measured with, found as show-data finds it;
    // a file that keeps none is shown with no method, as show-data shows it.
    const RunFiles::RunMethod stored =
        RunFiles::MethodOf(dataPath, "", instance_.module->methodModuleId);
    // Showing reads only: the method being edited is kept and put back afterwards, and the
    // pictures the showing draws go into a scratch folder that is removed again.
    auto edited = std::make_shared<HostMethodImpl>();
    // False when the module refuses to give its settings, for then nothing could be put back. The
    // stored method is not loaded in that case, and the run is shown with the module's settings as
    // they are.
    const bool keep = instance_.acq->UpdateMethod(edited) == 0;
    if (keep && stored.method) {
        const int32_t code = instance_.acq->LoadMethod(stored.method);
        host_.Report(Name() + ": LoadMethod " + stored.From(dataPath) + " " +
                     DescribeCode(host_.Services(), code));
    } else if (keep) {
        instance_.acq->ClearMethod();
        host_.Report(Name() + ": ClearMethod");
    }
    // The method comes back without touching the results shown, and also when showing fails.
    const auto putBack = [&] {
        if (!keep) return;
        const int32_t code = instance_.acq->LoadMethod(edited);
        host_.Report(Name() + ": LoadMethod (the method being edited) " +
                     DescribeCode(host_.Services(), code));
    };
    // mkdtemp replaces the six X in place, so afterwards the string names the folder made.
    std::string scratch = (std::filesystem::temp_directory_path() / "zuno-shown-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        // The stored method may be loaded by now, so this way out has to restore the edited one as
        // well.
        putBack();
        Raise(ErrorNumbers::kPathFileAccessError, "cannot make a scratch folder for showing a run");
    }
    RunOutcome shown;
    try {
        shown = ShowStoredResults(host_, instance_, data, scratch, stored.method.get());
    } catch (...) {
        // The form with an error code does not throw: a failed removal must not skip putBack or
        // take the place of the error being passed on.
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
        putBack();
        throw;
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    // Done before Page() is built, so the answer shows the method being edited and not the stored
    // one.
    putBack();
    // The graph may now hold the stored run's curves, so what was sent before no longer counts.
    sent_.clear();
    return {{"code", shown.code},
            {"text", DescribeCode(host_.Services(), shown.code)},
            {"page", Page()}};
}

}  // namespace zuno::workbench
