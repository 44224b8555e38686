/*
 * Joins the setup page, the result table and graph, and the measurement classes into one control
 * for the host. Creation needs BuildResultViews before RegisterPageEntries, because the page is
 * handed the field lists made there. For a measurement the control passes itself as the context to
 * a Scan3DRun made for that call, and turns the returned code back into a raised error. Loaded
 * data stays in acqData_, which serves redrawing and the search for selected curves. Table and
 * graph are laid out by CurrentLayout, which depends on the page and on keepResults_.
 */
#include "scan3d/UCScan3D.h"

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVUtils.h"
#include "framework/module/ResultViewSetup.h"
#include "host/DXConst.h"
#include "host/ProgIds.h"
#include "platform/ErrorNumbers.h"
#include "scan3d/Scan3DBackground.h"
#include "scan3d/Scan3DForm.h"
#include "scan3d/Scan3DMethod.h"
#include "scan3d/Scan3DRun.h"

namespace zuno::scan3d {
namespace {

using RunSteps::Check;
using RunSteps::Require;

ModuleTraits Traits() {
    ModuleTraits t;
    t.controlName = "UCScan3D";
    t.graphSelectedId = 1;
    t.spreadSelectedId = 2;
    t.newDataAvailId = 3;
    t.usedInstType = "ZUNS";
    t.rightObject = "CProcess";
    t.rightAction = "Create";
    // RegisterPageEntries fetches its region and wavelength panels by these same names, so the
    // first setup panel is the region panel and the second the wavelength panel.
    t.firstSetupPanel = Scan3DNames::kSetupScan1;
    t.secondSetupPanel = Scan3DNames::kSetupScan2;
    t.titleSuffix = " Tavorex 3D";
    t.invalidBaseText = "Background correction was performed";
    t.newBaseText = "Do you want to re-measure the background";
    t.temperatureLayout = false;
    return t;
}

}  // namespace

UCScan3D::UCScan3D() : ModuleBase(Traits(), Scan3DForm()) {}

// Create runs on the finished object, since virtual calls from a base constructor would not reach
// this class's overrides. The constructor is protected, so std::make_shared could not call it.
std::shared_ptr<UCScan3D> UCScan3D::Make() {
    std::shared_ptr<UCScan3D> control(new UCScan3D());
    control->Create();
    return control;
}

void UCScan3D::BuildResultViews() {
    ordinateFields_ = ResultViewSetup::Scan3DOrdinateFields();
    scanParamFields_ = ResultViewSetup::ScanParamFields();
    instInfo_ = New<InstInfo>(ProgIds::kInstInfo);
    setupDesc_ = New<FieldList>(ProgIds::kFieldList);
    instrumentInfo_ = New<PropertyList>(ProgIds::kPropertyList);
    UVUtils::InstInfoFields(*instrumentInfo_);
    ResultViewSetup::SetUpScan3DViews(Table(), Graph());
}

void UCScan3D::RegisterPageEntries() {
    namespace n = Scan3DNames;
    Scan3DEntries entries;
    entries.wlHigh = Ctl<QVEntry>(n::kWLHigh);
    entries.wlLow = Ctl<QVEntry>(n::kWLLow);
    entries.wlStep = Ctl<QVEntry>(n::kWLStep);
    entries.wlSpeed = Ctl<QVEntry>(n::kWLSpeed);
    entries.slit = Ctl<QVEntry>(n::kSlit);
    entries.ordinate = Ctl<QVEntry>(n::kOrdinate);
    entries.showCorr = Ctl<QVEntry>(n::kShowCorr);
    entries.scanParam = Ctl<QVEntry>(n::kScanParam);
    entries.timeUnit = Ctl<QVEntry>(n::kTimeUnit);
    entries.regions = Ctl<QVSpread>(n::kRegions);
    // Both buttons carry the same control name and are told apart only by the index, 1 for adding
    // and 2 for deleting.
    entries.addRegion = Ctl<QVPicButton>(n::kModScan, 1);
    entries.deleteRegion = Ctl<QVPicButton>(n::kModScan, 2);
    entries.regionPanel = Ctl<zuno::Panel>(n::kSetupScan1);
    entries.wavelengthPanel = Ctl<zuno::Panel>(n::kSetupScan2);

    Scan3DPageHooks hooks;
    hooks.clearAcqData = [this] { ClearAcqData(); };
    // Loads the data already held once more, so that the views follow the page's present layout;
    // without data nothing happens.
    hooks.showDataAgain = [this] {
        if (acqData_) LoadAcqDataBody(acqData_);
    };
    hooks.recomputeSetupHeight = [this] { RecomputeSetupHeight(); };
    hooks.layout = [this] { Layout(); };
    page_ = std::make_unique<Scan3DPage>(std::move(entries), Graph(), Table(), Panel(),
                                         ordinateFields_, scanParamFields_, std::move(hooks));
    // Must follow the assignment of page_: a hook that needs CurrentLayout goes through Page(),
    // which raises while page_ is still null.
    page_->RegisterEntries();
}

Scan3DPage& UCScan3D::Page() const {
    if (page_) return *page_;
    Raise(ErrorNumbers::kObjectNotSet, "The setup page was not created");
}

FieldDescPtr UCScan3D::ShownOrdinateField() { return Page().ShownOrdinateField(); }

// ---- Page and method ------------------------------------------------------------------------

void UCScan3D::ApplyConfigLimits() {
    // The instrument decides how transmission and absorbance are shown; a failed lookup leaves
    // an empty format.
    auto format = [this](const char* id, const char* key) {
        // Lookup and assignment are trapped separately, so a failure for transmission stops
        // neither absorbance nor the page's limits below.
        std::string text;
        (void)TrapErrors([&] { text = instInfo_->ConfigValue(key); });
        (void)TrapErrors(
            [&] { ordinateFields_->Item(ordinateFields_->IndexOf(id))->SetFormat(text); });
    };
    format(DXConst::kDescT, DXConst::kFormatTrans);
    format(DXConst::kDescA, DXConst::kFormatAbs);
    Page().ApplyConfigLimits(setupDesc_);
}

void UCScan3D::ResetMethodPage() { Page().ResetDefaults(); }

// Merges two ways of failing into one code: an error raised during validation wins, otherwise the
// code the page returned is passed on.
int32_t UCScan3D::ValidateSetup() {
    int32_t result = 0;
    const int32_t trapped = TrapErrors([&] { result = Page().ValidateSetup(); });
    return trapped != 0 ? trapped : result;
}

int32_t UCScan3D::ReadSetup(HostMethod& method) {
    return TrapErrors([&] { ReadMethodPage(method); });
}

int32_t UCScan3D::WriteSetup(HostMethod& method) {
    return TrapErrors([&] { WriteMethodPage(method); });
}

// The page is read first because clearing the views takes its layout from the page. The display
// settings come last, so that the range reset cannot overwrite what they set on the graph.
void UCScan3D::ReadMethodPage(HostMethod& method) {
    Scan3DMethod::ReadMethodPage(method, Page(), Panel());
    ClearAcqDataBody();
    Scan3DMethod::ReadDisplaySettings(method, Graph());
}

void UCScan3D::ValidatePage() {
    std::string why;
    const int32_t code = Page().ValidateSetup(&why);
    // The host hears the code; the user also reads which entry and value were refused.
    if (code != 0 && !why.empty()) (void)TrapErrors([&] { ModMain::Env().ShowError(why); });
    // Raises only after the message was shown; the trap around the message keeps a failure to
    // display it from replacing the validation code.
    Check(code);
}

void UCScan3D::WriteMethodPage(HostMethod& method) {
    Scan3DMethod::WriteScan3DMethod(method, Page(), Panel(), Graph(), instrumentInfo_,
                                    moduleTitle_);
}

void UCScan3D::WriteMethodCopy(HostMethod& method) {
    // The copy shows whatever the page holds, also a setup that saving would refuse.
    (void)WriteSetup(method);
}

// ---- Measurement ----------------------------------------------------------------------------

CZUNOProxy& UCScan3D::Proxy() {
    if (proxy_) return *proxy_;
    Raise(ErrorNumbers::kObjectNotSet, "No instrument has been assigned");
}

// Each call makes its own Scan3DRun, so the run's stoppedScan_ flag never carries over into a
// later step. What must last between steps has to live in this control, the run's context.
void UCScan3D::InitMeasurementBody(const HostMethodPtr& method, const AcqDataPtr& data) {
    Check(Scan3DRun(*this).PrepareRun(Require(method, "Method"), data));
}

void UCScan3D::ExitMeasurementBody(const HostMethodPtr& /*method*/) {
    Check(Scan3DRun(*this).Exit());
}

void UCScan3D::MeasureSampleBody(const HostMethodPtr& method, ResType type, int32_t sampleNo,
                                 const SampleInfoPtr& sample) {
    Check(Scan3DRun(*this).ScanSeriesRun(Require(method, "Method"), type, sampleNo, sample));
}

void UCScan3D::MeasureCorrectionBody(const HostMethodPtr& method, const AcqDataPtr& data) {
    // The run is a named local because the background works through a reference to it, and it has
    // to live until MeasureBackground returns.
    Scan3DRun run(*this);
    Check(Scan3DBackground(*this, run).MeasureBackground(Require(method, "Method"), data));
}

// ---- Results --------------------------------------------------------------------------------

Scan3DResults::Layout UCScan3D::CurrentLayout() const { return Page().ResultLayout(keepResults_); }

// Resets the views only and leaves acqData_ as it is. One layout is taken for both calls, so table
// and graph agree.
void UCScan3D::ClearAcqDataBody() {
    const Scan3DResults::Layout layout = CurrentLayout();
    Scan3DResults::ResetResultTable(Table(), layout);
    Scan3DResults::ResetGraphRange(Graph(), layout);
}

// With 4 samples and 2 standards, type 3 gives n = 4 and sample 4 is shown; with no samples,
// standard 2 is. Null data counts as 0 results for both types and ends in ClearAcqData.
void UCScan3D::LoadAcqDataBody(const AcqDataPtr& data) {
    acqData_ = data;
    // Only the last result of a type is shown; samples (type 3) before standards (type 1).
    for (ResType type : {3, 1}) {
        const int32_t n = data ? data->ResultCount(type) : 0;
        if (n >= 1) {
            // Showing the data lays out the table's rows and columns anew, so the page's empty
            // layout would only be built to be dropped.
            const Scan3DResults::Layout layout = CurrentLayout();
            Scan3DResults::ResetGraphRange(Graph(), layout);
            Scan3DResults::ShowResults(Graph(), Table(), data, type, n, layout);
            return;
        }
    }
    ClearAcqData();
}

// Draws from the data passed in without storing it, so acqData_, and with it
// GetSelectedCurvesBody, still refers to the data loaded before.
int32_t UCScan3D::ShowResults(const AcqDataPtr& data, ResType type, int32_t index) {
    return TrapErrors(
        [&] { Scan3DResults::ShowResults(Graph(), Table(), data, type, index, CurrentLayout()); });
}

// Offers each stored result, standards first and then samples, to FindCurve, which gets the same
// two collecting objects every time. Without loaded data it returns before the arguments are
// checked, so null ones raise an error only when there is data to search.
void UCScan3D::GetSelectedCurvesBody(const CurveInfoPtr& info, const CurveInfoPtr& curve) {
    if (!acqData_) return;
    CurveInfo& infos = Require(info, "pInfo");
    CurveInfo& curves = Require(curve, "pCurve");
    const FieldDescPtr xDesc = Page().ScanParamField();
    for (ResType type : {1, 3}) {
        const int32_t n = acqData_->ResultCount(type);
        for (int32_t i = 1; i <= n; ++i) {
            Scan3DResults::FindCurve(Graph(), *acqData_, acqData_->ResultName(type, i), type, i,
                                     infos, curves, xDesc);
        }
    }
}

}  // namespace zuno::scan3d
