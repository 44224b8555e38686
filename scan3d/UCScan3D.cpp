#include "scan3d/UCScan3D.h"

#include "framework/base/ModMain.h"
#include "framework/base/UVUtils.h"
#include "framework/module/ResultViewSetup.h"
#include "host/ProgIds.h"
#include "scan3d/Scan3DForm.h"

namespace zuno::scan3d {
namespace {

ModuleTraits Traits() {
    ModuleTraits t;
    t.controlName = "UCScan3D";
    t.graphSelectedId = 1;
    t.spreadSelectedId = 2;
    t.newDataAvailId = 3;
    t.usedInstType = "ZUNS";
    t.rightObject = "CProcess";
    t.rightAction = "Create";
    t.firstSetupPanel = "PnlSetupScan1";
    t.secondSetupPanel = "PnlSetupScan2";
    t.titleSuffix = " Tavorex 3D";
    t.invalidBaseText = "Background correction was performed";
    t.newBaseText = "Do you want to re-measure the background";
    t.temperatureLayout = false;
    return t;
}

}  // namespace

UCScan3D::UCScan3D() : ModuleBase(Traits(), Scan3DForm()) {}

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

void UCScan3D::ApplyConfigLimits() {
    // The instrument decides how transmission and absorbance are shown; a failed lookup leaves
    // an empty format.
    auto format = [this](const char* id, const char* key) {
        std::string text;
        (void)TrapErrors([&] { text = instInfo_->ConfigValue(key); });
        (void)TrapErrors([&] { ordinateFields_->Item(ordinateFields_->IndexOf(id))->SetFormat(text); });
    };
    format("T", "FormatTrans");
    format("A", "FormatAbs");
}

}  // namespace zuno::scan3d
