/*
 * Drives the scan3d proxy against a scripted server and compares the exact command texts it sends.
 * Each test sets up the server's answers or statuses first, calls one proxy operation, then checks
 * the returned code and the command log, so both the wording and the order of commands are pinned.
 * Sending operations return 0 or the code of the first refused command, and send nothing after it.
 * The reading tests also check what happens to the caller's values when a read fails or brings
 * back unusable text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/instrument/ProxyFixture.h"

namespace zuno {
namespace {

using ::testing::ElementsAre;
using Proxy = scan3d::CZUNOProxy;

class ProxySetups : public ProxyFixture {};

TEST_F(ProxySetups, ScanRunsFromTheHighWavelengthDown) {
    Proxy proxy;
    EXPECT_EQ(proxy.SetupScan(600, 200, 1, 240), 0);
    EXPECT_THAT(server_->Commands(),
                ElementsAre("Set Scan.Start =600.0", "Set Scan.End =200.0",
                            "Set Scan.Interval =1.0", "Set Scan.Speed =240", "Enable Scan"));
}

// Start, end and interval always carry a fixed decimal here, but the speed does not: 240 goes out
// without a decimal point, while 7.5 and 1920.5 keep their fraction. A single fixed format for all
// scan values would break one group or the other.
TEST_F(ProxySetups, ScanSpeedGoesOutAsTheSpeedListWritesIt) {
    const struct {
        double speed;
        const char* command;
    } speeds[] = {
        {7.5, "Set Scan.Speed =7.5"},  // the slowest speed, not rounded up to 8
        {240, "Set Scan.Speed =240"},   {2880, "Set Scan.Speed =2880"},
        {0.25, "Set Scan.Speed =0.25"}, {1920.5, "Set Scan.Speed =1920.5"},
    };
    for (const auto& c : speeds) {
        SCOPED_TRACE(c.speed);
        // The log is emptied for each row, because Contains would otherwise also accept a command
        // left by an earlier speed.
        server_->ClearLog();
        Proxy proxy;
        EXPECT_EQ(proxy.SetupScan(600, 200, 1, c.speed), 0);
        EXPECT_THAT(server_->Commands(), ::testing::Contains(c.command));
    }
    // The temperature module's copy sends the same speed text before its response time.
    server_->ClearLog();
    tempscan::CZUNOProxy temp;
    EXPECT_EQ(temp.SetupScan(600, 200, 1, 7.5, 2), 0);
    EXPECT_THAT(server_->Commands(), ElementsAre("Set Scan.Start =600.0", "Set Scan.End =200.0",
                                                 "Set Scan.Interval =1.0", "Set Scan.Speed =7.5",
                                                 "Set Scan.Resp =2", "Enable Scan"));
}

// The refused end value is the second of five commands. Interval, speed and above all "Enable
// Scan" must not follow, or a scan would be enabled with a range the instrument did not accept.
TEST_F(ProxySetups, ScanSetupStopsAtTheFirstFailure) {
    server_->Script("Set Scan.End =200.0", {.status = "E5:Value out of range"});
    Proxy proxy;
    EXPECT_EQ(proxy.SetupScan(600, 200, 1, 240), CodeOf("E5"));
    EXPECT_THAT(server_->Commands(), ElementsAre("Set Scan.Start =600.0", "Set Scan.End =200.0"));
}

// Start and end have one decimal, the interval two. 120.25 is exactly representable as a double
// and still goes out as 120.3, so a tie is rounded up here; a formatter that rounds ties to the
// even digit would send 120.2.
TEST_F(ProxySetups, TimedriveIntervalHasTwoDecimals) {
    Proxy proxy;
    EXPECT_EQ(proxy.SetupTimedrive(0, 120.25, 0.5), 0);
    EXPECT_THAT(server_->Commands(), ElementsAre("Set TD.Start =0.0", "Set TD.End =120.3",
                                                 "Set TD.Interval =0.50", "Enable TD"));
    server_->ClearLog();
    // The last command can fail as well: its status becomes the result even though the three
    // values before it were accepted.
    server_->Script("Enable TD", {.status = "E6:No time drive"});
    EXPECT_EQ(proxy.SetupTimedrive(0, 60, 1), CodeOf("E6"));
}

// The status list supplies the values and the setup description decides which of them are sent and
// how. Lamp is missing from the description and is skipped. Slit goes out as 2.0 under the
// description's "0.0"; its own format "0" would have given 2.
TEST_F(ProxySetups, SetupStatusSendsOnlyWhatTheInstrumentDescribes) {
    auto setup = New<FieldList>(ProgIds::kFieldList);
    setup->Add(Field("Slit", ValueType::Number, "0.0"));
    setup->Add(Field("IntTime", ValueType::Number, "0.00"));
    // The setup description's formats apply, not the status list's.
    auto status = List({{"Slit", 2.0, "0"}, {"Lamp", Variant("D2")}, {"IntTime", 0.5}});
    Proxy proxy;
    EXPECT_EQ(proxy.SetupStatus(*status, *setup), 0);
    EXPECT_THAT(server_->Commands(), ElementsAre("Set Slit =2.0", "Set IntTime =0.50"));

    server_->ClearLog();
    server_->Script("Set Slit =2.0", {.status = "E5:Value out of range"});
    EXPECT_EQ(proxy.SetupStatus(*status, *setup), CodeOf("E5"));
    EXPECT_THAT(server_->Commands(), ElementsAre("Set Slit =2.0"));
}

// Unlike SetupStatus there is no second list to filter by, so Lamp is sent too. Slit uses its own
// format "0.0", the integer 6 goes out without decimals and the text D2 unchanged.
TEST_F(ProxySetups, SendSetupFormatsEachValueByItsDescriptor) {
    auto setup = List({{"Slit", 2.0, "0.0"}, {"Cells", int32_t{6}}, {"Lamp", Variant("D2")}});
    Proxy proxy;
    EXPECT_EQ(proxy.SendSetup(*setup), 0);
    EXPECT_THAT(server_->Commands(), ElementsAre("Set Slit =2.0", "Set Cells =6", "Set Lamp =D2"));

    server_->ClearLog();
    server_->Script("Set Cells =6", {.status = "E7:No cell changer"});
    EXPECT_EQ(proxy.SendSetup(*setup), CodeOf("E7"));
    EXPECT_THAT(server_->Commands(), ElementsAre("Set Slit =2.0", "Set Cells =6"));
}

// The return code and the value are independent: text that is not a number gives 0.0 with a
// success code, and a refused read still stores its parsed answer. Callers therefore have to look
// at the code before they use the value.
TEST_F(ProxySetups, ReadPropertyEDParsesWhateverCameBack) {
    struct Row {
        const char* status;
        const char* answer;
        const char* errorId;  // nullptr: success
        double value;
    };
    const Row rows[] = {
        {"", "12.5", nullptr, 12.5},
        {"", "not a number", nullptr, 0.0},
        {"", "", nullptr, 0.0},
        {"E3:Bad property", "7", "E3", 7.0},  // the value is parsed also after a failure
        {"#%&!", "", "#%&!", 0.0},            // a garbage status is an unknown message
    };
    auto desc = Field("Slit", ValueType::Number);
    Proxy proxy;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        server_->Script("Get Slit", {.status = row.status, .answer = row.answer});
        // No row expects 99.0, so a value that was left untouched shows up as a failure.
        Variant value = 99.0;
        int32_t code = proxy.ReadPropertyED(*desc, value);
        EXPECT_EQ(code, row.errorId ? CodeOf(row.errorId) : 0);
        EXPECT_EQ(value, Variant(row.value));
    }
}

// ReadSetup is stricter than ReadPropertyED: the entry whose read failed keeps its old 0.5 and is
// not overwritten by the parsed answer. Slit, read before the failure, keeps its new 4.0, and Lamp
// is not asked for at all.
TEST_F(ProxySetups, ReadSetupKeepsTheValueWhoseReadFailed) {
    server_->Script("Get Slit", {.answer = "4.0"});
    server_->Script("Get IntTime", {.status = "E3:Bad property", .answer = "garbage"});
    auto status = List({{"Slit", 1.0}, {"IntTime", 0.5}, {"Lamp", Variant("D2")}});
    Proxy proxy;
    EXPECT_EQ(proxy.ReadSetup(*status), CodeOf("E3"));
    EXPECT_EQ(status->ItemValue(1), Variant(4.0));
    EXPECT_EQ(status->ItemValue(2), Variant(0.5));
    EXPECT_THAT(server_->Commands(), ElementsAre("Get Slit", "Get IntTime"));
}

// The current setup is a bare sequence of values without names, so entries are matched by
// position: the first value goes to Slit, the second to Cells. Reordering the list would assign
// the values wrongly.
TEST_F(ProxySetups, UpdateCurrSetupReadsOneValuePerEntryAndSendsNothing) {
    server_->SetCurrSetup({Variant(2.0), Variant(int32_t{3})});
    auto info = List({{"Slit", 1.0}, {"Cells", int32_t{1}}});
    Proxy proxy;
    EXPECT_EQ(proxy.UpdateCurrSetup(*info), 0);
    EXPECT_EQ(info->ItemValue(1), Variant(2.0));
    EXPECT_EQ(info->ItemValue(2), Variant(int32_t{3}));
    EXPECT_TRUE(server_->Commands().empty());
}

// The update is all or nothing. In both rows the first value, 2.0, is readable, yet Slit stays at
// 1.0 because the second value is absent or not a number. Storing values one by one while reading
// would break this.
TEST_F(ProxySetups, BrokenCurrentSetupGivesACodeAndChangesNothing) {
    struct Row {
        const char* what;
        std::vector<Variant> written;
        int32_t code;
    };
    const Row rows[] = {
        {"truncated", {Variant(2.0)}, 9},
        {"not a number", {Variant(2.0), Variant("abc")}, 13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        server_->SetCurrSetup(row.written);
        auto info = List({{"Slit", 1.0}, {"IntTime", 0.5}});
        Proxy proxy;
        EXPECT_EQ(proxy.UpdateCurrSetup(*info), row.code);
        EXPECT_EQ(info->ItemValue(1), Variant(1.0));
        EXPECT_EQ(info->ItemValue(2), Variant(0.5));
    }
    // An error raised by the server during the read comes back as the return code, not as an
    // exception.
    server_->RaiseOn("ReadCurrSetup", 440);
    auto info = List({{"Slit", 1.0}});
    Proxy proxy;
    EXPECT_EQ(proxy.UpdateCurrSetup(*info), 440);
}

TEST_F(ProxySetups, ReadOrdinateWaitsTheResponseTimeThenReadsTheLeadingNumber) {
    struct Row {
        const char* answer;
        double ordinate;
    };
    const Row rows[] = {{"0.4321", 0.4321}, {"1.5;1.6", 1.5}, {"junk", 0.0}};
    Proxy proxy;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        server_->Script("Get Intensity", {.answer = row.answer});
        // Starting at -1 separates "junk", which must store 0.0, from an ordinate that was never
        // written.
        double ordinate = -1;
        EXPECT_EQ(proxy.ReadOrdinate(0.5, ordinate), 0);
        EXPECT_DOUBLE_EQ(ordinate, row.ordinate);
    }
    // One pause of the given 0.5 for each of the three reads. StartCommand is not used, so this
    // proxy reads the intensity synchronously.
    EXPECT_EQ(env_->Pauses(), (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(server_->CountOf("StartCommand"), 0);

    server_->Script("Get Intensity", {.status = "E8:Lamp off"});
    double ordinate = -1;
    EXPECT_EQ(proxy.ReadOrdinate(0.0, ordinate), CodeOf("E8"));
    EXPECT_EQ(proxy.SupportsOnlineCalibration(), Variant(true));
}

// The first argument selects how the factor is found. With 1, a concentration of 25.0 goes out as
// 0.25 and a sample without a concentration as 0.5; SetSimVal passes its 0.75 on unchanged.
TEST_F(ProxySetups, SimulationFactorComesFromTheSample) {
    auto withConc = List({{"SampleName", Variant("S1")}, {"Concentration", 25.0}});
    auto withoutConc = List({{"SampleName", Variant("S1")}});
    Proxy proxy;

    proxy.SetSimConc(1, *withConc);
    proxy.SetSimVal(1, 0.75);
    EXPECT_TRUE(server_->Commands().empty()) << "nothing is sent outside simulation";

    server_->SetSimulation(true);
    proxy.SetSimConc(1, *withConc);
    proxy.SetSimConc(1, *withoutConc);
    proxy.SetSimVal(3, 0.75);
    EXPECT_THAT(server_->Commands(),
                ElementsAre("Set SimFactor =0.25", "Set SimFactor =0.5", "Set SimFactor =0.75"));

    // With 3 no exact factor is expected, only the range from 0.1 up to but excluding 0.9. A
    // single call could fall inside by chance, hence the 50 repeats.
    for (int i = 0; i < 50; ++i) {
        server_->ClearLog();
        proxy.SetSimConc(3, *withConc);
        ASSERT_EQ(server_->Commands().size(), 1u);
        const std::string prefix = "Set SimFactor =";
        const std::string command = server_->Commands()[0];
        // rfind with position 0 matches only at the start of the text. The check has to stop the
        // test, since the number is cut out after the prefix.
        ASSERT_EQ(command.rfind(prefix, 0), 0u) << command;
        double factor = services_.num->TextToNum(command.substr(prefix.size()));
        EXPECT_GE(factor, 0.1) << command;
        EXPECT_LT(factor, 0.9) << command;
    }
}

// Both calls produce the same refused command, once from the concentration 25.0 and once from the
// value 0.25. Neither may turn the refusal into an exception.
TEST_F(ProxySetups, RefusedSimulationFactorIsIgnored) {
    server_->SetSimulation(true);
    server_->Script("Set SimFactor =0.25", {.status = "E9:Not simulating"});
    Proxy proxy;
    EXPECT_NO_THROW(proxy.SetSimConc(1, *List({{"Concentration", 25.0}})));
    EXPECT_NO_THROW(proxy.SetSimVal(1, 0.25));
}

}  // namespace
}  // namespace zuno
