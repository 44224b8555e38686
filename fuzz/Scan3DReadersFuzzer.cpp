// The 3D scan module's readers of instrument answers: "Scan.Intensity" while a scan runs and
// "TempCurr" while a temperature series waits, answered with fuzz text by the simulated
// instrument. Input: the successive answers to "Get Scan.Intensity", a line "--", then those to
// "Get TempCurr".

#include <memory>
#include <string>
#include <vector>

#include "framework/base/ModMain.h"
#include "fuzz/FaultLines.h"
#include "fuzz/FuzzInput.h"
#include "host/ProgIds.h"
#include "scan3d/Scan3DRun.h"
#include "scan3d/Scan3DRunContext.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/objects/ResultDefImpl.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::fuzz {
namespace {

using workbench::FieldDescImpl;

// What the control hands the steps: headless views, a proxy to the simulator, the run's data.
class Context : public scan3d::Scan3DRunContext {
  public:
    // No data is set yet: CurrentAcqData has nothing to give until SetCurrentAcqData is called,
    // which RunOnce does before it builds the run.
    explicit Context(workbench::WorkbenchHost& host)
        : proxy_(std::make_unique<scan3d::CZUNOProxy>()),
          instrument_(host.InstrumentInfo()),
          info_(New<PropertyList>(ProgIds::kPropertyList)),
          setup_(New<FieldList>(ProgIds::kFieldList)),
          ordinate_(FieldDescImpl::Make("A", ValueType::Number, "Absorbance", "", "0.0000")) {}

    scan3d::CZUNOProxy& Proxy() override { return *proxy_; }
    QVGraph& ResultGraph() override { return graph_; }
    QVSpread& ResultTable() override { return table_; }
    AcqDataPtr CurrentAcqData() override { return data_; }
    // As the control: without data the one held stays the run's.
    void SetCurrentAcqData(const AcqDataPtr& data) override {
        if (data) data_ = data;
    }
    PropertyListPtr InstrumentInfo() override { return info_; }
    FieldListPtr SetupDesc() override { return setup_; }
    InstInfoPtr Instrument() override { return instrument_; }
    bool ShowBackground() override { return false; }
    bool KeepResults() override { return false; }
    FieldDescPtr ShownOrdinateField() override { return ordinate_; }
    void RaiseNewDataAvail() override {}

    // The same object as ResultTable returns, but with its concrete type, so that RunOnce can lay
    // out columns and rows before the run writes to it.
    workbench::QVSpreadControl& Table() { return table_; }

