// The run through the control's public operations, as a host drives it.

#include "host/MissingValues.h"
#include "tests/scan3d/page/PageFixture.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/simulator/FaultPlan.h"

namespace zuno::scan3d::testing {
namespace {

// How many values the first scan of every result holds.
int32_t StoredInFirstScan(const workbench::AcqDataImpl& data) {
    int32_t stored = 0;
    for (const auto& result : data.Results())
        for (int32_t p = 1; p <= result.points; ++p)
            stored += result.At(p, 1) != zuno::Missing::kNumber ? 1 : 0;
    return stored;
}

using workbench::AcqDataImpl;

class ControlRunTest : public PageTest {
  protected:
    // A method of the page as it stands, prepared for a run, and its data.
    std::shared_ptr<AcqDataImpl> Prepared(HostMethodPtr& method) {
        method = WrittenMethod();
        auto data = std::make_shared<AcqDataImpl>();
        data->SetDataName("D1");
        data->InitFromMethod(*method);
        EXPECT_EQ(m_->InitMeasurement(method, data), 0);
        return data;
    }
    SampleInfoPtr Sample(const std::string& name) {
        auto sample = New<PropertyList>(ProgIds::kPropertyList);
        sample->AddField(workbench::FieldDescImpl::Make("SampleName", ValueType::Text, "Name"),
                         Variant(name));
        return sample;
    }
    int NewDataEvents() {
        int n = 0;
        for (const auto& [id, arg] : Events()) n += id == 3 ? 1 : 0;
        return n;
    }
    int32_t StopCode() {
        return ModMain::Messages().MessageCode(host_->Services().env->DefaultStopReason());
    }
};

// A stop part-way through a scan keeps what the instrument measured until then: it is stored,
// reported, and shown again when the data is reloaded.
TEST_F(ControlRunTest, AStopDuringAScanStoresThePartMeasured) {
    SetRegions({{0, 10, 10}});
    HostMethodPtr method;
    auto data = Prepared(method);
    workbench::HostServices& services = host_->Services();
    services.clock.Schedule(services.clock.Now() + 600,
                            [&services] { services.env->RequestStop(); });
    Events().clear();

    EXPECT_EQ(m_->MeasureSample(method, 3, 1, Sample("S1")), StopCode());
    EXPECT_EQ(NewDataEvents(), 1);
    ASSERT_EQ(data->ResultCount(3), 1);
    const int32_t stored = StoredInFirstScan(*data);
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 11);

    ASSERT_EQ(m_->LoadAcqData(data), 0);
    ASSERT_EQ(Graph().CurveCount(), 2);  // both scans of the method, the second empty
    EXPECT_EQ(Graph().CurveName(1), data->ResultName(3, 1) + "(0)");
}

// The instrument complains about the stop instead of ending the data: what arrived is still
// kept and the sample ends with the stop's code, not the instrument's.
TEST_F(ControlRunTest, AStoppedScanEndedByAnInstrumentErrorKeepsWhatArrived) {
    SetRegions({{0, 10, 10}});
    HostMethodPtr method;
    auto data = Prepared(method);
    workbench::HostServices& services = host_->Services();
    services.clock.Schedule(services.clock.Now() + 600, [&] {
        services.env->RequestStop();
        host_->Instrument().Faults().Add(
            workbench::Fault::FailWith("Get Scan.Intensity", "E150:Lamp failure"));
    });
    Events().clear();

    EXPECT_EQ(m_->MeasureSample(method, 3, 1, Sample("S1")), StopCode());
    EXPECT_EQ(NewDataEvents(), 1);
    EXPECT_TRUE(data->Measured(3, 1));
    EXPECT_GE(host_->Instrument().CallCount("StopInstrument"), 1);
    const int32_t stored = StoredInFirstScan(*data);
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 11);
}

// The host shows other data between two samples: the second sample still goes into the run's
// data, and the views of the other data stay as the host made them.
TEST_F(ControlRunTest, OtherDataShownBetweenSamplesTakesNoneOfTheRunsScans) {
    SetRegions({{0, 10, 10}});
    HostMethodPtr method;
    auto data = Prepared(method);
    ASSERT_EQ(m_->MeasureSample(method, 3, 1, Sample("S1")), 0);
    auto other = std::make_shared<AcqDataImpl>();
    other->SetDataName("Old");
    other->InitFromMethod(*method);
    ASSERT_EQ(m_->LoadAcqData(other), 0);
    const int32_t curves = Graph().CurveCount();

    ASSERT_EQ(m_->MeasureSample(method, 3, 2, Sample("S2")), 0);
    EXPECT_TRUE(data->Measured(3, 2));
    EXPECT_EQ(data->ResultCount(3), 2);
    EXPECT_EQ(other->ResultCount(3), 0);
    EXPECT_EQ(Graph().CurveCount(), curves);
}

// A host that hands the data only through LoadAcqData and then starts the run without any.
TEST_F(ControlRunTest, ARunStartedWithoutDataMeasuresIntoTheDataTheModuleHolds) {
    SetRegions({{0, 10, 10}});
    HostMethodPtr method = WrittenMethod();
    auto data = std::make_shared<AcqDataImpl>();
    data->SetDataName("D1");
    data->InitFromMethod(*method);
    ASSERT_EQ(m_->LoadAcqData(data), 0);

    ASSERT_EQ(m_->InitMeasurement(method, nullptr), 0);
    EXPECT_EQ(m_->MeasureSample(method, 3, 1, Sample("S1")), 0);
    EXPECT_TRUE(data->Measured(3, 1));
}

// |current - target| <= tolerance never holds for a negative tolerance.
TEST_F(ControlRunTest, ANegativeTemperatureToleranceEndsATemperatureSeriesBeforeItsWait) {
    ASSERT_TRUE(E("QVEScanParam").UserEdit(Variant("Temp")));
    SetRegions({{30, 31, 1}});
    HostMethodPtr method;
    auto data = Prepared(method);
    host_->InstrumentInfo()->SetConfigValue("TempAcc", "-0.5");
    host_->Instrument().ClearCommandLog();

    EXPECT_EQ(m_->MeasureSample(method, 3, 1, Sample("S1")), 380);
    for (const auto& record : host_->Instrument().CommandLog())
        EXPECT_EQ(record.command.find("TempSet"), std::string::npos) << record.command;

    // A time series does not wait for temperatures, so the tolerance does not matter to it.
    ASSERT_TRUE(E("QVEScanParam").UserEdit(Variant("Time")));
    SetRegions({{0, 1, 1}});
    HostMethodPtr timed = WrittenMethod();
    EXPECT_EQ(m_->MeasureSample(timed, 3, 2, Sample("S2")), 0);
}

}  // namespace
}  // namespace zuno::scan3d::testing
