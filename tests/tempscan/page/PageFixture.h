/*
 * Builds a complete temperature scan page on a workbench host for each test and drives its
 * controls as a user would. Setup creates the host first, then the control, configures it in the
 * order a host uses and ends by clearing the method, so a test starts from the default programme
 * of 25 to 50 °C. The helpers look controls up by name at each call, so they need a living module.
 * Error texts from the host collect in one list for tests that check messages.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "host/MissingValues.h"
#include "host/ProgIds.h"
#include "platform/Events.h"
#include "platform/Unknown.h"
#include "tempscan/UCTempScan.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::tempscan::testing {

// Counts the events of one dispatch identifier.
class EventCounter : public Implements<EventSink> {
  public:
    // The count is held by reference, so the caller's variable must outlive the sink.
    EventCounter(int32_t id, int32_t& count) : id_(id), count_(count) {}
    void Invoke(int32_t dispatchId, const std::vector<Variant>&) override {
        if (dispatchId == id_) ++count_;
    }

  private:
    int32_t id_;
    int32_t& count_;
};

// A temperature scan control on a workbench host, configured as a host does and holding a new
// method, with its headless controls at hand.
class PageFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ModMain::ReleaseServices();
        host_ = std::make_unique<workbench::WorkbenchHost>([](const std::string&) {});
        // The observer writes to errors_ through this. TearDown destroys the host while that
        // vector still exists.
        host_->Services().env->AddErrorObserver(
            [this](const std::string& text) { errors_.push_back(text); });
        module_ = UCTempScan::Make();
        // A failed ASSERT here leaves SetUp and skips the test body, but TearDown still runs.
        ASSERT_EQ(module_->SetupModule(host_->UserConfig(), host_->UserRights()), 0);
        ASSERT_EQ(module_->SetInstrument(1, host_->InstrumentInfo()), 0);
        ASSERT_EQ(module_->UpdateConfigDisplay(), 0);
        module_->Resize(10665, 10215);
        module_->DisplayPage(1, false);
        module_->ClearMethod();
    }
    void TearDown() override {
        // module_ is null when SetUp stopped early or a test released the control itself. The
        // module goes before the host whose configuration and instrument data it was given.
        if (module_) module_->ReleaseExtender();
        module_.reset();
        host_.reset();
        ModMain::ReleaseServices();
    }

    template <class T>
    T& Get(const std::string& name) {
        // An empty result throws, because ASSERT cannot be used in a function that returns a
        // value. The reference outlives this local pointer, so it relies on the module keeping the
        // control.
        auto control = Query<T>(module_->FindControl(name, -1));
        if (!control) throw std::runtime_error("no control " + name);
        return *control;
    }
    workbench::QVEntryControl& Entry(const std::string& name) {
        return Get<workbench::QVEntryControl>(name);
    }
    workbench::QVSpreadControl& Table() { return Get<workbench::QVSpreadControl>("QVSResult"); }
    workbench::QVGraphControl& Graph() { return Get<workbench::QVGraphControl>("QVGResult"); }
    workbench::UCZUNOPanel& Panel() { return Get<workbench::UCZUNOPanel>("UCZUNO"); }

    // The user edits an entry; fails the test when the entry cannot be reached.
    void Edit(const std::string& name, const Variant& value) {
        ASSERT_TRUE(Entry(name).UserEdit(value)) << name;
    }
    // The user changes a setting on the instrument panel (its details shown first).
    void ChangeOnPanel(const std::string& key, const Variant& value) {
        if (!module_->DetailsShown()) {
            ASSERT_TRUE(Get<workbench::QVPicButtonControl>("QVPShowDetails").UserClick());
        }
        // A fatal failure only leaves this helper; the calling test goes on.
        ASSERT_TRUE(Panel().UserChangeSetting(key, value)) << key;
    }

    std::vector<double> Column(int32_t c) {
        std::vector<double> values;
        for (int32_t r = 1; r <= Table().RowCount(); ++r)
            values.push_back(Table().Cell(c, r).AsDouble());
        return values;
    }
    // A sample column whose value at each row is f(temperature of the row).
    template <class F>
    int32_t AddSampleColumn(const std::string& id, F f) {
        // The descriptor is copied from the ordinate on show, so the new column differs from it
        // only in its ID.
        auto desc = module_->ShownOrdinateField();
        auto column = New<FieldDesc>(ProgIds::kFieldDesc);
        column->CopyFrom(*desc);
        column->SetID(id);
        const int32_t c = Table().AddColumn(column, 1300);
        for (int32_t r = 1; r <= Table().RowCount(); ++r)
            Table().SetCell(c, r, Variant(f(Table().Cell(1, r).AsDouble())));
        return c;
    }

    std::shared_ptr<workbench::HostMethodImpl> NewMethod() {
        return std::make_shared<workbench::HostMethodImpl>();
    }
    int32_t InvalidEntryCode() {
        return host_->Services().messages->MessageCode(MethodEntries::InvalidEntry());
    }
    static double Missing() { return zuno::Missing::kNumber; }

    std::unique_ptr<workbench::WorkbenchHost> host_;
    std::shared_ptr<UCTempScan> module_;
    std::vector<std::string> errors_;
};

// The programme 25, 26, ... as a vector.
inline std::vector<double> Range(double from, double step, int32_t n) {
    // Each value is computed from its index, so rounding errors do not add up: Range(25, 1, 26)
    // ends at 25 + 25 * 1 = 50. An n of 0 gives an empty vector.
    std::vector<double> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(from + i * step);
    return out;
}

}  // namespace zuno::tempscan::testing
