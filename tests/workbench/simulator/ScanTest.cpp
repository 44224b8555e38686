/*
 * Checks how a scan or time drive delivers its points through "Get Scan.Intensity". A run is set
 * up, enabled and then started with "Run Scan"; after that, points become available as the virtual
 * clock advances, and each read returns those measured since the previous read, joined by
 * semicolons. A read with nothing new succeeds with an empty answer, while a finished and fully
 * read run answers with the end-of-data status. The expected counts follow from speed, interval
 * and elapsed ticks, at 100 ticks a second.
 */
#include <cmath>

#include "tests/workbench/simulator/SimulatorFixture.h"

namespace zuno::workbench::testing {
namespace {

class Scan : public SimulatorFixture {
  protected:
    void SetupScan600To200() {
        // 400 nm in steps of 1 nm make 401 points, and 240 nm/min make four of them a second, so a
        // run lasts 100 s. The run is not started here, so each test chooses the tick at which it
        // begins.
        Setup({"Set Scan.Start =600.0", "Set Scan.End =200.0", "Set Scan.Interval =1.0",
               "Set Scan.Speed =240", "Enable Scan"});
    }

    // Reads "Scan.Intensity" every `stepTicks` until the end of data; the values in order.
    std::vector<std::string> ReadToEnd(int64_t stepTicks, int64_t* endTick = nullptr) {
        std::vector<std::string> values;
        std::string eod = server->EndOfDataText();
        // The bound keeps a scan that never reports its end from hanging the test.
        for (int i = 0; i < 100000; ++i) {
            clock.Advance(stepTicks);
            Reply r = Run("Get Scan.Intensity");
            // The end of data arrives as a status of its own, so it has to be told apart before
            // the check for success.
            if (r.status == eod) break;
            EXPECT_EQ(r.status, "");
            for (auto& v : SplitValues(r.answer)) values.push_back(v);
        }
        if (endTick) *endTick = clock.Now();
        return values;
    }
};

TEST_F(Scan, DeliversEveryValueOnceAndInOrderAtTheScanSpeed) {
    SetupScan600To200();
    ASSERT_EQ(Run("Run Scan").status, "");
    std::vector<std::string> values;
    std::string eod = server->EndOfDataText();
    int64_t endTick = 0;
    for (int second = 1; second <= 200; ++second) {
        clock.Advance(100);
        Reply r = Run("Get Scan.Intensity");
        if (r.status == eod) {
            endTick = clock.Now();
            break;
        }
        ASSERT_EQ(r.status, "") << "at " << second << " s";
        for (auto& v : SplitValues(r.answer)) values.push_back(v);
        // 240 nm/min in steps of 1 nm: four points a second, the first at the start.
        size_t measured = std::min<size_t>(401, static_cast<size_t>(4 * second + 1));
        ASSERT_EQ(values.size(), measured) << "at " << second << " s";
    }
    EXPECT_EQ(values.size(), 401u);
    EXPECT_EQ(endTick, 10100);  // the last point at 100 s, the end of data at the next read
    for (const auto& v : values) {
        ASSERT_TRUE(NumberText::Whole(v).has_value()) << v;
        EXPECT_EQ(v.size() - v.find('.') - 1, 5u) << v;  // absorbance with 5 decimals
    }

    // The same run read in other portions gives the same values in the same order.
    SimulatedInstrument twin(clock);
    // The twin shares the clock, so both instruments see the same elapsed time. It keeps its own
    // default interval, which has to agree with the 1.0 set on the other for the values to match.
    SimulatedServer twinClient(twin);
    std::string answer;
    ASSERT_EQ(twinClient.RunCommand("Set Scan.End =200", answer), "");
    ASSERT_EQ(twinClient.RunCommand("Set Scan.Start =600", answer), "");
    ASSERT_EQ(twinClient.RunCommand("Set Scan.Speed =240", answer), "");
    ASSERT_EQ(twinClient.RunCommand("Enable Scan", answer), "");
    // The twin starts 101 s later; the model is a function of time since the sample started.
    ASSERT_EQ(twinClient.RunCommand("Set SimFactor =1", answer), "");
    // Setting SimFactor on both at the same tick starts both samples together; otherwise their
    // ages would differ and so would the values.
    ASSERT_EQ(Run("Set SimFactor =1").status, "");
    SetupScan600To200();
    ASSERT_EQ(Run("Run Scan").status, "");
    ASSERT_EQ(twinClient.RunCommand("Run Scan", answer), "");
    // Reads fall every 7 s, or 28 points apart, and move the clock beyond the end of both runs.
    std::vector<std::string> again = ReadToEnd(700);
    std::vector<std::string> twinValues;
    // The clock stands still here, since the twin's points have already been measured and are
    // merely waiting to be read.
    for (int i = 0; i < 50; ++i) {
        std::string status = twinClient.RunCommand("Get Scan.Intensity", answer);
        if (status == eod) break;
        for (auto& v : SplitValues(answer)) twinValues.push_back(v);
    }
    EXPECT_EQ(again.size(), 401u);
    EXPECT_EQ(twinValues, again);
}

TEST_F(Scan, NothingNewAnswersEmptyAndEndOfDataRepeats) {
    SetupScan600To200();
    ASSERT_EQ(Run("Run Scan").status, "");
    EXPECT_EQ(SplitValues(Run("Get Scan.Intensity").answer).size(), 1u);  // the start point
    // Points are 25 ticks apart, so after 10 ticks the second one is still to come.
    clock.Advance(10);                                                    // 0.1 s: no new point
    Reply r = Run("Get Scan.Intensity");
    EXPECT_EQ(r.status, "");
    EXPECT_EQ(r.answer, "");
    clock.Advance(20000);
    // The start point was handed out by the first read, which leaves 400 of the 401.
    EXPECT_EQ(SplitValues(Run("Get Scan.Intensity").answer).size(), 400u);
    EXPECT_EQ(Run("Get Scan.Intensity").status, server->EndOfDataText());
    EXPECT_EQ(Run("Get Scan.Intensity").status, server->EndOfDataText());
}

TEST_F(Scan, StopEndsARunningScanWithTheNextRead) {
    SetupScan600To200();
    ASSERT_EQ(Run("Run Scan").status, "");
    clock.Advance(3000);
    // 30 s at four points a second, plus the start point.
    EXPECT_EQ(SplitValues(Run("Get Scan.Intensity").answer).size(), 121u);
    clock.Advance(1000);
    server->StopInstrument();
    clock.Advance(1000);  // nothing more is measured after the stop
    Reply r = Run("Get Scan.Intensity");
    EXPECT_EQ(r.status, "");
    // The 10 s between the last read and the stop gave 40 points. They are still delivered, and
    // only the read after them reports the end.
    EXPECT_EQ(SplitValues(r.answer).size(), 40u);
    EXPECT_EQ(Run("Get Scan.Intensity").status, server->EndOfDataText());
}

TEST_F(Scan, StopWithEverythingDeliveredEndsAtOnce) {
    SetupScan600To200();
    ASSERT_EQ(Run("Run Scan").status, "");
    clock.Advance(1000);
    Run("Get Scan.Intensity");
    // The read before this took the points measured so far, so no remainder has to be delivered
    // first.
    server->StopInstrument();
    EXPECT_EQ(Run("Get Scan.Intensity").status, server->EndOfDataText());
}

TEST_F(Scan, AnotherClientsStopLeavesTheLockHoldersScan) {
    auto other = NewClient();
    SetupScan600To200();
    ASSERT_EQ(server->LockInstrument(true), "");
    ASSERT_EQ(Run("Run Scan").status, "");
    // The lock holder's run goes on to its full 401 points; a stop that took effect here would
    // have left just the start point.
    other->StopInstrument();
    clock.Advance(20000);
    EXPECT_EQ(SplitValues(Run("Get Scan.Intensity").answer).size(), 401u);
}

TEST_F(Scan, RunScanRestartsAndKeepsTheEnabledSetup) {
    SetupScan600To200();
    ASSERT_EQ(Run("Run Scan").status, "");
    clock.Advance(5000);
    // Setting the range again does not change the enabled scan until it is enabled again.
    Setup({"Set Scan.End =500", "Run Scan"});
    clock.Advance(20000);
    // The 401 values show two things: the points of the interrupted run are gone, and the end is
    // still 200, since an end of 500 would give 101.
    EXPECT_EQ(SplitValues(Run("Get Scan.Intensity").answer).size(), 401u);
}

TEST_F(Scan, FineIntervalCountsTheLastPointDespiteRounding) {
    Setup({"Set Scan.Start =600", "Set Scan.End =200", "Set Scan.Interval =0.1",
           "Set Scan.Speed =2880", "Enable Scan", "Run Scan"});
    clock.Advance(100000);
    // 0.1 has no exact binary form, so 400 / 0.1 may come out slightly off 4000; cutting it down
    // to an integer could lose the point at 200 nm.
    EXPECT_EQ(SplitValues(Run("Get Scan.Intensity").answer).size(), 4001u);
}

TEST_F(Scan, TransmissionHasFourDecimals) {
    SetupScan600To200();
    Setup({"Set Ordinate =T", "Run Scan"});
    clock.Advance(1000);
    for (const auto& v : SplitValues(Run("Get Scan.Intensity").answer)) {
        EXPECT_EQ(v.size() - v.find('.') - 1, 4u) << v;
        // An answer that is not a number becomes -1 and fails the lower limit.
        double t = NumberText::Whole(v).value_or(-1);
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, 100.0);
    }
}

TEST_F(Scan, TimeDriveReadsAtTheWavelengthAtFixedTimes) {
    Setup({"Set TD.Start =0", "Set TD.End =10", "Set TD.Interval =0.5", "Enable TD", "Run Scan"});
    clock.Advance(500);
    // Drive times are in seconds: 0 to 5 s in steps of 0.5 s are 11 points, and the 10 up to 10 s
    // follow below.
    EXPECT_EQ(SplitValues(Run("Get Scan.Intensity").answer).size(), 11u);
    clock.Advance(1000);
    EXPECT_EQ(SplitValues(Run("Get Scan.Intensity").answer).size(), 10u);
    EXPECT_EQ(Run("Get Scan.Intensity").status, server->EndOfDataText());
}

TEST_F(Scan, ReadWithoutARunIsTheEndOfData) {
    // No scan was started, and the read still gives the end of data and not an error of its own.
    EXPECT_EQ(Run("Get Scan.Intensity").status, server->EndOfDataText());
}

}  // namespace
}  // namespace zuno::workbench::testing
