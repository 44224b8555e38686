#include "tempscan/UCTempScan.h"

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVUtils.h"
#include "framework/module/FormNames.h"
#include "framework/module/ResultViewSetup.h"
#include "host/ProgIds.h"
#include "platform/ErrorNumbers.h"
#include "tempscan/TempScanAutozero.h"
#include "tempscan/TempScanForm.h"
#include "tempscan/TempScanMethod.h"
#include "tempscan/TempScanRun.h"

namespace zuno::tempscan {
namespace {

using RunSteps::Check;
using RunSteps::Require;

ModuleTraits Traits() {
    ModuleTraits t;
    t.controlName = "UCTempScan";
    t.graphSelectedId = 2;
    t.spreadSelectedId = 1;
    t.newDataAvailId = 3;
    t.usedInstType = "ZUNO";
    t.rightObject = "Method";
    t.rightAction = "Modify";
    t.firstSetupPanel = "PnlScan";
    t.secondSetupPanel = "PnlSetup";
    t.titleSuffix = " ZizeVadi";
    t.invalidBaseText = "Baseline was measured";
    t.newBaseText = "Do you want to re-measure the baseline";
    t.temperatureLayout = true;
    return t;
}

}  // namespace

UCTempScan::UCTempScan() : ModuleBase(Traits(), TempScanForm()) {}

// Creation is a separate step because a virtual hook called from the base's constructor would not
// reach this class's overrides. The shared pointer already owns the control when Create runs, so
// an error raised there destroys it again. The constructor is protected, which rules out
// make_shared.
std::shared_ptr<UCTempScan> UCTempScan::Make() {
    std::shared_ptr<UCTempScan> control(new UCTempScan());
    control->Create();
    return control;
}

void UCTempScan::BuildResultViews() {
    ordinateFields_ = ResultViewSetup::TempScanOrdinateFields();
    instInfo_ = New<InstInfo>(ProgIds::kInstInfo);
    setupDesc_ = New<FieldList>(ProgIds::kFieldList);
    instrumentInfo_ = New<PropertyList>(ProgIds::kPropertyList);
    ResultViewSetup::TempScanInstrumentFields(*instrumentInfo_);
    ResultViewSetup::SetUpTempScanViews(Table(), Graph());
}

void UCTempScan::RegisterPageEntries() {
    TempScanEntries entries;
    entries.intTime = Ctl<QVEntry>("QVEIntTime");
    entries.slit = Ctl<QVEntry>("QVESlit");
    entries.wl = Ctl<QVEntry>("QVEWL");
    entries.ordinate = Ctl<QVEntry>("QVEOrdinate");
    entries.tempStart = Ctl<QVEntry>("QVETempStart");
    entries.tempEnd = Ctl<QVEntry>("QVETempEnd");
    entries.park = Ctl<QVEntry>("QVEPark");
    entries.tempStep = Ctl<QVEntry>("QVETempStep");
    entries.equilTime = Ctl<QVEntry>("QVEEquilTime");
    entries.tempUp = Ctl<QVEntry>("QVETempUp");
    entries.tempDown = Ctl<QVEntry>("QVETempDown");
    // The results come first because the page is given a reference to them. The header declares
    // the two members in the same order, so the page is destroyed before the results it refers to.
    results_ = std::make_unique<TempScanResults>(Table(), Graph());
    page_ = std::make_unique<TempScanPage>(std::move(entries), Graph(), Panel(), ordinateFields_,
                                           *results_);
    page_->RegisterEntries();
}

void UCTempScan::WriteMethodCopy(HostMethod& method) {
    // Not validated, and a programme that cannot be derived only leaves the grid out: the
    // parameters are written before it.
    (void)TempScanMethod::WriteTempMethod(method, Panel(), Page().Programme(), instrumentInfo_,
                                          moduleTitle_);
}

TempScanPage& UCTempScan::Page() const {
    if (!page_) Raise(ErrorNumbers::kObjectNotSet, "The setup page was not created");
    return *page_;
}

FieldDescPtr UCTempScan::ShownOrdinateField() { return Page().ShownOrdinateField(); }

// An unassigned instrument becomes an ordinary error here. InitMeasurement and MeasureSample trap
// it and return its number, while ExitMeasurement traps it and still returns 0.
CZUNOProxy& UCTempScan::Proxy() {
    if (!proxy_) Raise(ErrorNumbers::kObjectNotSet, "No instrument has been assigned");
    return *proxy_;
}

// ---- Page and method ------------------------------------------------------------------------

void UCTempScan::ApplyConfigLimits() { Page().ApplyConfigLimits(Require(setupDesc_, "SetupDesc")); }

void UCTempScan::ResetMethodPage() { Page().ResetDefaults(); }

void UCTempScan::ReadMethodPage(HostMethod& method) {
    // The panel's ordinate notification lays out the table while the entries still hold the
    // page's earlier programme: table and axes follow the loaded one once it is in.
    const int32_t number = TrapErrors([&] { TempScanMethod::ReadMethodPage(method, Panel()); });
    // The error is held back until here so that a method read only in part still leaves the table
    // and axes matching what the entries now hold.
    ClearAcqData();
    Check(number);
}

void UCTempScan::ValidatePage() {
    Check(MethodEntries::ValidateEntries());
    // A programme without points (or with absurdly many) is refused here, before anything of
    // the method is written; the user is told its values and the rule they break.
    const TempProgramme programme = Page().Programme();
    std::string why;
    if (programme.Step() == 0) {
        why = "Step must not be 0";
    } else {
        try {
            (void)programme.Count();
        } catch (const RuntimeError& e) {
            why = e.Text();
        }
    }
    if (!why.empty()) {
        NumUtil& num = ModMain::Num();
        const std::string text = "Start " + num.NumToText(programme.Start(), "", true) + ", End " +
                                 num.NumToText(programme.End(), "", true) + ", Step " +
                                 num.NumToText(programme.Step(), "", true) + " (" +
                                 (programme.Up() ? "increasing" : "decreasing") + "): " + why;
        RunSteps::Quietly([&] { ModMain::Env().ShowError(text); });
        Check(ModMain::Messages().MessageCode(MethodEntries::InvalidEntry()));
    }
    Page().CheckSendable(Require(setupDesc_, "SetupDesc"));
}

// Unlike WriteMethodCopy, this passes the writer's error on: MeasureSample refuses a method whose
// first dimension has no rows.
void UCTempScan::WriteMethodPage(HostMethod& method) {
    Check(TempScanMethod::WriteTempMethod(method, Panel(), Page().Programme(), instrumentInfo_,
                                          moduleTitle_));
}

// ---- Measurement ----------------------------------------------------------------------------

void UCTempScan::InitMeasurementBody(const HostMethodPtr& method, const AcqDataPtr& data) {
    // The data outlives this run object through SetCurrentAcqData, which makes it both the run's
    // and the shown data. Null data leaves both as they were.
    TempScanRun run(*this);
    Check(run.InitMeasurement(Require(method, "Method"), data));
}

void UCTempScan::ExitMeasurementBody(const HostMethodPtr& method) {
    // A failed park set point or unlock is not reported: ExitMeasurement keeps both to itself.
    TempScanRun run(*this);
    (void)run.ExitMeasurement(Require(method, "Method"));
}

void UCTempScan::MeasureSampleBody(const HostMethodPtr& method, ResType type, int32_t sampleNo,
                                   const SampleInfoPtr& sample) {
    TempScanRun run(*this);
    // A host stop or a user abort also comes back as a number, so it leaves here the same way as
    // an instrument error.
    Check(run.MeasureSample(Require(method, "Method"), type, sampleNo, sample));
}

void UCTempScan::MeasureCorrectionBody(const HostMethodPtr& method, const AcqDataPtr& data) {
    TempScanAutozero autozero(*this);
    Check(autozero.RunAutozero(Require(method, "Method"), data));
}

// ---- Results --------------------------------------------------------------------------------

void UCTempScan::ClearAcqDataBody() {
    // Page() raises if creation stopped early, which also guards the use of results_ below. One
    // programme serves both calls, so the temperature column and the axes cannot disagree.
    const TempProgramme programme = Page().Programme();
    results_->FillTempColumn(programme);
    results_->ResetGraphAxes(programme.Start(), programme.End());
}

void UCTempScan::LoadAcqDataBody(const AcqDataPtr& data) {
    // Only the views take the data: a run under way goes on storing into its own.
    acqData_ = data;
    AcqData& shown = Require(data, "AcqData");
    (void)Page();  // results_ exists with the page
    // The run's own data keeps the run's ordinate, so a reload during a run never splits a
    // sample over two columns. Data without curves shows even before any ordinate was chosen.
    FieldDescPtr ordinate = data == RunAcqData() ? runOrdinate_ : nullptr;
    if (!ordinate) (void)TrapErrors([&] { ordinate = ShownOrdinateField(); });
    Check(results_->LoadTempResults(shown, keepResults_, ordinate, [this] { ClearAcqData(); }));
}

void UCTempScan::GetSelectedCurvesBody(const CurveInfoPtr& info, const CurveInfoPtr& curve) {
    // With no data shown this is no error: both infos stay untouched and are not even checked for
    // null.
    if (!acqData_) return;
    (void)Page();  // results_ exists with the page
    results_->GetSelectedCurves(*acqData_, keepResults_, Require(info, "CurveInfo"),
                                Require(curve, "CurveInfo"));
}

}  // namespace zuno::tempscan
