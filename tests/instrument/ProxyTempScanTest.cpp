/*
 * Covers what sets the tempscan proxy apart from its scan3d namesake. Compile-time checks pin
 * which calls each class accepts; the tests then follow the response time through the setup
 * commands, the asynchronous reading of the intensity with its abort, and the choice of the
 * instrument's identity. All of them run against the scripted server of the fixture, whose log and
 * call counts are the evidence.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/instrument/ProxyFixture.h"
#include "workbench/objects/InstInfoImpl.h"

namespace zuno {
namespace {

using ::testing::ElementsAre;
using Proxy = tempscan::CZUNOProxy;

// Each concept asks only whether the call expression compiles for P; nothing is executed.
template <class P>
concept HasReadOrdinate = requires(P p, double d) {
    p.ReadOrdinate(1.0, d);
};
template <class P>
concept HasOnlineCalibration = requires(P p) {
    p.SupportsOnlineCalibration();
};
// The tempscan version needs the response as a fifth argument. Giving that parameter a default
// value would make the four-argument call compile and break the assertion below.
template <class P>
concept HasFourArgumentScan = requires(P p) {
    p.SetupScan(1.0, 1.0, 1.0, 1.0);
};

static_assert(HasReadOrdinate<scan3d::CZUNOProxy> && !HasReadOrdinate<Proxy>);
static_assert(HasOnlineCalibration<scan3d::CZUNOProxy> && !HasOnlineCalibration<Proxy>);
static_assert(HasFourArgumentScan<scan3d::CZUNOProxy> && !HasFourArgumentScan<Proxy>);

class ProxyTempScan : public ProxyFixture {};

// The response follows the other values but still precedes the enabling command. When it is
// refused it is the last command in the log, so the scan is not enabled.
TEST_F(ProxyTempScan, ScanAndTimedriveSendTheResponseLast) {
    Proxy proxy;
    EXPECT_EQ(proxy.SetupScan(600, 200, 1, 240, 2), 0);
    EXPECT_EQ(proxy.SetupTimedrive(0, 60, 0.5, 1.5), 0);
    EXPECT_THAT(
        server_->Commands(),
        ElementsAre("Set Scan.Start =600.0", "Set Scan.End =200.0", "Set Scan.Interval =1.0",
                    "Set Scan.Speed =240", "Set Scan.Resp =2", "Enable Scan", "Set TD.Start =0.0",
                    "Set TD.End =60.0", "Set TD.Interval =0.50", "Set TD.Resp =1.5", "Enable TD"));

    server_->ClearLog();
    server_->Script("Set Scan.Resp =2", {.status = "E5:Value out of range"});
    EXPECT_EQ(proxy.SetupScan(600, 200, 1, 240, 2), CodeOf("E5"));
    EXPECT_EQ(server_->Commands().back(), "Set Scan.Resp =2");
}

// The name is compared as a whole and without regard to case: "Intensity2" takes the synchronous
// path although it begins the same way. The command keeps the caller's spelling in either case.
TEST_F(ProxyTempScan, IntensityIsReadAsynchronouslyInAnySpelling) {
    struct Row {
        const char* id;
        bool asynch;
    };
    const Row rows[] = {{"Intensity", true},
                        {"INTENSITY", true},
                        {"intensity", true},
                        {"Intensity2", false},
                        {"TempCurr", false}};
    Proxy proxy;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        server_->ClearLog();
        server_->Script(std::string("Get ") + row.id, {.answer = "0.5", .busyPolls = 1});
        std::string answer;
        EXPECT_EQ(proxy.ReadProperty(row.id, answer), 0);
        EXPECT_EQ(answer, "0.5");
        EXPECT_THAT(server_->Commands(), ElementsAre(std::string("Get ") + row.id));
        EXPECT_EQ(server_->CountOf("StartCommand"), row.asynch ? 1 : 0);
    }
}

// The module does not poll the user's abort while it reads the intensity, so the reading itself
// must give way to it: a reading that never completes is stopped by the abort.
TEST_F(ProxyTempScan, UserAbortStopsAnIntensityReading) {
    server_->Script("Get Intensity", {.answer = "0.5", .busyPolls = 1000});
    // The abort is requested from inside the third pause, while the reading is still busy. With
    // 1000 busy polls scripted, fewer than 10 polls show that the abort ended the wait. The
    // reading still returns 0, so the code alone does not reveal an abort.
    int pauses = 0;
    env_->OnPause([&](int, double) {
        if (++pauses == 3) services_.app->RequestAbort();
    });
    Proxy proxy;
    std::string answer;
    EXPECT_EQ(proxy.ReadProperty("Intensity", answer), 0);
    EXPECT_GE(server_->CountOf("StopInstrument"), 1);
    EXPECT_LT(server_->CountOf("PollCommand"), 10);
    services_.app->ClearAbort();
}

// InstID ends up with the serial S999 rather than the server's own InstID entry A123, while the
// full list keeps its three entries.
TEST_F(ProxyTempScan, InstrumentIsIdentifiedByItsSerialNumber) {
    server_->SetInstInfo(List({{"InstType", Variant("UV-2")},
                               {"InstID", Variant("A123")},
                               {"InstSerial", Variant("S999")}}));
    workbench::InstInfoImpl info;
    Proxy proxy;
    proxy.GetInstInfo(info);
    EXPECT_EQ(info.InstType(), "UV-2");
    EXPECT_EQ(info.InstID(), "S999");
    EXPECT_EQ(info.Info()->Count(), 3);
}

}  // namespace
}  // namespace zuno