  private:
    std::unique_ptr<scan3d::CZUNOProxy> proxy_;
    workbench::QVGraphControl graph_;
    workbench::QVSpreadControl table_;
    AcqDataPtr data_;
    InstInfoPtr instrument_;
    PropertyListPtr info_;
    FieldListPtr setup_;
    FieldDescPtr ordinate_;
};

// 500 down to 450 nm in steps of 10 nm, at 30 and 31 °C without equilibration.
std::shared_ptr<workbench::HostMethodImpl> Method() {
    // The scan parameters and the dimensions describe the same grid twice and must be changed
    // together, along with the table layout in RunOnce.
    auto method = std::make_shared<workbench::HostMethodImpl>();
    method->SetParam("WLStart", ValueType::Number, 500.0);
    method->SetParam("WLEnd", ValueType::Number, 450.0);
    method->SetParam("WLStep", ValueType::Number, 10.0);
    method->SetParam("WLSpeed", ValueType::Number, 1920.0);
    method->SetDimCount(2);
    method->SetDimDescCount(1, 1);
    method->SetDimDesc(1, 1, FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm", "0.0"));
    // Both ends count: (500 - 450) / 10 + 1 = 6 wavelengths.
    method->SetDimLength(1, 6);
    // The values ascend although the scan runs downwards: k = 1 gives 450 and k = 6 gives 500.
    for (int32_t k = 1; k <= 6; ++k) method->SetDimValue(1, 1, k, 450.0 + (k - 1) * 10.0);
    // The second dimension carries two values per position, the temperature and its equilibration
    // time.
    method->SetDimDescCount(2, 2);
    method->SetDimDesc(2, 1, FieldDescImpl::Make("Temp", ValueType::Number, "Temp", "°C"));
    method->SetDimDesc(2, 2, FieldDescImpl::Make("EquilTime", ValueType::Number));
    method->SetDimLength(2, 2);
    for (int32_t k = 1; k <= 2; ++k) {
        // k = 1 gives 30 and k = 2 gives 31; the zero stored beside each is the equilibration
        // time.
        method->SetDimValue(2, 1, k, 29.0 + k);
        method->SetDimValue(2, 2, k, 0.0);
    }
    // Same name and format as the ordinate field that Context shows.
    auto field = FieldDescImpl::Make("A", ValueType::Number, "Absorbance", "", "0.0000");
    method->ResultDefs()->Add(std::make_shared<workbench::ResultDefImpl>("A", field));
    return method;
}

// Builds a complete host for one input, so planned faults, clock and data start fresh each time.
// Nothing here is wrapped in Tolerating: the run's steps are expected to report trouble by their
// codes, and an exception that leaves them is a finding.
void RunOnce(const std::vector<std::vector<std::string>>& answers) {
    // Lets go of services held from before, ahead of the new host; the matching call at the end
    // comes after the inner block has destroyed the run, the context and the host, in that order.
    ModMain::ReleaseServices();
    {
        workbench::WorkbenchHost host([](const std::string&) {});
        // The answers are planned before the proxy and the run exist, so that call 1 is the first
        // time the command is asked. Both indexes are valid because Sections pads to two parts.
        PlanAnswers(host.Instrument().Faults(), "Get Scan.Intensity", answers[0]);
        PlanAnswers(host.Instrument().Faults(), "Get TempCurr", answers[1]);
        workbench::HostServices& services = host.Services();
        // Waits that garbage keeps from ending end by a stop: one during the temperature wait,
        // one during the scans (each scan clears the stop request when it starts).
        for (int64_t at : {30000, 40000, 50000})
            services.clock.Schedule(services.clock.Now() + at,
                                    [&services] { services.env->RequestStop(); });

        Context context(host);
        auto method = Method();
        // One data object serves both sides: the context hands it out as the current data and
        // PrepareRun receives it directly.
        auto data = std::make_shared<workbench::AcqDataImpl>();
        data->InitFromMethod(*method);
        data->SetDataName("Fuzz");
        context.SetCurrentAcqData(data);
        workbench::QVSpreadControl& table = context.Table();
        // One wavelength column and one column for each of the two temperatures, with six rows
        // below for the six wavelengths of Method.
        table.AddColumn(FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm", "0.0"), 900);
        for (int32_t k = 1; k <= 2; ++k)
            table.AddColumn(FieldDescImpl::Make("A1", ValueType::Number, "A"), 900);
        table.SetRowCount(6);

        scan3d::Scan3DRun run(context);
        // Only code 0 leads on to the series. Exit is called either way, so a run that failed to
        // prepare is closed too.
        const int32_t prepared = run.PrepareRun(*method, data);
        TraceCode("PrepareRun", prepared);
        if (prepared == 0) {
            auto sample = New<PropertyList>(ProgIds::kPropertyList);
            sample->AddField(FieldDescImpl::Make("SampleName", ValueType::Text, "Sample name"),
                             Variant("S1"));
            TraceCode("ScanSeriesRun", run.ScanSeriesRun(*method, 3, 1, sample));
        }
        (void)run.Exit();
        // The command log belongs to the host's instrument, so it has to be printed inside this
        // block.
        TraceCommands(host.Instrument());
    }
    ModMain::ReleaseServices();
}

}  // namespace
}  // namespace zuno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zuno::fuzz;
    RunOnce(Sections(Lines(Text(data, size)), 2));
    return 0;
}
