/*
 * Tests how a series of scans is prepared, timed, measured and ended, with the steps talking to a
 * simulated instrument under a simulated clock. Most tests call PrepareRun, note the tick as the
 * start of the sample, run the whole sample through Measure and then compare the returned code,
 * the command log, the status lines and the stored points. Faults, stops and aborts are put in
 * place beforehand, some of them scheduled relative to that start, because Measure returns when
 * the sample is over. The parameterized tests keep their timing and failure cases in tables. The
 * last tests check the wait for a scan time and the wrapping tick arithmetic on their own.
 */
#include <cmath>
#include <string>
#include <vector>

#include "framework/base/RunSteps.h"
#include "tests/scan3d/run/RunFixture.h"

namespace zuno::scan3d::testing {
namespace {

using workbench::Fault;

// Picks the countdown lines with `from` <= tick < `to`. rfind with position 0 can match at the
// very start of the text and nowhere else, which makes it a prefix test.
std::vector<StatusLine> Countdown(const std::vector<StatusLine>& lines, int64_t from, int64_t to) {
    std::vector<StatusLine> shown;
    for (const auto& line : lines)
        if (line.tick >= from && line.tick < to && line.text.rfind("Next measurement in ", 0) == 0)
            shown.push_back(line);
    return shown;
}

// The end is exclusive here too, so callers that want the lines of the last tick as well pass that
// tick + 1.
std::vector<std::string> CountdownTexts(const std::vector<StatusLine>& lines, int64_t from,
                                        int64_t to) {
    std::vector<std::string> texts;
    for (const auto& line : Countdown(lines, from, to)) texts.push_back(line.text);
    return texts;
}

TEST_F(RunTest, PrepareRunLocksTakesTheDataAndSetsUpTheScanWithDefaults) {
    auto method = std::make_shared<HostMethodImpl>();  // no wavelength parameters at all
    auto data = std::make_shared<AcqDataImpl>();
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    // Nothing put data into the context before, so PrepareRun itself must have handed it over.
    EXPECT_EQ(context.data, data);
    EXPECT_EQ(data->InstrumentInfoCount(), 1);
    EXPECT_NE(Instrument().LockOwner(), 0);
    EXPECT_EQ(Services().env->Status(), "Setting up instrument...");
    // The list is compared as a whole, which fixes the order too: the parameters are set first and
    // the scan is enabled last. The values are the defaults for a method without wavelength
    // parameters.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"Set Scan.Start =500.0", "Set Scan.End =400.0",
                                                    "Set Scan.Interval =1.0",
                                                    "Set Scan.Speed =1920", "Enable Scan"}));
    EXPECT_EQ(run->Exit(), 0);
    EXPECT_EQ(Instrument().LockOwner(), 0);
}

// A locked instrument refuses every other client, so an unlock that fails is tried again.
TEST_F(RunTest, ExitUnlocksEvenWhenTheFirstUnlockFails) {
    // Three ways for the call to fail: an error answer, an answer that can't be read, and a raised
    // error. Each happens once, so the second attempt gets through.
    const Fault faults[] = {Fault::FailWith("LockInstrument", "E150:Lamp failure").Once(),
                            Fault::Garbage("LockInstrument", "%%garbage").Once(),
                            Fault::Raise("LockInstrument", 462, "The server is gone").Once()};
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.text);
        Instrument().Faults().Clear();
        // Each pass locks the instrument anew, which relies on the Exit of the pass before having
        // released it.
        ASSERT_EQ(run->PrepareRun(*MakeMethod({}), nullptr), 0);
        // Added after PrepareRun, so that the single failure meets the unlock in Exit and isn't
        // used up while the lock is being taken.
        Instrument().Faults().Add(fault);
        EXPECT_EQ(run->Exit(), 0);
        EXPECT_EQ(Instrument().LockOwner(), 0);
    }
}

