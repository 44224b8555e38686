// The control hands its run to the temperature programme and the autozero: one short sample on
// the simulated instrument through the public operations.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/DataVector.h"
#include "tests/tempscan/page/PageFixture.h"
#include "workbench/objects/AcqDataImpl.h"

namespace zuno::tempscan::testing {
namespace {

// A host that shows the data anew whenever the module says there is new data, as the module's
// own views would otherwise lag behind.
class ReloadingHost : public Implements<EventSink> {
  public:
    ReloadingHost(UCTempScan& module, AcqDataPtr shown)
        : module_(module), shown_(std::move(shown)) {}
    void Invoke(int32_t dispatchId, const std::vector<Variant>&) override {
        if (dispatchId != 3) return;
        ++reloads;
        codes.push_back(module_.LoadAcqData(shown_));
    }
    int32_t reloads = 0;
    std::vector<int32_t> codes;

  private:
    UCTempScan& module_;  // outlives the advice: the fixture releases the control last
    AcqDataPtr shown_;
};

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
    // The page's method from 25 °C up to end, saved into a new method object.
    std::shared_ptr<workbench::HostMethodImpl> SavedMethod(double end, double equilibration) {
        Edit("QVETempEnd", end);
        Edit("QVEEquilTime", equilibration);
        auto method = NewMethod();
        EXPECT_EQ(module_->UpdateMethod(method), 0);
        return method;
    }
    // Data of the method whose samples the host has declared, type 3, numbered from 1.
    std::shared_ptr<workbench::AcqDataImpl> Declare(const HostMethod& method,
                                                    const std::vector<std::string>& samples,
                                                    const std::string& name = "Run7") {
        auto data = std::make_shared<workbench::AcqDataImpl>();
        data->SetDataName(name);
        data->InitFromMethod(method);
        for (size_t k = 0; k < samples.size(); ++k)
            data->AddResult(3, static_cast<int32_t>(k + 1), samples[k]);
        return data;
    }
    const workbench::AcqDataImpl::Result* Stored(const workbench::AcqDataImpl& data,
                                                 int32_t sampleNo) {
        for (const auto& r : data.Results())
            if (r.type == 3 && r.sampleNo == sampleNo) return &r;
        return nullptr;
    }
    // The table column of the sample, found by its caption; 0 when there is none.
    int32_t ColumnOf(const std::string& sample) {
        for (int32_t c = 2; c <= Table().ColCount(); ++c)
            if (Table().ColDesc(c)->Name().find("(" + sample + ")") != std::string::npos) return c;
        return 0;
    }
};

TEST_F(TempScanControlRun, SampleIsMeasuredAtEveryProgrammePoint) {
    Edit("QVEOrdinate", "A");
    auto method = SavedMethod(27.0, 0.0);
    auto data = Declare(*method, {"Buffer"});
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

// The host reloads the views from its NewDataAvail handler, several times within each long
// sample: the second sample once lost its column after the first reload and ended with 9.
TEST_F(TempScanControlRun, AHostThatReloadsOnNewDataSeesEverySampleCompleteInItsColumn) {
    auto method = SavedMethod(29.0, 120.0);
    auto data = Declare(*method, {"Buffer", "DNA"});
    auto host = std::make_shared<ReloadingHost>(*module_, data);
    module_->Events().Advise(host);

    ASSERT_EQ(module_->InitMeasurement(method, data), 0);
    ASSERT_EQ(module_->MeasureSample(method, 3, 1, Sample("Buffer")), 0);
    const int32_t afterFirst = host->reloads;
    ASSERT_EQ(module_->MeasureSample(method, 3, 2, Sample("DNA")), 0);
    EXPECT_EQ(module_->ExitMeasurement(method), 0);

    EXPECT_GE(afterFirst, 3) << "intermediate reloads within the first sample";
    EXPECT_GE(host->reloads - afterFirst, 3) << "and within the second";
    for (int32_t code : host->codes) EXPECT_EQ(code, 0);
    ASSERT_EQ(Table().ColCount(), 3);
    for (int32_t sample : {1, 2}) {
        const auto* stored = Stored(*data, sample);
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->measured) << sample;
        for (int32_t r = 1; r <= 5; ++r) {
            EXPECT_NE(stored->At(r, 1), Missing()) << sample << " row " << r;
            EXPECT_EQ(Table().Cell(sample + 1, r).AsDouble(), stored->At(r, 1))
                << sample << " row " << r;
        }
    }
}

// The host shows other stored data between two samples of a run: the run keeps its own data.
TEST_F(TempScanControlRun, OtherDataLoadedBetweenSamplesTakesNoneOfTheRunsPoints) {
    auto method = SavedMethod(27.0, 0.0);
    auto run = Declare(*method, {"Buffer", "DNA"});
    auto other = Declare(*method, {"Old"}, "Run6");

    ASSERT_EQ(module_->InitMeasurement(method, run), 0);
    ASSERT_EQ(module_->MeasureSample(method, 3, 1, Sample("Buffer")), 0);
    ASSERT_EQ(module_->LoadAcqData(other), 0);
    const std::vector<double> shown = Column(2);
    ASSERT_EQ(module_->MeasureSample(method, 3, 2, Sample("DNA")), 0);
    EXPECT_EQ(module_->ExitMeasurement(method), 0);

    for (int32_t sample : {1, 2}) {
        const auto* stored = Stored(*run, sample);
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->measured) << sample;
        for (int32_t r = 1; r <= 3; ++r) EXPECT_NE(stored->At(r, 1), Missing()) << sample;
    }
    EXPECT_FALSE(Stored(*other, 1)->measured);
    EXPECT_EQ(other->Results().size(), 1u);
    // The table still shows the other data, without the run's points in it.
    EXPECT_EQ(Column(2), shown);
    EXPECT_EQ(ColumnOf("DNA"), 0);
}

