#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/ModMain.h"
#include "framework/module/ResultViewSetup.h"
#include "host/MissingValues.h"
#include "host/ProgIds.h"
#include "instrument/ProxyTempScan.h"
#include "platform/DateTime.h"
#include "platform/Services.h"
#include "tempscan/TempScanAutozero.h"
#include "tempscan/TempScanRun.h"
#include "tempscan/TempScanRunContext.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/refhost/WorkbenchHost.h"
#include "workbench/simulator/SimulatedServer.h"

namespace zuno::tempscan::testing {

// The control's side of a run, made of real headless views, a real proxy on the simulated
// server and the host's objects, so the steps are tested without the page.
class TestRunContext : public TempScanRunContext {
  public:
    explicit TestRunContext(workbench::WorkbenchHost& host)
        : instrument_(host.InstrumentInfo()),
          graph_(New<QVGraph>(ProgIds::kQVGraph)),
          table_(New<QVSpread>(ProgIds::kQVSpread)),
          instrumentInfo_(New<PropertyList>(ProgIds::kPropertyList)),
          setupDesc_(New<FieldList>(ProgIds::kFieldList)) {
        ResultViewSetup::SetUpTempScanViews(*table_, *graph_);
        ResultViewSetup::TempScanInstrumentFields(*instrumentInfo_);
        ordinate_ = ResultViewSetup::TempScanOrdinateFields()->Item(2);  // "A"
        proxy_ = std::make_unique<CZUNOProxy>();
        proxy_->GetInstSetupDesc(*setupDesc_);
    }

    CZUNOProxy& Proxy() override { return *proxy_; }
    QVGraph& ResultGraph() override { return *graph_; }
    QVSpread& ResultTable() override { return *table_; }
    AcqDataPtr CurrentAcqData() override { return data_; }
    // As the control: without data the one held stays the run's.
    void SetCurrentAcqData(const AcqDataPtr& data) override {
        if (data) data_ = data;
    }
    PropertyListPtr InstrumentInfo() override { return instrumentInfo_; }
    FieldListPtr SetupDesc() override { return setupDesc_; }
    InstInfoPtr Instrument() override { return instrument_; }
    bool KeepResults() override { return keepResults; }
    FieldDescPtr ShownOrdinateField() override { return ordinate_; }
    void RaiseNewDataAvail() override {
        newDataPoints.push_back(storedPoints);
        if (onNewData) onNewData();
    }

    // The table rows of a programme, as the page fills them.
    void FillTempColumn(const std::vector<double>& temps) {
        table_->SetColCount(1);
        table_->SetRowCount(static_cast<int32_t>(temps.size()));
        for (size_t i = 0; i < temps.size(); ++i)
            table_->SetCell(1, static_cast<int32_t>(i + 1), Variant(temps[i]));
    }

    bool keepResults = false;
    int32_t storedPoints = 0;            // kept up by the fixture's store observer
    std::vector<int32_t> newDataPoints;  // points stored when each NewDataAvail came
    std::function<void()> onNewData;

