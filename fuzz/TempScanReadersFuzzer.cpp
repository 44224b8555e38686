// The temperature module's readers of instrument answers: "TempCurr" while the programme
// approaches and waits for each point, and "Intensity" at each point, answered with fuzz text
// by the simulated instrument. Input: the successive answers to "Get TempCurr", a line "--",
// then those to "Get Intensity".

#include <memory>
#include <string>
#include <vector>

#include "framework/base/ModMain.h"
#include "framework/base/UVConst.h"
#include "framework/module/ResultViewSetup.h"
#include "fuzz/FaultLines.h"
#include "fuzz/FuzzInput.h"
#include "host/ProgIds.h"
#include "tempscan/TempScanRun.h"
#include "tempscan/TempScanRunContext.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::fuzz {
namespace {

// What the control hands the steps: the module's own result views, a proxy to the simulator
// and the run's data.
class Context : public tempscan::TempScanRunContext {
  public:
    // The initialiser list creates empty views and lists, and the body then fills them. The host
    // must outlive this object, because the instrument information comes from it.
    explicit Context(workbench::WorkbenchHost& host)
        : instrument_(host.InstrumentInfo()),
          graph_(New<QVGraph>(ProgIds::kQVGraph)),
          table_(New<QVSpread>(ProgIds::kQVSpread)),
          info_(New<PropertyList>(ProgIds::kPropertyList)),
          setup_(New<FieldList>(ProgIds::kFieldList)) {
        ResultViewSetup::SetUpTempScanViews(*table_, *graph_);
        ResultViewSetup::TempScanInstrumentFields(*info_);
        // This one descriptor is both the ordinate shown and, through Method, the result the run
        // is defined to deliver, so the two cannot disagree.
        ordinate_ = ResultViewSetup::TempScanOrdinateFields()->Item(2);
        proxy_ = std::make_unique<tempscan::CZUNOProxy>();
        // Fills the list created above through the proxy, so the proxy has to exist first.
        proxy_->GetInstSetupDesc(*setup_);
    }

    tempscan::CZUNOProxy& Proxy() override { return *proxy_; }
    QVGraph& ResultGraph() override { return *graph_; }
    QVSpread& ResultTable() override { return *table_; }
    AcqDataPtr CurrentAcqData() override { return data_; }
    // As the control: without data the one held stays the run's.
    void SetCurrentAcqData(const AcqDataPtr& data) override {
        if (data) data_ = data;
    }
    PropertyListPtr InstrumentInfo() override { return info_; }
    FieldListPtr SetupDesc() override { return setup_; }
    InstInfoPtr Instrument() override { return instrument_; }
    bool KeepResults() override { return false; }
    FieldDescPtr ShownOrdinateField() override { return ordinate_; }
    void RaiseNewDataAvail() override {}

  private:
    InstInfoPtr instrument_;
    QVGraphPtr graph_;
    QVSpreadPtr table_;
    PropertyListPtr info_;
    FieldListPtr setup_;
    FieldDescPtr ordinate_;
    AcqDataPtr data_;
    // Declared last and therefore destroyed first, while the views, lists and instrument
    // information still exist.
    std::unique_ptr<tempscan::CZUNOProxy> proxy_;
};

// 26, 27 and 28 °C upwards at 260 nm with 10 s of equilibration.
std::shared_ptr<workbench::HostMethodImpl> Method(const FieldDescPtr& ordinate) {
    auto method = std::make_shared<workbench::HostMethodImpl>();
    method->SetParam(UVConst::kTempEquil, ValueType::Number, Variant(10.0));
    method->SetParam(UVConst::kTempUp, ValueType::Boolean, Variant(true));
    method->SetParam("TempDown", ValueType::Boolean, Variant(false));
    method->SetParam("Wl", ValueType::Number, Variant(260.0));
    method->SetDimCount(1);
    method->SetDimDescCount(1, 1);
    method->SetDimDesc(1, 1,
                       ModMain::Env().NewField("Temp", ValueType::Number, "Temp", "°C", 1, "0.0",
                                               "", "", -1, 0, 0));
    // The length equals the upper bound of the loop below; change both together.
    method->SetDimLength(1, 3);
    // Points count from 1, so i = 1 gives 25.0 + 1 = 26 and i = 3 gives 28.
    for (int32_t i = 1; i <= 3; ++i) method->SetDimValue(1, 1, i, 25.0 + i);
    method->ResultDefs()->Add(ordinate->ValueTypeObject());
    return method;
}

// Plays one input through a complete run. Needs at least two entries in `answers`, since both are
// indexed without a check.
void RunOnce(const std::vector<std::vector<std::string>>& answers) {
    // Services are released before and after the run, so that module-wide state from one input
    // does not carry over into the next.
    ModMain::ReleaseServices();
    {
        workbench::WorkbenchHost host([](const std::string&) {});
        ModMain::RegisterLoadTimeMessages(false);
        // Both plans are in place before the run starts, so its first query can already meet a
        // fuzzed answer.
        PlanAnswers(host.Instrument().Faults(), "Get TempCurr", answers[0]);
        PlanAnswers(host.Instrument().Faults(), "Get Intensity", answers[1]);
        workbench::HostServices& services = host.Services();
        // A wait that garbage keeps from ending ends by the stop.
        services.clock.Schedule(services.clock.Now() + 60000,
                                [&services] { services.env->RequestStop(); });

        // Declared after the host and before the run, so destruction goes run, context, host.
        Context context(host);
        auto method = Method(context.ShownOrdinateField());
        auto data = std::make_shared<workbench::AcqDataImpl>();
        data->SetDataName("Fuzz");
        // Takes its layout from the method, which must be complete by now.
        data->InitFromMethod(*method);

        tempscan::TempScanRun run(context);
        const int32_t init = run.InitMeasurement(*method, data);
        TraceCode("InitMeasurement", init);
        // A nonzero code means initialisation failed: no sample is measured, but ExitMeasurement
        // still follows.
        if (init == 0) {
            auto sample = New<PropertyList>(ProgIds::kPropertyList);
            auto desc = New<FieldDesc>(ProgIds::kFieldDesc);
            desc->SetID("SampleName");
            desc->SetType(ValueType::Text);
            sample->AddField(desc, Variant("S1"));
            // Result type 3, sample number 1.
            TraceCode("MeasureSample", run.MeasureSample(*method, 3, 1, sample));
        }
        (void)run.ExitMeasurement(*method);
        // Traced after ExitMeasurement so that the commands it sends are included.
        TraceCommands(host.Instrument());
    }
    // The block above has closed, so the run, context and host are already destroyed.
    ModMain::ReleaseServices();
}

}  // namespace
}  // namespace zuno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zuno::fuzz;
    // For example, the lines "25.9", "26.0", "--", "0.5" give two temperature answers and one
    // intensity answer.
    RunOnce(Sections(Lines(Text(data, size)), 2));
    return 0;
}
