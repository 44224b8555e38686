// The control hands its run to the temperature programme and the autozero: one short sample on
// the simulated instrument through the public operations.

#include <cstdint>
#include <string>

#include "host/DataVector.h"
#include "tests/tempscan/page/PageFixture.h"
#include "workbench/objects/AcqDataImpl.h"

namespace zuno::tempscan::testing {
namespace {

class TempScanControlRun : public PageFixture {
  protected:
    SampleInfoPtr Sample(const std::string& name) {
        auto info = New<PropertyList>(ProgIds::kPropertyList);
        auto desc = New<FieldDesc>(ProgIds::kFieldDesc);
        desc->SetID(host_->Services().app->SampleNameKey());
        desc->SetType(ValueType::Text);
        info->AddField(desc, Variant(name));
        return info;
    }
};

TEST_F(TempScanControlRun, SampleIsMeasuredAtEveryProgrammePoint) {
    Edit("QVETempEnd", 27.0);
    Edit("QVEEquilTime", 0.0);
    Edit("QVEOrdinate", "A");
    auto method = NewMethod();
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    auto data = std::make_shared<workbench::AcqDataImpl>();
    data->SetDataName("Run7");
    data->InitFromMethod(*method);
    data->AddResult(3, 1, "Buffer");
    int32_t newData = 0;
    auto counter = std::make_shared<EventCounter>(3, newData);
    module_->Events().Advise(counter);

    ASSERT_EQ(module_->InitMeasurement(method, data), 0);
    ASSERT_EQ(module_->MeasureSample(method, 3, 1, Sample("Buffer")), 0);
    EXPECT_EQ(module_->ExitMeasurement(method), 0);

    EXPECT_TRUE(data->Measured(3, 1));
    EXPECT_GE(newData, 1);
    ASSERT_EQ(Table().ColCount(), 2);
    EXPECT_EQ(Table().ColDesc(2)->ID(), "AS1");
    for (int32_t r = 1; r <= 3; ++r) {
        EXPECT_NE(data->Results().front().At(r, 1), Missing()) << r;
        EXPECT_EQ(Table().Cell(2, r).AsDouble(), data->Results().front().At(r, 1)) << r;
    }
}

TEST_F(TempScanControlRun, FailuresOfTheRunComeBackAsCodes) {
    auto method = NewMethod();
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    auto noInstrument = UCTempScan::Make();  // never given an instrument
    EXPECT_EQ(noInstrument->InitMeasurement(method, nullptr), 91);
    EXPECT_EQ(noInstrument->MeasureSample(method, 1, 1, Sample("Buffer")), 91);
    EXPECT_EQ(noInstrument->ExitMeasurement(method), 0);
    EXPECT_EQ(module_->MeasureSample(nullptr, 1, 1, Sample("Buffer")), 91);
    noInstrument->ReleaseExtender();
}

}  // namespace
}  // namespace zuno::tempscan::testing
