// A host whose control library lacks a class or a design property: the form cannot be built, and
// every operation of the acquisition-module interface still returns (a code, or a failed call for
// those without a trap) instead of reaching for controls that are not there.

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"
#include "platform/ErrorNumbers.h"
#include "scan3d/UCScan3D.h"
#include "tempscan/UCTempScan.h"
#include "tests/modules/ModuleFixture.h"
#include "tests/platform/Raised.h"
#include "workbench/controls/ControlClasses.h"
#include "workbench/controls/PanelControl.h"

namespace zuno::testing {
namespace {

using scan3d::UCScan3D;
using tempscan::UCTempScan;

// A panel class of a control library that does not know the design property "BackColor".
class PanelWithoutBackColor : public workbench::PanelControl {
  public:
    Variant InvokeByName(const std::string& name, CallKind kind,
                         const std::vector<Variant>& args) override {
        if (kind == CallKind::PropertyPut && name == "BackColor")
            Raise(ErrorNumbers::kNoSuchMember, "Object doesn't support this property or method");
        return PanelControl::InvokeByName(name, kind, args);
    }
};

struct Broken {
    const char* name;
    const char* progId;  // the class that is missing or replaced
    bool withoutProperty;
    int32_t error;
    bool inTempScan = true;  // the temperature module's form has no labels and no menu
};

class ModuleFormFailure : public ModuleFixture {
  protected:
    void Break(const Broken& b) {
        workbench::RegisterControlClasses();
        if (b.withoutProperty) {
            ComponentRuntime::RegisterClass(
                b.progId, []() -> UnknownPtr { return std::make_shared<PanelWithoutBackColor>(); });
        } else {
            ComponentRuntime::UnregisterClass(b.progId);
        }
    }

    // Every operation, in the host's calling order, on a module whose form was not built.
    template <class Module>
    void DriveEveryOperation(int32_t error) {
        auto m = Make<Module>();
        EXPECT_EQ(m->ControlCount(), 0);
        Events().clear();
        auto method = New<HostMethod>(ProgIds::kHostMethod);
        std::string command = "Copy";
        int32_t setupIdx = 7;

        EXPECT_EQ(m->SetupModule(host_->UserConfig(), host_->UserRights()), 0);
        EXPECT_EQ(m->SetInstrument(1, host_->InstrumentInfo()), 0);
        EXPECT_EQ(m->NrUsedInstruments(), 1);
        EXPECT_FALSE(m->UsedInstType(1).empty());
        m->LocalizeControl();
        EXPECT_EQ(m->UpdateConfigDisplay(), error);
        EXPECT_EQ(m->AvailPages()->Count(), 2);
        m->Resize(11475, 9000);
        m->DisplayPage(1, false);
        m->ClearMethod();
        EXPECT_EQ(m->LoadMethod(method), error);
        EXPECT_EQ(m->UpdateMethod(method), error);
        EXPECT_EQ(m->InitMeasurement(method, nullptr), error);
        EXPECT_TRUE(m->CorrectionRequired(method, nullptr));
        EXPECT_EQ(m->MeasureCorrection(method, nullptr), error);
        EXPECT_EQ(m->MeasureSample(method, 1, 1, nullptr), error);
        EXPECT_EQ(m->MeasureSetup(1, 1, nullptr, setupIdx), 0);
        EXPECT_EQ(setupIdx, 7);
        EXPECT_EQ(m->ExitMeasurement(method), 0);
        EXPECT_EQ(m->LoadAcqData(nullptr), error);
        m->GetSelectedCurves(nullptr, nullptr);
        // The operations without a trap fail as a call.
        EXPECT_EQ(ErrorOf([&] { m->ClearAcqData(); }), error);
        EXPECT_EQ(ErrorOf([&] { m->HandleMenuCommand("Graph", command); }), error);
        EXPECT_EQ(m->Terminate(), 0);
        m->ReleaseExtender();
        EXPECT_TRUE(Events().empty());
    }
};

TEST_F(ModuleFormFailure, EveryOperationReturnsWhenTheFormCannotBeBuilt) {
    const Broken cases[] = {
        {"no entry class", ProgIds::kQVEntry, false, ErrorNumbers::kCannotCreateObject},
        {"no graph class", ProgIds::kQVGraph, false, ErrorNumbers::kCannotCreateObject},
        {"no table class", ProgIds::kQVSpread, false, ErrorNumbers::kCannotCreateObject},
        {"no instrument panel class", ProgIds::kUCZUNO, false, ErrorNumbers::kCannotCreateObject},
        {"no picture button class", ProgIds::kQVPicButton, false,
         ErrorNumbers::kCannotCreateObject},
        {"no panel class", ProgIds::kPanel, false, ErrorNumbers::kCannotCreateObject},
        {"no label class", ProgIds::kLabel, false, ErrorNumbers::kCannotCreateObject, false},
        {"no menu item class", ProgIds::kMenuItem, false, ErrorNumbers::kCannotCreateObject, false},
        {"a panel without BackColor", ProgIds::kPanel, true, ErrorNumbers::kNoSuchMember},
    };
    for (const Broken& b : cases) {
        SCOPED_TRACE(b.name);
        Break(b);
        {
            SCOPED_TRACE("UCScan3D");
            DriveEveryOperation<UCScan3D>(b.error);
        }
        if (b.inTempScan) {
            SCOPED_TRACE("UCTempScan");
            DriveEveryOperation<UCTempScan>(b.error);
        }
    }
    // With the library whole again the next control is built as usual.
    workbench::RegisterControlClasses();
    EXPECT_GT(Make<UCScan3D>()->ControlCount(), 0);
}

}  // namespace
}  // namespace zuno::testing
