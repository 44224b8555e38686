/*
 * Sends text commands to the simulated instrument and checks the status and answer that come back:
 * parsing, value ranges, locking between clients, started commands that take clock time, and the
 * command log. Run works synchronously, while StartCommand and PollCommand, wrapped by
 * StartAndWait, let a test move the virtual clock between polls. A status is empty for success or
 * begins with an ID such as E103, which IdOf cuts out. Instrument state carries over from one
 * command to the next within a test, so the order of the lines matters.
 */
#include "tests/workbench/simulator/SimulatorFixture.h"

namespace zuno::workbench::testing {
namespace {

class CommandLanguage : public SimulatorFixture {};

struct Case {
    const char* command;
    const char* status;  // expected status ID, "" for success
};

TEST_F(CommandLanguage, AnswersEachCommandWithItsStatus) {
    const Case cases[] = {
        {"Set Wl =500", ""},
        {"Set Wl = 450.5", ""},  // blanks after "=" tolerated
        {"set wl =300", ""},     // verbs and keys without regard to case
        {"Set Wl =2000", "E103"},
        {"Set Wl =189.9", "E103"},
        {"Set Wl =abc", "E106"},
        {"Set Wl =5,5", "E106"},  // the decimal point is always "."
        {"Set Wl =", "E106"},
        {"Set Wl =nan", "E106"},
        {"Set Wl =+-500", "E106"},  // one sign at most, not -500
        {"Set Wl 500", "E107"},
        {"Set Foo =1", "E102"},
        {"Get Foo", "E102"},
        {"Get", "E101"},
        {"Fly away", "E101"},
        {"", "E101"},
        {"Enable Scans", "E101"},
        {"Set Slit =1.0", ""},
        {"Set Slit =3", "E103"},
        {"Set IntTime =0.05", "E103"},
        {"Set Ordinate =%T", ""},
        {"Set Ordinate =X", "E103"},
        {"Set BaseCorr =on", ""},
        {"Set TempSet =-10", ""},
        {"Set TempSet =110.1", "E103"},
        {"Set SimFactor =10", ""},
        {"Set SimFactor =-0.1", "E103"},
        {"Set Scan.Speed =7.5", ""},
        {"Set Scan.Speed =7", "E103"},
        {"Set Scan.Speed =2880", ""},
        {"Set Intensity =1", "E110"},
        {"Set TempCurr =1", "E110"},
        {"Run Scan", "E105"},
        {"Enable TD", ""},  // the power-on time drive is valid
    };
    for (const auto& c : cases) {
        // Without this a failure would show the two IDs but not the row of the table they came
        // from.
        SCOPED_TRACE(c.command);
        // A new instrument for each row keeps the rows independent: "Run Scan" expects E105, which
        // holds only while no earlier row has enabled a scan.
        SimulatedInstrument fresh(clock);
        SimulatedServer client(fresh);
        std::string answer;
        EXPECT_EQ(IdOf(client.RunCommand(c.command, answer)), c.status);
    }
}

TEST_F(CommandLanguage, GetReadsBackWhatSetStoredInItsNormalForm) {
    // Several inputs are spelled differently from the answers below: "1.0" reads back as "1", "%t"
    // as "T" and "ON" as "On".
    Setup({"Set Wl = 450.5", "Set Slit =1.0", "Set Ordinate =%t", "Set BaseCorr =ON",
           "Set IntTime =2", "Set Scan.Start =600.0", "Set TD.End =100000.0",
           "Set SimFactor =0.0000001"});
    EXPECT_EQ(Run("Get Wl").answer, "450.5");
    EXPECT_EQ(Run("Get Slit").answer, "1");
    EXPECT_EQ(Run("Get Ordinate").answer, "T");
    EXPECT_EQ(Run("Get BaseCorr").answer, "On");
    EXPECT_EQ(Run("Get IntTime").answer, "2");
    EXPECT_EQ(Run("Get scan.start").answer, "600");
    // As the instrument writes numbers: never with an exponent.
    EXPECT_EQ(Run("Get TD.End").answer, "100000");
    EXPECT_EQ(Run("Get SimFactor").answer, "0.0000001");
}

TEST_F(CommandLanguage, FailedSetKeepsTheOldValue) {
    Setup({"Set Wl =500"});
    // One value is a number out of range and the other is no number at all; neither may overwrite
    // the 500.
    EXPECT_EQ(IdOf(Run("Set Wl =1500").status), "E103");
    EXPECT_EQ(IdOf(Run("Set Wl =5x").status), "E106");
    EXPECT_EQ(Run("Get Wl").answer, "500");
}

TEST_F(CommandLanguage, ErrorTextsNameWhatIsWrong) {
    EXPECT_EQ(Run("Set Foo =1").status, "E102:Unknown property Foo");
    EXPECT_EQ(Run("Run Scan").status, "E105:No scan enabled");
    // The limits are looked for as a fragment, so the wording around them may change without
    // breaking the test.
    EXPECT_NE(Run("Set Wl =2000").status.find("190 to 1100"), std::string::npos);
    EXPECT_NE(Run("Set TD.End =-1").status.find("0 to 1000000"), std::string::npos);
}

TEST_F(CommandLanguage, EnableScanChecksTheRange) {
    Setup({"Set Scan.Start =200", "Set Scan.End =600"});
    // A scan runs downwards in wavelength, so a start of 200 below an end of 600 is refused.
    EXPECT_EQ(IdOf(Run("Enable Scan").status), "E111");
    Setup({"Set Scan.Start =600", "Set Scan.End =599.5", "Set Scan.Interval =1"});
    EXPECT_EQ(IdOf(Run("Enable Scan").status), "E111");  // not even one step
    // The start is still 600 and the interval still 1 from the lines before, so moving the end to
    // 200 is enough to make the range valid.
    Setup({"Set Scan.End =200", "Enable Scan", "Run Scan"});
    // A time drive runs the other way from a scan: its end has to lie after its start.
    Setup({"Set TD.Start =10", "Set TD.End =5"});
    EXPECT_EQ(IdOf(Run("Enable TD").status), "E112");
}

TEST_F(CommandLanguage, LockHolderExcludesOtherClients) {
    auto other = NewClient();
    std::string answer;
    EXPECT_FALSE(server->LockState());
    EXPECT_EQ(Run("Set Wl =400", *other).status, "");  // unlocked: any client

    EXPECT_EQ(server->LockInstrument(true), "");
    EXPECT_EQ(server->LockInstrument(true), "");  // locking again is harmless
    EXPECT_TRUE(other->LockState());
    EXPECT_EQ(IdOf(other->LockInstrument(true)), "E104");
    EXPECT_EQ(IdOf(Run("Get Wl", *other).status), "E104");
    // The lock holds for started commands as well as synchronous ones, and StartCommand itself
    // returns the refusal.
    EXPECT_EQ(IdOf(other->StartCommand("Set Wl =300")), "E104");
    EXPECT_EQ(Run("Set Wl =300").status, "");

    // Unlocking a lock one does not hold does nothing.
    EXPECT_EQ(other->LockInstrument(false), "");
    EXPECT_EQ(instrument.LockOwner(), server->ClientId());
    EXPECT_EQ(IdOf(Run("Get Wl", *other).status), "E104");

    EXPECT_EQ(server->LockInstrument(false), "");
    EXPECT_FALSE(other->LockState());
    EXPECT_EQ(Run("Get Wl", *other).answer, "300");
}

TEST_F(CommandLanguage, ClientThatGoesAwayReleasesItsLock) {
    auto other = NewClient();
    ASSERT_EQ(other->LockInstrument(true), "");
    // This was the last reference to the client, so it is destroyed here, without an explicit
    // unlock.
    other.reset();
    EXPECT_FALSE(server->LockState());
    EXPECT_EQ(server->LockInstrument(true), "");
}

TEST_F(CommandLanguage, WavelengthMoveIsBusyAtTheMonochromatorSpeed) {
    // 500 -> 600 nm at 5000 nm/min is 1.2 s, then 0.2 s to settle.
    int busy = 0;
    Reply r = StartAndWait("Set Wl =600", 10, &busy);
    EXPECT_EQ(r.status, "");
    // The move lasts 140 ticks at 100 ticks a second. Polls at ticks 0, 10, and so on to 130 find
    // it busy, which makes 14; the poll at 140 finds it complete.
    EXPECT_EQ(busy, 14);
    EXPECT_EQ(Run("Get Wl").answer, "600");

    // Synchronously it completes at once.
    int64_t before = clock.Now();
    EXPECT_EQ(Run("Set Wl =200").status, "");
    EXPECT_EQ(clock.Now(), before);
    EXPECT_EQ(Run("Get Wl").answer, "200");
}

TEST_F(CommandLanguage, StartedCommandTakesEffectWhenItCompletes) {
    ASSERT_EQ(server->StartCommand("Set Wl =1000"), "");
    EXPECT_EQ(Run("Get Wl").answer, "500");  // still moving
    // A synchronous command is answered while the move is in progress, but a second started
    // command is refused until the first is finished.
    EXPECT_EQ(IdOf(server->StartCommand("Get Wl")), "E109");
    // 500 nm take 6 s and settling 0.2 s, so 700 ticks lie beyond the 620 that the move needs.
    clock.Advance(700);
    std::string answer;
    EXPECT_EQ(server->PollCommand(answer), "");
    EXPECT_EQ(Run("Get Wl").answer, "1000");
    EXPECT_EQ(server->PollCommand(answer), "");  // nothing started any more
}

TEST_F(CommandLanguage, AsynchronousIntensityTakesTheIntegrationTime) {
    Setup({"Set IntTime =2"});
    int busy = 0;
    Reply r = StartAndWait("Get Intensity", 10, &busy);
    EXPECT_EQ(r.status, "");
    // 2 s of integration are 200 ticks, polled every 10.
    EXPECT_EQ(busy, 20);
    EXPECT_TRUE(NumberText::Whole(r.answer).has_value()) << r.answer;
}

TEST_F(CommandLanguage, StartedCommandThatFailsAnswersAtOnce) {
    EXPECT_EQ(IdOf(server->StartCommand("Set Wl =99")), "E103");
    std::string answer;
    // The refused start left nothing pending, so polling answers with success and does not repeat
    // E103.
    EXPECT_EQ(server->PollCommand(answer), "");
}

TEST_F(CommandLanguage, StopEndsAMoveWhereTheMonochromatorIs) {
    ASSERT_EQ(server->StartCommand("Set Wl =1000"), "");  // 6 s for 500 nm
    clock.Advance(300);
    server->StopInstrument();
    std::string answer;
    EXPECT_EQ(IdOf(server->PollCommand(answer)), "E108");
    double wl = NumberText::Whole(Run("Get Wl").answer).value_or(0);
    // The position is interpolated over the full 620 ticks, settling included, so 300 ticks give
    // about 741.94 and not the 750 that the 600 ticks of pure travel would give.
    EXPECT_NEAR(wl, 500 + 500 * 300.0 / 620.0, 0.01);  // 0.2 s of the 6.2 s are settling
}

TEST_F(CommandLanguage, CommandLogKeepsEveryAnswer) {
    Run("Set Wl =400");
    Run("Get Foo");
    StartAndWait("Get Wl", 10);
    const auto& log = instrument.CommandLog();
    // The started command leaves a single record, however often it was polled.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].command, "Set Wl =400");
    EXPECT_EQ(log[0].status, "");
    EXPECT_EQ(IdOf(log[1].status), "E102");
    EXPECT_TRUE(log[2].asynchronous);
    EXPECT_EQ(log[2].answer, "400");
    EXPECT_EQ(log[2].client, server->ClientId());
}

TEST_F(CommandLanguage, ABoundedCommandLogKeepsTheLatestRecords) {
    instrument.SetCommandLogLimit(4);
    for (int i = 0; i < 10; ++i) Run("Set Wl =" + std::to_string(400 + i));
    const auto& log = instrument.CommandLog();
    // The log may drop several old records at once: a size from 2 to 4 is accepted as long as the
    // latest two commands are still there in order.
    ASSERT_GE(log.size(), 2u);
    EXPECT_LE(log.size(), 4u);
    EXPECT_EQ(log.back().command, "Set Wl =409");
    EXPECT_EQ(log[log.size() - 2].command, "Set Wl =408");
}

}  // namespace
}  // namespace zuno::workbench::testing
