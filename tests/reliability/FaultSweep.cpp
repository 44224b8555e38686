/*
 * Takes an acquisition module through a whole measurement on a simulated host and records what
 * happened. The constructor builds the host, hooks an observer into the instrument and only then
 * makes the module, so its earliest server calls are recorded too. Drive points current_ at the
 * Outcome it fills and passes each module operation through Step, which turns errors into codes
 * and sets step_. The observer stamps that name and the number of points stored so far on every
 * server call, which ties a call to the operation that made it. Drive can be called again on the
 * same object; calls_ then keeps growing, while each Outcome starts empty.
 */
#include "tests/reliability/FaultSweep.h"

#include "framework/base/ModMain.h"
#include "platform/Error.h"
#include "platform/Random.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/objects/PropertyListImpl.h"
#include "workbench/refhost/KnownModules.h"

namespace zuno::reliability {

const char* FaultKindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::ErrorAnswer:
            return "error answer";
        case FaultKind::Garbage:
            return "garbage answer";
        case FaultKind::FailedCall:
            return "failed call";
        case FaultKind::StayBusy:
            return "stays busy";
    }
    return "?";
}

// Gives 0 for a step that never ran as well as for one that succeeded; ask Ran to tell them apart.
// Names must match in full, such as "MeasureSample 2".
int32_t ModuleRun::Outcome::CodeOf(const std::string& step) const {
    for (const StepCode& s : codes)
        if (s.step == step) return s.code;
    return 0;
}

bool ModuleRun::Outcome::Ran(const std::string& step) const {
    for (const StepCode& s : codes)
        if (s.step == step) return true;
    return false;
}

ModuleRun::ModuleRun(const ModuleCase& module) : module_(module) {
    ModMain::ReleaseServices();
    // The simulation's sample factors are random: the same seed makes every run repeat.
    Random::Randomize(20240611);
    host_ = std::make_unique<workbench::WorkbenchHost>([](const std::string&) {}, module_.host);
    Instrument().SetSettings(module_.simulator);
    Instrument().SetCallObserver(
        [this](int64_t number, const std::string& operation, const std::string& command) {
            ServerCall call;
            call.tick = host_->Services().clock.Now();
            call.step = step_;
            call.operation = operation;
            call.command = command;
            if (operation == "StartCommand") started_ = command;
            // A poll is recorded under the command last started, so a fault that hits it can be
            // judged by the command it was waiting for.
            if (operation == "PollCommand") call.command = started_;
            call.storesBefore = current_ ? current_->stores.size() : 0;
            calls_.push_back(call);
            // Comes after push_back, so a call is on record even when onCall throws to end it.
            if (onCall) onCall(calls_.back(), number);
        });
    acq_ = module_.make();
    instance_ = host_->Adopt(*workbench::FindKnownModule(module_.name), acq_);
}

// The hooks go first: teardown may still call the server, and an exception from onCall would then
// end the program, as a destructor must not throw. After a Drive cut short by an exception,
// current_ also points to an Outcome that is gone, which the observer would read.
ModuleRun::~ModuleRun() {
    onCall = nullptr;
    Instrument().SetCallObserver(nullptr);
    // The host terminates and releases the module it took on.
    acq_.reset();
    instance_ = {};
    host_.reset();
    ModMain::ReleaseServices();
}

// Only RuntimeError is caught. Any other exception leaves Step and Drive at once, without a code
// for the step and without ExitMeasurement.
int32_t ModuleRun::Step(const std::string& name, const std::function<int32_t()>& body) {
    step_ = name;
    int32_t code = 0;
    try {
        code = body();
    } catch (const RuntimeError& e) {
        // Only CorrectionRequired may let an error through; the host takes it as a failure.
        current_->escaped.push_back(name + ": " + std::to_string(e.Number()) + " " + e.Text());
        // An error numbered 0 would pass for success, so it gets a code of its own.
        code = e.Number() != 0 ? e.Number() : ErrorNumbers::kInvalidProcedureCall;
    }
    current_->codes.push_back(
        {name, code, code != 0 ? host_->Services().messages->MessageText(code) : ""});
    step_.clear();
    return code;
}