TEST_F(RunTest, PrepareRunEndsWithTheInstrumentsCode) {
    auto method = MakeMethod({});
    // Enabling the scan is the last command of the setup, so the failure comes after the
    // parameters were accepted. The expected code is derived from the same id and text as the
    // answer.
    Instrument().Faults().Add(Fault::FailWith("Enable Scan", "E111:Invalid scan parameters"));
    EXPECT_EQ(run->PrepareRun(*method, nullptr), AnswerCode("E111", "Invalid scan parameters"));
}

// Scan k starts at its time after the start of the sample, or at once when an earlier scan
// overran it; the 32-bit tick counter may wrap on the way.
struct TimeCase {
    const char* name;
    std::string unit;
    std::vector<double> points;
    // In nm per minute. The 100 nm of the default method take 3.125 s at 1920, but 750 s at 8,
    // which is longer than the 10 minutes between two scans.
    double speed;
    // 0 leaves the counter as the host set it up.
    uint32_t startTick;
    std::vector<int64_t> starts;  // after the sample start; -1: right after the previous scan
};

class TimeSeriesTest : public RunTest, public ::testing::WithParamInterface<TimeCase> {};

// Checks each scan's start against the table, the countdown shown before it, the points stored for
// it and the name of its curve.
TEST_P(TimeSeriesTest, ScansStartAtTheirTimes) {
    const TimeCase& c = GetParam();
    if (c.startTick != 0) Services().env->SetStartTick(c.startTick);
    MethodShape shape;
    shape.unit = c.unit;
    shape.points = c.points;
    shape.speed = c.speed;
    auto method = MakeMethod(shape);
    auto data = Prepare(*method);
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    // Taken after PrepareRun, because scan times count from the start of the sample and not from
    // the setup.
    const int64_t start = Clock().Now();

    ASSERT_EQ(Measure(*method), 0);

    const auto starts = CommandTicks("Run Scan");
    // A scan is over when a read of intensities is answered with E200, the end of data. That gives
    // one end per scan, and `ends` lines up with `starts`.
    std::vector<int64_t> ends;
    for (const auto& record : Instrument().CommandLog())
        if (record.command == "Get Scan.Intensity" && record.status.rfind("E200", 0) == 0)
            ends.push_back(record.tick);
    // These sizes must match before the loop, which indexes all three lists with the same k.
    ASSERT_EQ(starts.size(), c.starts.size());
    ASSERT_EQ(ends.size(), c.starts.size());
    for (size_t k = 0; k < starts.size(); ++k) {
        SCOPED_TRACE("scan " + std::to_string(k + 1));
        if (c.starts[k] >= 0) {
            EXPECT_EQ(starts[k] - start, c.starts[k]);
        } else {
            // The first scan has no predecessor, so -1 in its place would make ends[k - 1]
            // invalid.
            ASSERT_GT(k, 0u);
            // An overrun scan starts in the very tick in which the previous one ended, without a
            // countdown line in between.
            EXPECT_EQ(starts[k], ends[k - 1]);
            EXPECT_TRUE(CountdownTexts(statuses, ends[k - 1], starts[k] + 1).empty());
        }
        // An entry of -1 never passes this test, so the countdown is checked just for scans that
        // really had to wait.
        if (k > 0 && c.starts[k] > ends[k - 1] - start) {
            // The countdown shows the whole seconds left, about once a second, and waits the
            // last one in one piece.
            auto shown = Countdown(statuses, ends[k - 1], starts[k]);
            ASSERT_FALSE(shown.empty());
            for (const auto& line : shown)
                EXPECT_EQ(line.text, "Next measurement in " +
                                         std::to_string((starts[k] - line.tick) / 100) + " s");
            EXPECT_LE(starts[k] - shown.back().tick, 200);
            // If the first line comes with 500 ticks left, the lines read 5, 4, 3 and 2 s, which
            // makes 500 / 100 - 1 = 4. The last 100 ticks pass without a line of their own.
            EXPECT_EQ(static_cast<int64_t>(shown.size()),
                      (starts[k] - shown.front().tick) / 100 - 1);
        }
        EXPECT_EQ(StoredPoints(*data, 3, 1, static_cast<int32_t>(k + 1)), 11);
        // The curve is named after the sample, with the scan point and its unit in brackets, for
        // example "S1(10m)".
        EXPECT_EQ(context.graph->CurveName(static_cast<int32_t>(k + 1)),
                  "S1(" + ModMain::Num().NumToText(c.points[k], "", true) + c.unit + ")");
    }
    EXPECT_TRUE(data->Measured(3, 1));
    EXPECT_EQ(context.newDataAvail, static_cast<int>(c.points.size()));
}

