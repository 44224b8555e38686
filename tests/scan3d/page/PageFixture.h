/*
 * Builds a live 3D scan page for each test and gives the tests short ways to reach its controls,
 * fill in its setup and read back what was written. SetUp brings the control to a new method, and
 * TearDown releases it before the host goes. The accessors look controls up by name in the form on
 * every call, so they follow m_ when a test class replaces the control. SetRegions and
 * SetWavelengths change the page, WrittenMethod turns the page into a host method, and Dim reads
 * that method's points.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "host/ProgIds.h"
#include "scan3d/UCScan3D.h"
#include "tests/modules/ModuleFixture.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"
#include "workbench/objects/AcqDataImpl.h"

namespace zuno::scan3d::testing {

using workbench::QVEntryControl;
using workbench::QVSpreadControl;

// Start, end and step of one region; equilibration where a test needs it.
struct RegionRow {
    // Three numbers are enough for a row: {0, 120, 10} leaves equil at 0.
    double start, end, step, equil = 0;
};

// A 3D scan control on the workbench host, set up as a host does and with a new method.
class PageTest : public zuno::testing::ModuleFixture {
  protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        m_ = Make<UCScan3D>();
        SetUpModule(*m_, true);
        // Tests that need the page without this step must clear showConfig_ before SetUp runs, for
        // instance in a constructor.
        if (showConfig_) {
            ASSERT_EQ(m_->UpdateConfigDisplay(), 0);
        }
        m_->Resize(11475, 9285);
        m_->DisplayPage(1, false);
        // Comes last so that every test starts from the defaults of a new method.
        m_->ClearMethod();
    }
    void TearDown() override {
        // The extender is released while the control still exists, and m_ may be null if SetUp
        // stopped early.
        if (m_) m_->ReleaseExtender();
        m_.reset();
        ModuleFixture::TearDown();
    }

    template <class T>
    std::shared_ptr<T> Get(const std::string& name, int32_t index = -1) {
        auto control = Query<T>(m_->FindControl(name, index));
        // The failure doesn't stop the test, and the accessors below dereference the result at
        // once, so they need a name that exists on the form.
        if (!control) ADD_FAILURE() << "no control " << name;
        return control;
    }
    QVEntryControl& E(const std::string& name) { return *Get<QVEntryControl>(name); }
    QVSpreadControl& Regions() { return *Get<QVSpreadControl>("QVSScan"); }
    QVSpreadControl& Table() { return *Get<QVSpreadControl>("QVSResult"); }
    workbench::QVGraphControl& Graph() { return *Get<workbench::QVGraphControl>("QVGResult"); }
    workbench::UCZUNOPanel& Panel() { return *Get<workbench::UCZUNOPanel>("UCZUNO"); }
    workbench::QVPicButtonControl& Button(int32_t i) {
        return *Get<workbench::QVPicButtonControl>("QVPModScan", i);
    }

    // The region grid as the user would leave it after typing (the views follow).
    void SetRegions(const std::vector<RegionRow>& rows) {
        QVSpreadControl& grid = Regions();
        // The row count is set first, because the cells written below must exist; grid rows count
        // from 1, the vector from 0.
        grid.SetRowCount(static_cast<int32_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int32_t r = static_cast<int32_t>(i + 1);
            grid.SetCell(1, r, Variant(rows[i].start));
            grid.SetCell(2, r, Variant(rows[i].end));
            grid.SetCell(3, r, Variant(rows[i].step));
            grid.SetCell(4, r, Variant(rows[i].equil));
        }
        // Called once after all cells are in, so it works on the complete list.
        m_->ClearAcqData();
    }
    void SetWavelengths(double high, double low, double step) {
        E("QVEWLHigh").SetValue(Variant(high));
        E("QVEWLLow").SetValue(Variant(low));
        E("QVEWLStep").SetValue(Variant(step));
        m_->ClearAcqData();
    }

    HostMethodPtr NewMethod() { return New<HostMethod>(ProgIds::kHostMethod); }
    // A method written from the current page (which must be valid).
    HostMethodPtr WrittenMethod() {
        HostMethodPtr method = NewMethod();
        // A refusal is recorded but the method is still returned, so the test goes on with it
        // unchanged.
        EXPECT_EQ(m_->UpdateMethod(method), 0);
        return method;
    }
    std::vector<double> Dim(const HostMethod& method, int32_t d, int32_t k = 1) {
        std::vector<double> values;
        for (int32_t i = 1; i <= method.DimLength(d); ++i)
            values.push_back(method.DimValue(d, k, i));
        return values;
    }
    int32_t InvalidEntry() {
        return ModMain::Messages().MessageCode(MethodEntries::InvalidEntry());
    }
    // Column IDs of the result table after the wavelength column.
    std::vector<std::string> ScanColumnIds() {
        std::vector<std::string> ids;
        // Column 1 holds the wavelengths. A background column, when shown, is counted too.
        for (int32_t c = 2; c <= Table().ColCount(); ++c) ids.push_back(Table().ColDesc(c)->ID());
        return ids;
    }

    bool showConfig_ = true;
    std::shared_ptr<UCScan3D> m_;
};

}  // namespace zuno::scan3d::testing