void EditPage(const UserControl& control, const std::string& module,
              const std::vector<std::pair<std::string, Variant>>& edits,
              const std::vector<std::vector<double>>& regions) {
    auto find = [&](const std::string& name, int32_t index) {
        auto found = control.FindControl(name, index);
        if (!found) Raise(ErrorNumbers::kObjectNotSet, module + " has no control " + name);
        return found;
    };
    for (const auto& [name, value] : edits) {
        auto entry = Query<workbench::QVEntryControl>(find(name, -1));
        if (!entry || !entry->UserEdit(value))
            Raise(ErrorNumbers::kInvalidProcedureCall, name + " cannot be edited on the page");
    }
    if (regions.empty()) return;
    auto grid = Query<workbench::QVSpreadControl>(find("QVSScan", -1));
    auto add = Query<workbench::QVPicButtonControl>(find("QVPModScan", 1));
    // Only adds rows: a grid that already has more than the regions need keeps the extra ones.
    while (grid->RowCount() < static_cast<int32_t>(regions.size())) {
        if (!add->UserClick())
            Raise(ErrorNumbers::kInvalidProcedureCall, "\"Add Region\" cannot be clicked");
    }
    // The grid counts columns and rows from 1, so regions[0][2] goes to column 3 of row 1.
    for (size_t r = 0; r < regions.size(); ++r) {
        for (size_t c = 0; c < regions[r].size(); ++c) {
            if (!grid->UserEditCell(static_cast<int32_t>(c + 1), static_cast<int32_t>(r + 1),
                                    regions[r][c]))
                Raise(ErrorNumbers::kInvalidProcedureCall, "The region grid cannot be edited");
        }
    }
}

ModuleRun::Outcome ModuleRun::Drive(bool setUp) {
    Outcome out;
    current_ = &out;
    AcqModule& m = *acq_;
    workbench::HostReactions& run = *instance_.host;
    run.ClearOwnCalls();
    workbench::HostServices& services = host_->Services();
    if (setUp) {
        Step("SetupModule",
             [&] { return m.SetupModule(host_->UserConfig(), host_->UserRights()); });
        Step("SetInstrument", [&] { return m.SetInstrument(1, host_->InstrumentInfo()); });
    }
    Step("UpdateConfigDisplay", [&] { return m.UpdateConfigDisplay(); });
    Step("ClearMethod", [&] {
        m.ClearMethod();
        return 0;
    });
    Step("page", [&] {
        return TrapErrors([&] {
            EditPage(*Query<UserControl>(acq_), module_.name, module_.edits, module_.regions);
        });
    });

    auto method = std::make_shared<workbench::HostMethodImpl>();
    method->SetName(module_.name + " method");
    const bool written = Step("UpdateMethod", [&] { return m.UpdateMethod(method); }) == 0;

    out.data = std::make_shared<workbench::AcqDataImpl>();
    out.data->SetDataName("Run1");
    if (written) out.data->InitFromMethod(*method);
    for (int32_t s = 1; s <= module_.samples; ++s)
        out.data->AddResult(3, s, "Sample " + std::to_string(s));
    // Set after the results are added, so that only what is stored during the run gets into the
    // log.
    out.data->SetStoreObserver(
        [&out](ResType type, int32_t sample, int32_t point, int32_t scan, double value) {
            out.stores.push_back({type, sample, point, scan, value});
        });

    if (written &&
        Step("InitMeasurement", [&] { return run.InitMeasurement(method, out.data); }) == 0) {
        for (int32_t s = 1; s <= module_.samples; ++s) {
            const std::string n = std::to_string(s);
            int32_t required = 0;
            // The answer travels in required, as the step's own code is non-zero only when an
            // error was let through.
            if (Step("CorrectionRequired " + n, [&] {
                    required = m.CorrectionRequired(method, out.data) ? 1 : 0;
                    return 0;
                }) != 0)
                break;
            if (required) {
                const int32_t code = Step("MeasureCorrection",
                                          [&] { return m.MeasureCorrection(method, out.data); });
                // Noted before the code is checked, so a failed correction also leaves its
                // "BaseCorr" state in the outcome.
                out.correctionMeasured = true;
                out.baseCorrAfterCorrection = Instrument().PropertyText("BaseCorr");
                if (code != 0) break;
            }
            auto info = std::make_shared<workbench::PropertyListImpl>();
            info->Set(services.app->SampleNameKey(), "Sample " + n, ValueType::Text);
            info->Set(services.app->ConcentrationKey(), 50.0, ValueType::Number);
            if (Step("MeasureSample " + n, [&] { return run.MeasureSample(method, 3, s, info); }) !=
                0)
                break;
        }
    }
    // The log covers the whole life of the instrument. Starting from its present size makes
    // parkSent count only commands sent from ExitMeasurement on, not the same set point sent while
    // measuring.
    const size_t logBefore = Instrument().CommandLog().size();
    Step("ExitMeasurement", [&] { return run.ExitMeasurement(method); });
    for (const auto& own : run.OwnCalls()) {
        if (own.call.rfind("LoadAcqData", 0) == 0) ++out.reloads;
        if (own.code != 0)
            out.ownFailed.push_back(own.call + (own.raised ? " raised " : " returned ") +
                                    std::to_string(own.code));
    }
    const auto& log = Instrument().CommandLog();
    for (size_t i = logBefore; i < log.size(); ++i)
        if (log[i].command == module_.parkCommand) out.parkSent = true;
    out.lockOwnerAfterExit = Instrument().LockOwner();
    out.endTick = services.clock.Now();
    // The observer refers to the local out, while the data lives on in the returned Outcome, so it
    // has to be removed before returning.
    out.data->SetStoreObserver(nullptr);
    current_ = nullptr;
    return out;
}

}  // namespace zuno::reliability