// Starts are in ticks: 10 m is 10 * 60 * 100 = 60000, 30 s is 3000 and 1 h is 360000; "min" means
// the same as "m". In PassedTarget 0.01 m is 60 ticks, long gone when the first scan ends after
// about 3 s. At speed 8 a scan takes 75000 ticks, so the targets 60000 and 120000 have both passed
// when their turn comes. The two wrap cases start the counter 29999 ticks below the signed or
// unsigned maximum, so it wraps during the wait for scan 2.
INSTANTIATE_TEST_SUITE_P(
    Units, TimeSeriesTest,
    ::testing::Values(
        TimeCase{"Minutes", "m", {0, 10, 20}, 1920, 0, {0, 60000, 120000}},
        TimeCase{"SlowScansOverrunTheirTimes", "m", {0, 10, 20}, 8, 0, {0, -1, -1}},
        TimeCase{"Seconds", "s", {0, 30}, 1920, 0, {0, 3000}},
        TimeCase{"MinutesWritten", "min", {0, 2}, 1920, 0, {0, 12000}},
        TimeCase{"Hours", "h", {0, 1}, 1920, 0, {0, 360000}},
        TimeCase{"PassedTarget", "m", {0, 0.01}, 1920, 0, {0, -1}},
        TimeCase{"SignedWrap", "m", {0, 10, 20}, 1920, 0x7FFFFFFFu - 29999u, {0, 60000, 120000}},
        TimeCase{"UnsignedWrap", "m", {0, 10, 20}, 1920, 0xFFFFFFFFu - 29999u, {0, 60000, 120000}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the command log for each scan: set the temperature, read it until it is close enough,
// wait out the equilibration time, start the scan.
TEST_F(RunTest, TemperatureSeriesWaitsWithinToleranceThenForTheEquilibration) {
    MethodShape shape;
    shape.kind = "Temp";
    shape.unit = "°C";
    shape.points = {30, 40};
    shape.equil = {60, 120};
    auto method = MakeMethod(shape);
    auto data = Prepare(*method);
    ASSERT_EQ(run->PrepareRun(*method, data), 0);

    ASSERT_EQ(Measure(*method), 0);

    const auto& log = Instrument().CommandLog();
    const auto starts = CommandTicks("Run Scan");
    ASSERT_EQ(starts.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("scan " + std::to_string(k + 1));
        const std::string set = "Set TempSet =" + std::string(k == 0 ? "30.0" : "40.0");
        size_t setAt = 0;
        size_t lastRead = 0;
        int reads = 0;
        // Looks no further than the start of scan k. The last read found is then the one that
        // ended the wait for its temperature.
        for (size_t i = 0; i < log.size() && log[i].tick <= starts[k]; ++i) {
            // Counting begins again at the set command, so reads that belong to the previous
            // temperature don't count for this one.
            if (log[i].command == set) setAt = i, reads = 0;
            if (log[i].command == "Get TempCurr") lastRead = i, ++reads;
        }
        // Both indexes start at 0, so this also fails if the temperature was never read.
        ASSERT_GT(lastRead, setAt);
        EXPECT_GT(reads, 1) << "the sample had to be heated";
        // The answer can hold a second value after a semicolon; the number at the front is the one
        // compared, with a tolerance of 0.5.
        EXPECT_LE(std::fabs(ModMain::Num().TextToNum(log[lastRead].answer) - shape.points[k]), 0.5);
        // Equilibration times are in seconds: 60 gives exactly 6000 ticks from the last read to
        // the start of the scan. No read falls in between, since it would then be the last one.
        EXPECT_EQ(starts[k] - log[lastRead].tick, static_cast<int64_t>(shape.equil[k] * 100));
        EXPECT_EQ(StoredPoints(*data, 3, 1, static_cast<int32_t>(k + 1)), 11);
    }
    EXPECT_EQ(context.graph->CurveName(1), "S1(30°C)");
}

// An instrument that puts its unit after the temperature is read by the number it leads with.
TEST_F(RunTest, ATemperatureAnswerWithAUnitIsReadAsItsLeadingNumber) {
    MethodShape shape;
    shape.kind = "Temp";
    shape.unit = "°C";
    shape.points = {30};
    shape.equil = {0};
    auto method = MakeMethod(shape);
    auto data = Prepare(*method);
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    // This answer is given to every read. Its first part, 30.0, equals the target, so the wait can
    // end, and the second part shows up in brackets in the status line.
    Instrument().Faults().Add(Fault::Garbage("Get TempCurr", "30.0 C;29.5 C"));

    ASSERT_EQ(Measure(*method), 0);
    EXPECT_EQ(StoredPoints(*data, 3, 1, 1), 11);
    bool shown = false;
    for (const StatusLine& line : statuses)
        shown = shown || line.text == "Waiting for temperature 30.0 current: 30.0 (29.5)";
    EXPECT_TRUE(shown);
}

// A user abort ends a wait at once and is otherwise noticed after the scan; what was stored
// stays.
struct AbortCase {
    const char* name;
    bool temperature;
    int64_t abortAt;  // after the sample start
    std::vector<int32_t> stored;
    int64_t latestEnd;  // the sample ends no later than this after its start
};

class AbortTest : public RunTest, public ::testing::WithParamInterface<AbortCase> {};

// Compares the code, how soon the sample ended and how much each scan stored, including scans that
// never started.
TEST_P(AbortTest, AbortEndsTheSampleWithItsCode) {
    const AbortCase& c = GetParam();
    MethodShape shape;
    if (c.temperature) {
        shape.kind = "Temp";
        shape.unit = "°C";
        shape.points = {30, 40, 50};
        shape.equil = {60, 60, 60};
    } else {
        shape.points = {0, 10, 20};
    }
    auto method = MakeMethod(shape);
    auto data = Prepare(*method);
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    const int64_t start = Clock().Now();
    // Scheduled before Measure, so that the request comes up in simulated time while the sample is
    // running.
    ScheduleAbort(start + c.abortAt);

    EXPECT_EQ(Measure(*method), AbortCode());

    EXPECT_LE(Clock().Now() - start, c.latestEnd);
    int scans = 0;
    for (size_t k = 0; k < c.stored.size(); ++k) {
        EXPECT_EQ(StoredPoints(*data, 3, 1, static_cast<int32_t>(k + 1)), c.stored[k]) << k + 1;
        // A scan counts as run if points are expected of it. The start commands and the new-data
        // events must both come to this number.
        if (c.stored[k] > 0) ++scans;
    }
    EXPECT_EQ(CommandTicks("Run Scan").size(), static_cast<size_t>(scans));
    EXPECT_EQ(context.newDataAvail, scans);
}

// At 30000 scan 1 is done and scan 2 is due at 60000; the countdown has to end within 100 ticks.
// At 60150 scan 2 is halfway through its 3 s: it still stores all 11 points, and scan 3 never
// starts. At 1000 the first temperature hasn't been reached, so nothing is stored, and the wait
// has to end within 50 ticks.
INSTANTIATE_TEST_SUITE_P(
    Moments, AbortTest,
    ::testing::Values(AbortCase{"DuringTheCountdown", false, 30000, {11, 0, 0}, 30100},
                      AbortCase{"DuringAScan", false, 60150, {11, 11, 0}, 61000},
                      AbortCase{"DuringTheTemperatureWait", true, 1000, {0, 0, 0}, 1050}),
    [](const auto& info) { return std::string(info.param.name); });

// The end of data is how a scan normally finishes, so even without any values the sample ends with
// 0 and the event is raised.
TEST_F(RunTest, AFirstReadAtTheEndOfDataStoresNothingAndStillReports) {
    auto method = MakeMethod({});
    auto data = Prepare(*method);
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    Instrument().Faults().Add(Fault::FailWith("Get Scan.Intensity", "E200:End of data").Once());

    EXPECT_EQ(Measure(*method), 0);
    EXPECT_EQ(StoredPoints(*data, 3, 1, 1), 0);
    EXPECT_EQ(context.newDataAvail, 1);
}

TEST_F(RunTest, OnlyResultTypesOneAndThreeAreMarkedMeasured) {
    for (ResType type : {1, 2, 3}) {
        SCOPED_TRACE("type " + std::to_string(type));
        // Each pass needs a fresh method and fresh data, or points stored for one type would still
        // be there for the next.
        auto method = MakeMethod({});
        auto data = Prepare(*method);
        // The context lasts for the whole test, so its count has to start again for each type.
        context.newDataAvail = 0;
        ASSERT_EQ(run->PrepareRun(*method, data), 0);
        ASSERT_EQ(Measure(*method, type), 0);
        EXPECT_EQ(StoredPoints(*data, type, 1, 1), 11);
        // Type 2 stores its points and raises the event like the others; just the mark is left
        // out.
        EXPECT_EQ(data->Measured(type, 1), type != 2);
        EXPECT_EQ(context.newDataAvail, 1);
    }
}

TEST_F(RunTest, TheViewsGrowWithEveryReadInScanOrder) {
    auto method = MakeMethod({});  // 11 points, about 3 s of scanning
    auto data = Prepare(*method);
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    ASSERT_EQ(Measure(*method), 0);

    const auto& curve = context.graph->CurveAt(1);
    // Asserted before the points are read by index. Points of a curve count from 0, whereas the
    // curves, table cells and data points count from 1.
    ASSERT_EQ(curve.size(), 11u);
    EXPECT_EQ(curve.X(0), 500);
    EXPECT_EQ(curve.X(10), 400);
    const auto& result = data->Results().front();
    for (int32_t i = 1; i <= 11; ++i) {
        // Value i of the scan belongs to the i-th highest wavelength: table row 12 - i, point
        // 12 - i of the data.
        EXPECT_EQ(context.table->Cell(2, 12 - i).AsDouble(), curve.Y(i - 1)) << i;
        EXPECT_EQ(result.At(12 - i, 1), curve.Y(i - 1)) << i;
    }
    // One redraw per read that brought values, not one per value.
    int reads = 0;
    // Reads with an empty answer brought no values and don't cause a redraw, so they aren't
    // counted.
    for (const auto& record : Instrument().CommandLog())
        if (record.command == "Get Scan.Intensity" && !record.answer.empty()) ++reads;
    // Fewer reads than points means that at least one read brought several values, without which
    // the redraw count below would prove nothing.
    EXPECT_LT(reads, 11);
    EXPECT_EQ(context.graph->RedrawCount(), 1 + reads);  // AddCurve and one per read
}

TEST_F(RunTest, SurplusValuesAreDroppedNotWrittenOutOfTheGrid) {
    auto method = MakeMethod({});
    auto data = Prepare(*method);
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    std::string fifteen;
    // Builds "1.0;2.0;" and so on up to "15.0", four values more than the 11 points of the grid.
    // All values differ, so one stored in the wrong place is noticed.
    for (int i = 1; i <= 15; ++i) fifteen += (i > 1 ? ";" : "") + std::to_string(i) + ".0";
    Instrument().Faults().Add(Fault::Garbage("Get Scan.Intensity", fifteen).Once());

    ASSERT_EQ(Measure(*method), 0);
    EXPECT_EQ(context.graph->CurveAt(1).size(), 11u);
    const auto& result = data->Results().front();
    // Value 1 belongs to the highest wavelength and lands in point 11, value 11 in point 1. Values
    // 12 to 15 would fall on points 0 to -3, outside the grid.
    for (int32_t i = 1; i <= 11; ++i) {
        EXPECT_EQ(result.At(12 - i, 1), i);
        EXPECT_EQ(context.table->Cell(2, 12 - i).AsDouble(), i);
    }
}

// What arrived before the stop is stored and reported; the sample then ends with the stop's code.
TEST_F(RunTest, AStopDuringAScanEndsItWithTheStopsCodeAndKeepsWhatArrived) {
    MethodShape shape;
    shape.speed = 480;  // 12.5 s for the scan
    auto method = MakeMethod(shape);
    auto data = Prepare(*method);
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    // 600 ticks fall about in the middle of the 1250 that the scan takes, so some points have
    // arrived and others haven't.
    ScheduleStop(Clock().Now() + 600);

    EXPECT_EQ(Measure(*method), StopCode());
    EXPECT_GE(Instrument().CallCount("StopInstrument"), 1);
    const int32_t stored = StoredPoints(*data, 3, 1, 1);
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 11);
    EXPECT_EQ(context.newDataAvail, 1);
    // Highest wavelength first: the points stored are those the table shows.
    const auto& result = data->Results().front();
    for (int32_t p = 1; p <= 11; ++p) {
        const double value = result.At(p, 1);
        // Points fill up from the high end. With 5 stored, points 1 to 6 are still missing and
        // points 7 to 11 hold values.
        if (p <= 11 - stored) {
            EXPECT_EQ(value, zuno::Missing::kNumber) << p;
        } else {
            EXPECT_EQ(value, context.table->Cell(2, p).AsDouble()) << p;
        }
    }
}

// Bad answers and failing commands end the sample with a code; earlier scans stay stored, and
// an instrument that never gets there is ended by a stop or an abort.
struct FaultCase {
    const char* name;
    bool temperature;
    Fault fault;
    int64_t addAt;  // after the sample start: 3000 is in the wait before scan 2
    int32_t code;   // -1: the code of the instrument's answer E150
    std::vector<int32_t> stored;
    // If this isn't 0, the expected result is the code of the stop or abort, and `code` isn't
    // looked at.
    int stopOrAbort;  // 0 none, 1 stop, 2 abort, scheduled at 100000
};

class FaultTest : public RunTest, public ::testing::WithParamInterface<FaultCase> {};

// Runs two scans with one fault and checks the returned code along with what each scan stored.
TEST_P(FaultTest, TheSampleEndsWithACodeAndKeepsWhatWasStored) {
    const FaultCase& c = GetParam();
    MethodShape shape;
    if (c.temperature) {
        shape.kind = "Temp";
        shape.unit = "°C";
        // Both scans want the same temperature and no equilibration time, so the fault decides how
        // the waits go.
        shape.points = {30, 30};
        shape.equil = {0, 0};
    } else {
        shape.points = {0, 1};
    }
    auto method = MakeMethod(shape);
    auto data = Prepare(*method);
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    const int64_t start = Clock().Now();
    // A fault with time 0 is there before the first command of the sample. A later one comes by
    // way of the clock, which lets scan 1 finish undisturbed first.
    if (c.addAt == 0)
        Instrument().Faults().Add(c.fault);
    else
        Clock().Schedule(start + c.addAt, [this, &c] { Instrument().Faults().Add(c.fault); });
    if (c.stopOrAbort == 1) ScheduleStop(start + 100000);
    if (c.stopOrAbort == 2) ScheduleAbort(start + 100000);

    // A stop or abort takes precedence, then -1 stands for the code of the E150 answer, and
    // otherwise the number in the table is expected as it is.
    const int32_t expected = c.stopOrAbort == 1   ? StopCode()
                             : c.stopOrAbort == 2 ? AbortCode()
                             : c.code == -1       ? AnswerCode("E150", "Lamp failure")
                                                  : c.code;
    EXPECT_EQ(Measure(*method), expected);
    for (size_t k = 0; k < c.stored.size(); ++k)
        EXPECT_EQ(StoredPoints(*data, 3, 1, static_cast<int32_t>(k + 1)), c.stored[k]) << k + 1;
    if (c.stopOrAbort != 0) {
        // The end may come up to 200 ticks, or 2 s, after the request.
        EXPECT_LT(Clock().Now() - start, 100200);
    }
}

// In the time series scan 2 is due at 1 m = 6000 ticks, so a fault at 6050 hits its reads and one
// at 3000 is waiting when it starts. Unreadable intensities end the sample with 13, even with good
// values around them, and a raised error passes its own number on. Nine unreadable temperatures in
// a row are skipped, but when they go on without end the result is 13. A readable temperature that
// stays at 25 instead of 30 is no error, so these cases need a stop or an abort to finish.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{"GarbageIntensity",
                  false,
                  Fault::Garbage("Get Scan.Intensity", "abc"),
                  6050,
                  13,
                  {11, 0},
                  0},
        FaultCase{"GarbageAmongValues",
                  false,
                  Fault::Garbage("Get Scan.Intensity", "0.5;x;0.7"),
                  6050,
                  13,
                  {11, 0},
                  0},
        FaultCase{"FailedRunScan",
                  false,
                  Fault::FailWith("Run Scan", "E150:Lamp failure"),
                  3000,
                  -1,
                  {11, 0},
                  0},
        FaultCase{"FailedRead",
                  false,
                  Fault::FailWith("Get Scan.Intensity", "E150:Lamp failure"),
                  6050,
                  -1,
                  {11, 0},
                  0},
        FaultCase{"ServerCallFails",
                  false,
                  Fault::Raise("RunCommand", 1234, "server gone"),
                  3000,
                  1234,
                  {11, 0},
                  0},
        FaultCase{"ReadsBringNothingUntilStopped",
                  false,
                  Fault::Garbage("Get Scan.Intensity", ""),
                  6050,
                  0,
                  {11, 0},
                  1},
        FaultCase{
            "GarbageTemperature", true, Fault::Garbage("Get TempCurr", "warm"), 0, 13, {0, 0}, 0},
        // Only a run of unreadable temperatures ends the sample; the block's field is only
        // shown and never ends anything.
        FaultCase{"AFewGarbageTemperaturesAreSkipped",
                  true,
                  Fault::Garbage("Get TempCurr", "warm").Times(9),
                  0,
                  0,
                  {11, 11},
                  0},
        FaultCase{"EmptyTemperatureAnswersInARow",
                  true,
                  Fault::Garbage("Get TempCurr", ""),
                  0,
                  13,
                  {0, 0},
                  0},
        FaultCase{"GarbageBlockTemperatureIsOnlyShown",
                  true,
                  Fault::Garbage("Get TempCurr", "30.0;---"),
                  0,
                  0,
                  {11, 11},
                  0},
        FaultCase{"FailedTempSet",
                  true,
                  Fault::FailWith("Set TempSet =30.0", "E150:Lamp failure"),
                  0,
                  -1,
                  {0, 0},
                  0},
        FaultCase{"TemperatureNeverComesUntilStopped",
                  true,
                  Fault::Garbage("Get TempCurr", "25.0;25.0"),
                  0,
                  0,
                  {0, 0},
                  1},
        FaultCase{"TemperatureNeverComesUntilAborted",
                  true,
                  Fault::Garbage("Get TempCurr", "25.0;25.0"),
                  0,
                  0,
                  {0, 0},
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

// Waits count on the wrapping counter: a target past the wrap is still ahead.
struct WaitCase {
    const char* name;
    uint32_t startTick;
    // In ticks from the moment of the call; a negative offset puts the target in the past.
    int32_t offset;
    int64_t stopAt;  // -1: no stop
    std::vector<std::string> countdown;
    int64_t waited;
    bool stopped;
};

class WaitTest : public RunTest, public ::testing::WithParamInterface<WaitCase> {};

// Calls the wait directly, without PrepareRun or a scan, so the returned code, the time spent and
// the lines shown come from the wait alone.
TEST_P(WaitTest, WaitForScanTimeCountsDownAndReachesItsTarget) {
    const WaitCase& c = GetParam();
    Services().env->SetStartTick(c.startTick);
    const int64_t start = Clock().Now();
    if (c.stopAt >= 0) ScheduleStop(start + c.stopAt);
    // The target is a value of the 32-bit counter, which can wrap, while `start` and the measured
    // time come from the 64-bit simulated clock, which gives the true duration.
    const int32_t target = RunSteps::TickAfter(Services().env->TickCount(), c.offset);

    EXPECT_EQ(run->WaitForScanTime(target), c.stopped ? StopCode() : 0);
    EXPECT_EQ(Clock().Now() - start, c.waited);
    // The upper bound is one past the current tick, so a line shown at the very end would count as
    // well.
    EXPECT_EQ(CountdownTexts(statuses, start, Clock().Now() + 1), c.countdown);
}

// The wrap cases start 250 ticks below the signed or unsigned maximum, so the counter wraps in the
// middle of the 500 ticks and must show the same countdown as the plain case. With 150 ticks left
// the text is 150 / 100 = 1 s, and all 150 are waited at once. A stop at 150 comes after the lines
// at 0 and 100 and suppresses the one due at 200, yet the full 500 ticks are waited before the
// stop's code is returned. An abort, by contrast, ends a wait at once.
INSTANTIATE_TEST_SUITE_P(
    Targets, WaitTest,
    ::testing::Values(
        WaitCase{"Plain",
                 1000,
                 500,
                 -1,
                 {"Next measurement in 5 s", "Next measurement in 4 s", "Next measurement in 3 s",
                  "Next measurement in 2 s"},
                 500,
                 false},
        WaitCase{"AcrossTheSignedWrap",
                 0x7FFFFFFFu - 250u,
                 500,
                 -1,
                 {"Next measurement in 5 s", "Next measurement in 4 s", "Next measurement in 3 s",
                  "Next measurement in 2 s"},
                 500,
                 false},
        WaitCase{"AcrossTheUnsignedWrap",
                 0xFFFFFFFFu - 250u,
                 500,
                 -1,
                 {"Next measurement in 5 s", "Next measurement in 4 s", "Next measurement in 3 s",
                  "Next measurement in 2 s"},
                 500,
                 false},
        WaitCase{"Passed", 0x7FFFFFFFu - 50u, -100, -1, {}, 0, false},
        WaitCase{"LastSecondInOnePiece", 0, 150, -1, {"Next measurement in 1 s"}, 150, false},
        WaitCase{"StopEndsTheCountdownNotTheWait",
                 0,
                 500,
                 150,
                 {"Next measurement in 5 s", "Next measurement in 4 s"},
                 500,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// The sum is rounded, not the offset: rounding 0.5 to 0 first would turn TickAfter(1, 0.5) into 1
// instead of 2.
TEST(TickAfterTest, RoundsTheSumHalvesToEvenAndWraps) {
    EXPECT_EQ(RunSteps::TickAfter(1, 0.5), 2);  // 1.5 -> 2
    EXPECT_EQ(RunSteps::TickAfter(2, 0.5), 2);  // 2.5 -> 2
    EXPECT_EQ(RunSteps::TickAfter(3, 0.5), 4);
    // The sum is -2.5, and the even neighbour is -2, so the rule holds below zero too.
    EXPECT_EQ(RunSteps::TickAfter(-3, 0.5), -2);
    EXPECT_EQ(RunSteps::TickAfter(10, 0.4), 10);
    EXPECT_EQ(RunSteps::TickAfter(INT32_MAX, 1), INT32_MIN);
    // Ten ticks lead to INT32_MAX and one more to INT32_MIN, which leaves 60000 - 11 = 59989 to go
    // beyond it.
    EXPECT_EQ(RunSteps::TickAfter(INT32_MAX - 10, 60000), INT32_MIN + 59989);
    // The distance is taken across the wrap: 4 ticks to INT32_MAX, 1 to INT32_MIN and 5 more make
    // 10. With the arguments swapped the sign turns round.
    EXPECT_EQ(RunSteps::TicksBetween(INT32_MAX - 4, INT32_MIN + 5), 10);
    EXPECT_EQ(RunSteps::TicksBetween(INT32_MIN + 5, INT32_MAX - 4), -10);
    // Passing INT32_MAX by a moderate offset wraps, but an offset of 3e9, which doesn't fit into
    // 32 bits itself, raises error 6.
    try {
        (void)RunSteps::TickAfter(0, 3e9);
        ADD_FAILURE() << "no overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 6);
    }
}

}  // namespace
}  // namespace zuno::scan3d::testing
