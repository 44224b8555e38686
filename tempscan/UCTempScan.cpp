#include "tempscan/UCTempScan.h"

#include "framework/module/ResultViewSetup.h"
#include "host/ProgIds.h"
#include "tempscan/TempScanForm.h"

namespace zuno::tempscan {
namespace {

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

}  // namespace zuno::tempscan
