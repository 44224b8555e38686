/*
 * Provides the shared ground for tests of the scan run: a context object that stands in for the
 * control, builders for methods and result data, and a fixture around a simulated host and
 * instrument. SetUp creates the host, fills the context and builds the run and background steps on
 * it; TearDown takes them apart in the opposite direction. A test usually calls MakeMethod, then
 * Prepare, then PrepareRun on `run`, then Measure, and afterwards inspects the command log, the
 * recorded status lines, the graph, the table and the stored points. Times are ticks of the
 * simulated clock, 100 to the second.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/ModMain.h"
#include "host/MissingValues.h"
#include "host/ProgIds.h"
#include "platform/DateTime.h"
#include "platform/Services.h"
#include "scan3d/Scan3DBackground.h"
#include "scan3d/Scan3DRun.h"
#include "scan3d/Scan3DRunContext.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/objects/ResultDefImpl.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::scan3d::testing {

using workbench::AcqDataImpl;
using workbench::FieldDescImpl;
using workbench::HostMethodImpl;
using workbench::QVGraphControl;
using workbench::QVSpreadControl;

// What the control would hand the steps: real headless views, a real proxy to the simulated
// instrument, and the acquisition data of the run.
class TestContext : public Scan3DRunContext {
  public:
    // Raises instead of returning a null reference, so steps that run without a proxy end with an
    // error number. The reference stays valid until TearDown resets `proxy`.
    CZUNOProxy& Proxy() override {
        if (!proxy) Raise(ErrorNumbers::kObjectNotSet, "No instrument has been assigned");
        return *proxy;
    }
    QVGraph& ResultGraph() override { return *graph; }
    QVSpread& ResultTable() override { return *table; }
    AcqDataPtr CurrentAcqData() override { return data; }
    // As the control: without data the one held stays the run's.
    void SetCurrentAcqData(const AcqDataPtr& d) override {
        if (d) data = d;
    }
    PropertyListPtr InstrumentInfo() override { return instrumentInfo; }
    FieldListPtr SetupDesc() override { return setupDesc; }
    InstInfoPtr Instrument() override { return instrument; }
    bool ShowBackground() override { return showBackground; }
    bool KeepResults() override { return keepResults; }
    FieldDescPtr ShownOrdinateField() override { return ordinate; }
    // Counts the event instead of raising it, so a test can compare the count with the number of
    // scans that were reported.
    void RaiseNewDataAvail() override { ++newDataAvail; }

    std::unique_ptr<CZUNOProxy> proxy;
    std::shared_ptr<QVGraphControl> graph = std::make_shared<QVGraphControl>();
    std::shared_ptr<QVSpreadControl> table = std::make_shared<QVSpreadControl>();
    AcqDataPtr data;
    PropertyListPtr instrumentInfo;
    FieldListPtr setupDesc;
    InstInfoPtr instrument;
    bool showBackground = false;
    bool keepResults = false;
    FieldDescPtr ordinate;
    int newDataAvail = 0;
};

// The method as the setup page writes it: wavelength parameters and the two-dimensional grid
// (wavelengths ascending; the scan points, with their equilibration times for temperatures).
struct MethodShape {
    // The defaults give (500 - 400) / 10 + 1 = 11 wavelengths, the number of points the tests
    // expect of a complete scan.
    double high = 500, low = 400, step = 10, speed = 1920;
    std::string kind = "Time";
    std::string unit = "m";
    std::vector<double> points = {0};
    // Needs at least one entry per entry of `points` when `kind` is "Temp", because MakeMethod
    // reads both lists with the same index.
    std::vector<double> equil;  // temperature series only
};

class FixedClock : public Clock {
  public:
    explicit FixedClock(Date now) : now_(now) {}
    Date Now() override { return now_; }
    void Set(Date now) { now_ = now; }

  private:
    Date now_;
};

class FakeQuestionBox : public QuestionBox {
  public:
    int32_t Ask(const std::string& text, int32_t style, const std::string&) override {
        questions.push_back(text);
        lastStyle = style;
        return answer;
    }
    int32_t answer = Answer::kNo;
    std::vector<std::string> questions;
    int32_t lastStyle = 0;
};

// Status texts with the simulated time at which they were shown.
struct StatusLine {
    // Hundredths of a second: a wait of 500 ticks is announced as 5 s.
    int64_t tick;
    std::string text;
};

// The context is handed to the steps by reference, so it has to stay alive and in place for as
// long as `run` and `background` exist.
class RunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ModMain::ReleaseServices();
        host_ = std::make_unique<workbench::WorkbenchHost>([](const std::string&) {});
        // The observer captures `this` and appends for the whole life of the host, setup included.
        // Tests that care about one phase therefore filter `statuses` by tick.
        Services().env->AddStatusObserver([this](const std::string& text) {
            statuses.push_back({Clock().Now(), text});
        });
        context.proxy = std::make_unique<CZUNOProxy>();
        context.instrument = host_->InstrumentInfo();
        context.instrumentInfo = New<PropertyList>(ProgIds::kPropertyList);
        context.setupDesc = New<FieldList>(ProgIds::kFieldList);
        context.ordinate = FieldDescImpl::Make("A", ValueType::Number, "Absorbance", "", "0.0000");
        run = std::make_unique<Scan3DRun>(context);
        background = std::make_unique<Scan3DBackground>(context, *run);
    }

    // The steps go first because they refer to the context, and `background` goes before `run`
    // because it was built on it. The host goes after the proxy and the data that were used with
    // it.
    void TearDown() override {
        background.reset();
        run.reset();
        context.proxy.reset();
        context.data.reset();
        // A clock or question box installed by a test must not carry over into the next one.
        DateTime::SetClock(nullptr);
        PlatformServices::SetQuestionBox(nullptr);
        host_.reset();
        ModMain::ReleaseServices();
    }

    workbench::WorkbenchHost& Host() { return *host_; }
    workbench::HostServices& Services() { return host_->Services(); }
    workbench::VirtualClock& Clock() { return host_->Services().clock; }
    workbench::SimulatedInstrument& Instrument() { return host_->Instrument(); }
    // Turns a message into the number that the steps return. Expected codes are looked up in the
    // host's message service this way, so the tests need no fixed numbers for them.
    int32_t Code(MessageRef ref) { return Services().messages->MessageCode(ref); }
    int32_t AbortCode() { return Code(Services().app->DefaultAbortReason()); }
    int32_t StopCode() { return Code(Services().env->DefaultStopReason()); }
    int32_t AnswerCode(const std::string& id, const std::string& text) {
        return Code(Services().messages->AnswerMessage(id, text));
    }

    // `at` is an absolute tick, so callers add their offset to Clock().Now(). The request has to
    // be scheduled before Measure, which returns when the sample has already ended.
    void ScheduleAbort(int64_t at) {
        Clock().Schedule(at, [this] { Services().app->RequestAbort(); });
    }
    void ScheduleStop(int64_t at) {
        Clock().Schedule(at, [this] { Services().env->RequestStop(); });
    }

    // Builds dimension 1 from the wavelengths and dimension 2 from the scan points. All indexes of
    // the method count from 1, those of the vectors in `shape` from 0.
    static std::shared_ptr<HostMethodImpl> MakeMethod(const MethodShape& shape) {
        auto method = std::make_shared<HostMethodImpl>();
        method->SetParam("WLStart", ValueType::Number, shape.high);
        method->SetParam("WLEnd", ValueType::Number, shape.low);
        method->SetParam("WLStep", ValueType::Number, shape.step);
        method->SetParam("WLSpeed", ValueType::Number, shape.speed);
        method->SetDimCount(2);
        method->SetDimDescCount(1, 1);
        method->SetDimDesc(1, 1, FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm", "0.0"));
        // Adding 0.5 before the cast rounds the quotient, so a step that divides to 9.9999 still
        // counts as 10 intervals. The extra 1 counts both ends: 500 to 400 by 10 gives 11.
        const int32_t n = static_cast<int32_t>((shape.high - shape.low) / shape.step + 0.5) + 1;
        method->SetDimLength(1, n);
        // Values ascend from `low`, so point 1 is 400 and point 11 is 500, although the scan
        // itself runs from high to low.
        for (int32_t k = 1; k <= n; ++k)
            method->SetDimValue(1, 1, k, shape.low + (k - 1) * shape.step);
        // A temperature series carries a second value per scan, the equilibration time, next to
        // the temperature itself.
        const bool temp = shape.kind == "Temp";
        method->SetDimDescCount(2, temp ? 2 : 1);
        method->SetDimDesc(
            2, 1, FieldDescImpl::Make(shape.kind, ValueType::Number, shape.kind, shape.unit));
        if (temp) method->SetDimDesc(2, 2, FieldDescImpl::Make("EquilTime", ValueType::Number));
        const auto scans = static_cast<int32_t>(shape.points.size());
        method->SetDimLength(2, scans);
        for (int32_t k = 1; k <= scans; ++k) {
            method->SetDimValue(2, 1, k, shape.points[k - 1]);
            if (temp) method->SetDimValue(2, 2, k, shape.equil[k - 1]);
        }
        auto field = FieldDescImpl::Make("A", ValueType::Number, "Absorbance", "", "0.0000");
        method->ResultDefs()->Add(std::make_shared<workbench::ResultDefImpl>("A", field));
        return method;
    }

    // The data of the run and the result table laid out for it: the wavelength column and one
    // column per scan, one row per wavelength.
    std::shared_ptr<AcqDataImpl> Prepare(const HostMethod& method) {
        auto data = std::make_shared<AcqDataImpl>();
        data->InitFromMethod(method);
        data->SetDataName("D1");
        // Sets the run's data directly, so CurrentAcqData already returns it before PrepareRun is
        // called.
        context.data = data;
        QVSpreadControl& table = *context.table;
        table.Clear();
        // The wavelengths take column 1, which puts scan k into column k + 1.
        table.AddColumn(FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm", "0.0"), 900);
        for (int32_t k = 1; k <= method.DimLength(2); ++k)
            table.AddColumn(FieldDescImpl::Make("A1", ValueType::Number, "A"), 900);
        table.SetRowCount(method.DimLength(1));
        for (int32_t r = 1; r <= method.DimLength(1); ++r)
            table.SetCell(1, r, Variant(method.DimValue(1, 1, r)));
        return data;
    }

    static SampleInfoPtr Sample(const std::string& name) {
        auto sample = New<PropertyList>(ProgIds::kPropertyList);
        sample->AddField(FieldDescImpl::Make("SampleName", ValueType::Text, "Sample name"),
                         Variant(name));
        return sample;
    }

    // Runs all scans of one sample and returns its code, 0 for a normal end. PrepareRun must have
    // succeeded before. The name "S1" turns up again in the curve names, such as "S1(30°C)".
    int32_t Measure(HostMethod& method, ResType type = 3, int32_t sampleNo = 1) {
        return run->ScanSeriesRun(method, type, sampleNo, Sample("S1"));
    }

    // Ticks at which the instrument was told to start a scan.
    std::vector<int64_t> CommandTicks(const std::string& command) const {
        std::vector<int64_t> ticks;
        // Compares the whole command text, so a command that carries a value has to be given with
        // it.
        for (const auto& record : host_->Instrument().CommandLog())
            if (record.command == command) ticks.push_back(record.tick);
        return ticks;
    }
    std::vector<std::string> Commands() const {
        std::vector<std::string> texts;
        for (const auto& record : host_->Instrument().CommandLog()) texts.push_back(record.command);
        return texts;
    }

    // How many points of scan `scan` of the result hold a value.
    static int32_t StoredPoints(const AcqDataImpl& data, ResType type, int32_t sample,
                                int32_t scan) {
        // Takes the first result with this type and sample. A return of 0 means either that there
        // is no such result or that all its points in this scan are still missing.
        for (const auto& result : data.Results()) {
            if (result.type != type || result.sampleNo != sample) continue;
            int32_t count = 0;
            for (int32_t p = 1; p <= result.points; ++p)
                if (result.At(p, scan) != zuno::Missing::kNumber) ++count;
            return count;
        }
        return 0;
    }

    TestContext context;
    std::unique_ptr<Scan3DRun> run;
    std::unique_ptr<Scan3DBackground> background;
    std::vector<StatusLine> statuses;

  private:
    std::unique_ptr<workbench::WorkbenchHost> host_;
};

}  // namespace zuno::scan3d::testing