// A page that showed 25 .. 50 when a method of 44, 42, 40 was loaded kept its rows: the readings
// at 44, 42 and 40 were shown in the rows of 25, 26 and 27.
TEST_F(TempScanControlRun, ALoadedMethodsReadingsAreShownAtTheirTemperatures) {
    Edit("QVETempStart", 40.0);
    Edit("QVETempEnd", 44.0);
    Edit("QVETempStep", 2.0);
    Edit("QVETempDown", true);
    Edit("QVEEquilTime", 0.0);
    auto method = NewMethod();
    ASSERT_EQ(module_->UpdateMethod(method), 0);
    module_->ClearMethod();
    ASSERT_EQ(Column(1), Range(25, 1, 26));

    ASSERT_EQ(module_->LoadMethod(method), 0);
    EXPECT_EQ(Column(1), (std::vector<double>{44, 42, 40}));
    EXPECT_EQ(Graph().AxisMin(1), 40);
    EXPECT_EQ(Graph().AxisMax(1), 44);

    auto data = Declare(*method, {"Buffer"});
    ASSERT_EQ(module_->InitMeasurement(method, data), 0);
    ASSERT_EQ(module_->MeasureSample(method, 3, 1, Sample("Buffer")), 0);
    ASSERT_EQ(Table().RowCount(), 3);
    const auto* stored = Stored(*data, 1);
    ASSERT_NE(stored, nullptr);
    for (int32_t r = 1; r <= 3; ++r) {
        EXPECT_EQ(Table().Cell(1, r).AsDouble(), method->DimValue(1, 1, r));
        EXPECT_EQ(Table().Cell(2, r).AsDouble(), stored->At(r, 1)) << r;
    }
}

// The instrument measures the ordinate of the method it was set up with, whatever the page
// shows meanwhile.
TEST_F(TempScanControlRun, TheSamplesColumnIsOfTheMethodsOrdinateNotThePagesUnsavedOne) {
    Edit("QVEOrdinate", "A");
    auto method = SavedMethod(26.0, 0.0);
    Edit("QVEOrdinate", "%T");
    auto data = Declare(*method, {"Buffer"});

    ASSERT_EQ(module_->InitMeasurement(method, data), 0);
    ASSERT_EQ(module_->MeasureSample(method, 3, 1, Sample("Buffer")), 0);
    ASSERT_EQ(Table().ColCount(), 2);
    EXPECT_EQ(Table().ColDesc(2)->ID(), "AS1");
    EXPECT_EQ(Table().ColDesc(2)->Unit(), "#");
    EXPECT_EQ(Table().ColDesc(2)->Format(), "0.00000");
}

// A host that reloads on NewDataAvail rebuilt the columns under the page's ordinate while the run
// wrote under the method's: one sample split over "T(S1)" and "A(S1)", absorbance labelled %T.
TEST_F(TempScanControlRun, AReloadedRunKeepsTheColumnsOfTheOrdinateItMeasures) {
    Edit("QVEOrdinate", "A");
    auto method = SavedMethod(29.0, 120.0);
    Edit("QVEOrdinate", "%T");
    auto data = Declare(*method, {"Buffer", "DNA"});
    auto host = std::make_shared<ReloadingHost>(*module_, data);
    module_->Events().Advise(host);

    ASSERT_EQ(module_->InitMeasurement(method, data), 0);
    ASSERT_EQ(module_->MeasureSample(method, 3, 1, Sample("Buffer")), 0);
    ASSERT_EQ(module_->MeasureSample(method, 3, 2, Sample("DNA")), 0);
    EXPECT_EQ(module_->ExitMeasurement(method), 0);

    EXPECT_GE(host->reloads, 3);
    ASSERT_EQ(Table().ColCount(), 3);
    for (int32_t sample : {1, 2}) {
        const FieldDescPtr column = Table().ColDesc(sample + 1);
        EXPECT_EQ(column->ID(), "AS" + std::to_string(sample));
        EXPECT_EQ(column->Format(), "0.00000");
        const auto* stored = Stored(*data, sample);
        ASSERT_NE(stored, nullptr);
        for (int32_t r = 1; r <= 5; ++r)
            EXPECT_EQ(Table().Cell(sample + 1, r).AsDouble(), stored->At(r, 1)) << r;
    }
    // Other data is shown under the page's ordinate.
    auto other = Declare(*method, {"Old"}, "Run6");
    ASSERT_EQ(module_->LoadAcqData(other), 0);
    EXPECT_EQ(Table().ColDesc(2)->ID(), "TS1");
}

// A host that hands the data only through LoadAcqData and then starts the run without any.
TEST_F(TempScanControlRun, ARunStartedWithoutDataMeasuresIntoTheDataTheModuleHolds) {
    auto method = SavedMethod(27.0, 0.0);
    auto data = Declare(*method, {"Buffer"});
    ASSERT_EQ(module_->LoadAcqData(data), 0);

    ASSERT_EQ(module_->InitMeasurement(method, nullptr), 0);
    ASSERT_EQ(module_->MeasureSample(method, 3, 1, Sample("Buffer")), 0);
    EXPECT_EQ(module_->ExitMeasurement(method), 0);
    const auto* stored = Stored(*data, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->measured);
    for (int32_t r = 1; r <= 3; ++r) EXPECT_NE(stored->At(r, 1), Missing()) << r;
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