  private:
    InstInfoPtr instrument_;
    QVGraphPtr graph_;
    QVSpreadPtr table_;
    PropertyListPtr instrumentInfo_;
    FieldListPtr setupDesc_;
    FieldDescPtr ordinate_;
    AcqDataPtr data_;
    std::unique_ptr<CZUNOProxy> proxy_;
};

struct Programme {
    std::vector<double> temps;
    double equil = 0;
    bool up = true;
    std::optional<double> park = std::nullopt;
    std::optional<double> wl = 260.0;
};

// A workbench host on the virtual clock with the simulated instrument, a test context and the
// status line recorded.
class RunFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        statuses_.clear();
        storeTicks_.clear();
        onStored_ = nullptr;
        ModMain::ReleaseServices();
        host_ = std::make_unique<workbench::WorkbenchHost>([](const std::string&) {});
        ModMain::RegisterLoadTimeMessages(false);
        services().env->AddStatusObserver(
            [this](const std::string& text) { statuses_.push_back(text); });
        context_ = std::make_unique<TestRunContext>(*host_);
        run_ = std::make_unique<TempScanRun>(*context_);
    }
    void TearDown() override {
        run_.reset();
        context_.reset();
        host_.reset();
        ModMain::ReleaseServices();
    }

    workbench::HostServices& services() { return host_->Services(); }
    workbench::SimulatedInstrument& instrument() { return host_->Instrument(); }
    workbench::VirtualClock& clock() { return services().clock; }

    std::shared_ptr<workbench::HostMethodImpl> MakeMethod(const Programme& p) {
        auto method = std::make_shared<workbench::HostMethodImpl>();
        method->SetParam("TempEquil", ValueType::Number, Variant(p.equil));
        method->SetParam("TempUp", ValueType::Boolean, Variant(p.up));
        method->SetParam("TempDown", ValueType::Boolean, Variant(!p.up));
        if (p.park) method->SetParam("TempPark", ValueType::Number, Variant(*p.park));
        // The instrument setup is the parameter list: "Wl" there is both what InitMeasurement
        // sends and what the autozero records.
        if (p.wl) method->SetParam("Wl", ValueType::Number, Variant(*p.wl));

        method->SetDimCount(1);
        method->SetDimDescCount(1, 1);
        method->SetDimDesc(1, 1,
                           ModMain::Env().NewField("Temp", ValueType::Number, "Temp", "°C", 1,
                                                   "0.0", "", "", -1, 0, 0));
        method->SetDimLength(1, static_cast<int32_t>(p.temps.size()));
        for (size_t i = 0; i < p.temps.size(); ++i)
            method->SetDimValue(1, 1, static_cast<int32_t>(i + 1), p.temps[i]);
        method->ResultDefs()->Add(context_->ShownOrdinateField()->ValueTypeObject());
        return method;
    }

    std::shared_ptr<workbench::AcqDataImpl> MakeData(const HostMethod& method,
                                                     const std::string& name = "Run7") {
        auto data = std::make_shared<workbench::AcqDataImpl>();
        data->SetDataName(name);
        data->InitFromMethod(method);
        data->SetStoreObserver([this](ResType, int32_t, int32_t, int32_t, double) {
            ++context_->storedPoints;
            storeTicks_.push_back(clock().Now());
            if (onStored_) onStored_(context_->storedPoints);
        });
        return data;
    }

    static SampleInfoPtr Sample(const std::string& name) {
        auto info = New<PropertyList>(ProgIds::kPropertyList);
        auto desc = New<FieldDesc>(ProgIds::kFieldDesc);
        desc->SetID("SampleName");
        desc->SetType(ValueType::Text);
        info->AddField(desc, Variant(name));
        return info;
    }

    // Brings the sample to `celsius` through a client of its own (before the run locks the
    // instrument): the simulator has no way to set the sample's temperature directly. Its
    // commands are left out of the command log.
    void BringSampleTo(double celsius) {
        workbench::SimulatedServer client(instrument());
        std::string answer;
        ASSERT_EQ(client.RunCommand(
                      "Set TempSet =" + ModMain::Num().NumToText(celsius, "0.0", false), answer),
                  "");
        clock().Advance(100 * 60 * 15);  // 15 minutes: ramped and settled
        ASSERT_EQ(client.RunCommand("Get TempCurr", answer), "");
        ASSERT_EQ(answer.substr(0, answer.find(';')),
                  ModMain::Num().NumToText(celsius, "0.0", false));
        host_->Instrument().ClearCommandLog();
    }

    // The whole run of one sample: InitMeasurement, MeasureSample; ExitMeasurement is left to
    // the test.
    int32_t MeasureOne(HostMethod& method, const AcqDataPtr& data, ResType type = 1,
                       int32_t sampleNo = 1, const std::string& name = "Buffer") {
        EXPECT_EQ(run_->InitMeasurement(method, data), 0);
        return run_->MeasureSample(method, type, sampleNo, Sample(name));
    }

    // Values of the commands sent to the instrument that begin with prefix, in order.
    std::vector<std::string> Sent(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& record : host_->Instrument().CommandLog()) {
            if (record.command.rfind(prefix, 0) == 0)
                out.push_back(record.command.substr(prefix.size()));
        }
        return out;
    }

    std::vector<std::string> StatusesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& s : statuses_) {
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        }
        return out;
    }

    int32_t AbortCode() {
        return services().messages->MessageCode(services().app->DefaultAbortReason());
    }
    int32_t StopCode() {
        return services().messages->MessageCode(services().env->DefaultStopReason());
    }
    static double Missing() { return zuno::Missing::kNumber; }

    std::unique_ptr<workbench::WorkbenchHost> host_;
    std::unique_ptr<TestRunContext> context_;
    std::unique_ptr<TempScanRun> run_;
    std::vector<std::string> statuses_;
    std::vector<int64_t> storeTicks_;  // virtual clock at each stored point
    std::function<void(int32_t stored)> onStored_;
};

}  // namespace zuno::tempscan::testing
