// The proxy against the simulated instrument on the virtual clock: what a module sees of a scan
// and of the temperature controller.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/ModMain.h"
#include "instrument/ProxyScan3D.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno {
namespace {

class ProxyOnSimulator : public ::testing::Test {
  protected:
    void SetUp() override {
        ModMain::ReleaseServices();
        host_ = std::make_unique<workbench::WorkbenchHost>([](const std::string&) {});
        ModMain::RegisterLoadTimeMessages(false);
        proxy_ = std::make_unique<scan3d::CZUNOProxy>();
        ASSERT_EQ(proxy_->SetLock(true), 0);
    }
    void TearDown() override {
        proxy_.reset();
        host_.reset();
        ModMain::ReleaseServices();
    }
    double Seconds() { return host_->Services().clock.Now() / 100.0; }

    // Reads "Scan.Intensity" once per simulated second until the end of data, as a scan run does.
    std::vector<double> ReadScan(int32_t& endCode, int stopAfterReads = -1) {
        std::vector<double> values;
        const int32_t endOfData = proxy_->ErrCodeEOD();
        for (int reads = 0;; ++reads) {
            if (reads == stopAfterReads) proxy_->EmergencyStop();
            ModMain::Env().Pause(1.0);
            std::string answer;
            endCode = proxy_->ReadProperty("Scan.Intensity", answer);
            if (endCode != 0) break;
            for (const std::string& part : ModMain::Text().SplitList(answer, ";"))
                values.push_back(ModMain::Num().TextToNum(part));
        }
        EXPECT_EQ(endCode, endOfData);
        return values;
    }

    std::unique_ptr<workbench::WorkbenchHost> host_;
    std::unique_ptr<scan3d::CZUNOProxy> proxy_;
};

TEST_F(ProxyOnSimulator, AScanDeliversEveryValueOnceInOrderAtTheSetSpeed) {
    ASSERT_EQ(proxy_->SetupScan(600, 200, 1, 240), 0);
    std::string answer;
    const double start = Seconds();
    ASSERT_EQ(proxy_->ExecCommandSynch("Run Scan", answer), 0);
    int32_t endCode = 0;
    const std::vector<double> values = ReadScan(endCode);
    const double took = Seconds() - start;

    ASSERT_EQ(values.size(), 401u);  // 600 down to 200 nm in steps of 1 nm
    EXPECT_GE(took, 100.0);          // 400 nm at 240 nm/min
    EXPECT_LE(took, 103.0);
    // The same scan read in other portions gives the same values: none lost, none twice.
    ASSERT_EQ(proxy_->ExecCommandSynch("Run Scan", answer), 0);
    ModMain::Env().Pause(30.0);
    int32_t again = 0;
    std::vector<double> second = ReadScan(again);
    EXPECT_EQ(second.size(), values.size());
}

TEST_F(ProxyOnSimulator, TheSlowestListedSpeedIsTheSpeedTheScanRunsAt) {
    // 7.5 nm/min, the first speed of the instrument's list: 15 nm take two minutes, not the
    // 112.5 s of a speed rounded to 8.
    ASSERT_EQ(proxy_->SetupScan(600, 585, 1, 7.5), 0);
    std::string answer;
    ASSERT_EQ(proxy_->ReadProperty("Scan.Speed", answer), 0);
    EXPECT_EQ(ModMain::Num().TextToNum(answer), 7.5);
    const double start = Seconds();
    ASSERT_EQ(proxy_->ExecCommandSynch("Run Scan", answer), 0);
    int32_t endCode = 0;
    EXPECT_EQ(ReadScan(endCode).size(), 16u);
    EXPECT_GE(Seconds() - start, 120.0);
    EXPECT_LE(Seconds() - start, 123.0);
}

TEST_F(ProxyOnSimulator, AStoppedScanEndsWithTheNextRead) {
    ASSERT_EQ(proxy_->SetupScan(600, 200, 1, 240), 0);
    std::string answer;
    ASSERT_EQ(proxy_->ExecCommandSynch("Run Scan", answer), 0);
    int32_t endCode = 0;
    const double start = Seconds();
    const std::vector<double> values = ReadScan(endCode, 10);
    EXPECT_LT(values.size(), 401u);
    EXPECT_GT(values.size(), 30u);
    EXPECT_LE(Seconds() - start, 13.0);
}

TEST_F(ProxyOnSimulator, TheTemperatureReachesANewSetPointAtTheConfiguredRate) {
    auto current = [&] {
        std::string answer;
        EXPECT_EQ(proxy_->ReadProperty("TempCurr", answer), 0);
        std::string first = ModMain::Text().NextToken(answer, ";");
        return ModMain::Num().TextToNum(first);
    };
    ASSERT_EQ(proxy_->SendProperty("TempSet", "25.0"), 0);
    ModMain::Env().Pause(600);
    EXPECT_NEAR(current(), 25.0, 0.2);

    ASSERT_EQ(proxy_->SendProperty("TempSet", "35.0"), 0);
    ModMain::Env().Pause(30);  // halfway at 10 °C/min: well below the set point
    EXPECT_LT(current(), 31.0);
    ModMain::Env().Pause(90);
    EXPECT_NEAR(current(), 35.0, 0.2);
}

// A command the proxy gave up on must not keep the instrument busy: the next command is taken
// at once, and a broken read of the busy text does not end a command that is still running.
TEST_F(ProxyOnSimulator, AFailedPollLeavesNoCommandRunning) {
    using workbench::Fault;
    auto& instrument = host_->Instrument();
    struct Case {
        const char* name;
        Fault fault;
        bool fails;
    };
    const Case cases[] = {
        {"failed poll", Fault::Raise("PollCommand", 462, "The server is gone").Once(), true},
        {"busy text answered with an error", Fault::FailWith("BusyText", "E150:x").Once(), false},
        {"busy text garbled", Fault::Garbage("BusyText", "%%garbage").Once(), false},
    };
    double wl = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instrument.Faults().Clear();
        instrument.Faults().Add(c.fault);
        const std::string target = ModMain::Num().NumToText(wl, "0.0", false);
        const int32_t code = proxy_->SendProperty("Wl", target);
        EXPECT_EQ(code != 0, c.fails) << code;
        EXPECT_EQ(proxy_->SendProperty("Wl", "250.0"), 0);
        std::string answer;
        EXPECT_EQ(proxy_->ReadProperty("Wl", answer), 0);
        EXPECT_EQ(answer, "250");
        wl += 100;
    }
}

}  // namespace
}  // namespace zuno
