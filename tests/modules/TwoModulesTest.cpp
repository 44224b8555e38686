// Both module libraries in one host process, each with its own control, their runs interleaved:
// neither disturbs the other's entry registry, messages or data.

#include <filesystem>
#include <set>

#include "tests/modules/ModuleFixture.h"
#include "workbench/refhost/RunSession.h"

namespace zuno::testing {
namespace {

using workbench::KnownModule;

class TwoModules : public ModuleFixture {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("zuno-two-modules-") + info->name() + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        setenv("ZUNO_REGISTRY", (dir_ / "registry").c_str(), 1);
        ModuleFixture::SetUp();
        host_->RegisterLibrary(ZUNO_SCAN3D_LIBRARY);
        host_->RegisterLibrary(ZUNO_TEMPSCAN_LIBRARY);
    }
    void TearDown() override {
        ModuleFixture::TearDown();
        std::filesystem::remove_all(dir_);
    }

    workbench::WorkbenchHost::ModuleInstance Create(const char* name) {
        auto instance = host_->CreateModule(*workbench::FindKnownModule(name));
        host_->Configure(instance, 11475, 9285);
        return instance;
    }

    workbench::RunOutcome Run(const workbench::WorkbenchHost::ModuleInstance& m,
                              const std::string& dataName) {
        workbench::RunPlan plan;
        plan.dataName = dataName;
        plan.outputDir = (dir_ / dataName).string();
        if (m.module->name == "ZUNOScan3D") {
            plan.edits = {{"QVETimeUnit", "sec"}};
            plan.regions = {{0, 20, 10}};
        } else {
            plan.edits = {{"QVETempStart", 25.0}, {"QVETempEnd", 27.0}, {"QVEEquilTime", 5.0}};
        }
        return workbench::RunMeasurement(*host_, m, plan);
    }

    static std::set<std::string> Keys(const HostMethod& method) {
        std::set<std::string> keys;
        for (int32_t k = 1; k <= method.ParamCount(); ++k) keys.insert(method.ParamDesc(k)->ID());
        return keys;
    }

    std::filesystem::path dir_;
};

TEST_F(TwoModules, InterleavedRunsKeepTheirOwnEntriesMessagesAndData) {
    auto scan = Create("ZUNOScan3D");
    auto temp = Create("ZUNOTempScan");  // its library sets up an entry registry of its own

    auto scanFirst = Run(scan, "S1");
    auto tempFirst = Run(temp, "T1");
    auto scanSecond = Run(scan, "S2");
    auto tempSecond = Run(temp, "T2");
    for (const auto* outcome : {&scanFirst, &tempFirst, &scanSecond, &tempSecond})
        ASSERT_EQ(outcome->code, 0) << outcome->failedStep;

    // Each method holds its own module's entries and only those.
    for (const auto* outcome : {&scanFirst, &scanSecond}) {
        const auto keys = Keys(*outcome->method);
        EXPECT_TRUE(keys.count("WLStart") && keys.count("ShowCorrction"));
        EXPECT_FALSE(keys.count("TempStart") || keys.count("TempEquil"));
        EXPECT_EQ(outcome->method->ModuleID(), "Tavorex3D");
    }
    for (const auto* outcome : {&tempFirst, &tempSecond}) {
        const auto keys = Keys(*outcome->method);
        EXPECT_TRUE(keys.count("TempStart") && keys.count("TempEquil"));
        EXPECT_FALSE(keys.count("WLStart") || keys.count("NrScanRegs"));
        EXPECT_EQ(outcome->method->ModuleID(), "VAVoruVura");
    }

    // Each data set holds its own module's results.
    EXPECT_EQ(scanSecond.data->DimLength(2), 3);  // scans at 0, 10, 20 s
    EXPECT_EQ(tempSecond.data->DimLength(1), 3);  // 25, 26, 27 °C
    EXPECT_EQ(scanFirst.data->ResultCount(3), 1);
    EXPECT_EQ(tempFirst.data->ResultCount(3), 1);

    // One message, one code: both libraries registered "InstOffline" with the host alike, and
    // only the temperature module added "InvGF".
    auto& messages = *host_->Services().messages;
    const int32_t offline =
        messages.MessageCode(messages.RegisterMessage("AcqModule", "InstOffline", "", 0));
    EXPECT_EQ(messages.MessageText(offline), "Instrument is offline");
}

}  // namespace
}  // namespace zuno::testing
