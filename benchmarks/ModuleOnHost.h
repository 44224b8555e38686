#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/base/ModMain.h"
#include "host/PropertyList.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/objects/PropertyListImpl.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::benchmarks {

// A workbench host with one module control created in this process and set up as a host does
// (rights, instrument, configuration, size, first page, a new method). Set-up failures throw:
// a benchmark that cannot build its data has nothing to measure.
template <class Module>
class ModuleOnHost {
  public:
    ModuleOnHost() {
        ModMain::ReleaseServices();
        host_ = std::make_unique<workbench::WorkbenchHost>([](const std::string&) {});
        module_ = Module::Make();
        Check(module_->SetupModule(host_->UserConfig(), host_->UserRights()), "SetupModule");
        Check(module_->SetInstrument(1, host_->InstrumentInfo()), "SetInstrument");
        Check(module_->UpdateConfigDisplay(), "UpdateConfigDisplay");
        module_->Resize(11475, 10215);
        module_->DisplayPage(1, false);
        module_->ClearMethod();
    }
    ~ModuleOnHost() {
        module_->ReleaseExtender();
        module_.reset();
        host_.reset();
        ModMain::ReleaseServices();
    }
    ModuleOnHost(const ModuleOnHost&) = delete;
    ModuleOnHost& operator=(const ModuleOnHost&) = delete;

    Module& M() { return *module_; }
    workbench::WorkbenchHost& Host() { return *host_; }

    template <class T>
    T& Get(const std::string& name, int32_t index = -1) {
        auto control = Query<T>(module_->FindControl(name, index));
        if (!control) throw std::runtime_error("no control " + name);
        return *control;
    }
    workbench::QVSpreadControl& Table() { return Get<workbench::QVSpreadControl>("QVSResult"); }
    workbench::QVGraphControl& Graph() { return Get<workbench::QVGraphControl>("QVGResult"); }

    // The user types or picks a value.
    void Edit(const std::string& name, const Variant& value) {
        if (!Get<workbench::QVEntryControl>(name).UserEdit(value))
            throw std::runtime_error(name + " cannot be edited");
    }

    SampleInfoPtr Sample(const std::string& name) {
        auto info = std::make_shared<workbench::PropertyListImpl>();
        info->Set(host_->Services().app->SampleNameKey(), name, ValueType::Text);
        return info;
    }

    static void Check(int32_t code, const std::string& what) {
        if (code != 0) throw std::runtime_error(what + " returned " + std::to_string(code));
    }

    // A whole run of one sample on the simulated instrument in virtual time, as the host calls
    // it: InitMeasurement, the correction when one is due, the sample, ExitMeasurement.
    struct RunTimes {
        double real = 0;       // s
        double simulated = 0;  // s
    };
    RunTimes RunOnce(const std::shared_ptr<workbench::HostMethodImpl>& method) {
        workbench::VirtualClock& clock = host_->Services().clock;
        auto data = std::make_shared<workbench::AcqDataImpl>();
        data->SetDataName("Run");
        data->InitFromMethod(*method);
        data->AddResult(3, 1, "S1");
        const int64_t from = clock.Now();
        const auto start = std::chrono::steady_clock::now();
        Check(module_->InitMeasurement(method, data), "InitMeasurement");
        if (module_->CorrectionRequired(method, data))
            Check(module_->MeasureCorrection(method, data), "MeasureCorrection");
        Check(module_->MeasureSample(method, 3, 1, Sample("S1")), "MeasureSample");
        Check(module_->ExitMeasurement(method), "ExitMeasurement");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!data->Measured(3, 1)) throw std::runtime_error("the sample was not measured");
        return {took.count(), static_cast<double>(clock.Now() - from) / 100.0};
    }

    // Times whole runs (manual time). Reports the ratio of simulated to real time, and returns
    // the mean real time of one run.
    double TimeWholeRun(benchmark::State& state,
                        const std::shared_ptr<workbench::HostMethodImpl>& method) {
        double simulated = 0, real = 0;
        int64_t runs = 0;
        for (auto _ : state) {
            const RunTimes t = RunOnce(method);
            state.SetIterationTime(t.real);
            real += t.real;
            simulated += t.simulated;
            ++runs;
        }
        state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
        state.counters["sim_per_real"] = simulated / real;
        return runs > 0 ? real / static_cast<double>(runs) : 0.0;
    }

  private:
    std::unique_ptr<workbench::WorkbenchHost> host_;
    std::shared_ptr<Module> module_;
};

}  // namespace zuno::benchmarks
