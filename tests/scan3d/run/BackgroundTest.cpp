/*
 * Checks when a background has to be measured again and what measuring it leaves behind. The
 * decision goes through the control, which weighs the age of the stored record against a
 * configured limit and may ask the user. The measurement runs on a prepared run against the
 * simulated instrument, and its traces are read from the data record, the command log, the table
 * and the graph. Date and user answers come from fakes that the fixture installs, so the age of a
 * record is exact. The failure cases break single steps and look at the state of the instrument
 * and the record afterwards.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "scan3d/UCScan3D.h"
#include "tests/scan3d/run/RunFixture.h"

namespace zuno::scan3d::testing {
namespace {

using workbench::Fault;

const Date kNoon = DateTime::MakeDate(2024, 6, 1, 12, 0);

// The base fixture is set up first, then the fixed clock and the fake question box are installed.
// The members share ownership of both, so a test can change the time or the answer after the code
// under test has begun to use them.
class BackgroundTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        clock_ = std::make_shared<FixedClock>(kNoon);
        DateTime::SetClock(clock_);
        questions_ = std::make_shared<FakeQuestionBox>();
        PlatformServices::SetQuestionBox(questions_);
    }

    void SetNow(Date now) { clock_->Set(now); }
    FakeQuestionBox& Questions() { return *questions_; }

    // A record without a valid time carries the library's missing value for dates, so that is what
    // an unstamped background is compared with.
    bool TimeIsMissing(const AcqData& data) {
        return data.CorrectionTime(1) == ModMain::Num().MissingValue(ValueType::Date).AsDate();
    }
    // Finds the first occurrence. A command that was not sent yields the length of the log, which
    // sorts after every real position.
    size_t IndexOf(const std::string& command) {
        auto texts = Commands();
        return static_cast<size_t>(std::find(texts.begin(), texts.end(), command) - texts.begin());
    }

  private:
    std::shared_ptr<FixedClock> clock_;
    std::shared_ptr<FakeQuestionBox> questions_;
};

// The decision before a sample, through the control itself.
struct DecisionCase {
    const char* name;
    int records;  // -1: no data at all
    // When false, a record exists but gets no time, so its age cannot be worked out.
    bool validTime;
    Date measured;
    Date now;
    // Number and interval code, such as "9 h". An empty text leaves the default limit in force.
    std::string maxBaseValid;
    int32_t answer;
    bool required;
    // Separate from the result, because a background can be required without a question, for
    // instance when no record exists.
    bool asked;
};

class DecisionTest : public BackgroundTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionTest, CorrectionRequired) {
    const DecisionCase& c = GetParam();
    auto control = UCScan3D::Make();
    Host().InstrumentInfo()->SetConfigValue("MaxBaseValid", c.maxBaseValid);
    ASSERT_EQ(control->SetInstrument(1, Host().InstrumentInfo()), 0);
    auto method = MakeMethod({});
    std::shared_ptr<AcqDataImpl> data;
    if (c.records >= 0) {
        // For -1 records the pointer stays null, which is how the control is told that there is no
        // data.
        data = Prepare(*method);
        data->SetCorrectionCount(c.records);
        if (c.records > 0 && c.validTime) data->SetCorrectionTime(1, c.measured);
    }
    SetNow(c.now);
    Questions().answer = c.answer;

    EXPECT_EQ(control->CorrectionRequired(method, data), c.required);
    // The number of questions is checked as well as the result, since a needless question can lead
    // to the right answer by chance.
    EXPECT_EQ(Questions().questions.size(), c.asked ? 1u : 0u);
    // A background that is kept goes to the instrument.
    EXPECT_EQ(Instrument().CallCount("ApplyCalibration"), c.required ? 0 : 1);
    if (c.asked) {
        EXPECT_EQ(Questions().questions.front(), "Background correction was performed " +
                                                     ModMain::Num().DateToText(c.measured, "") +
                                                     "\nDo you want to re-measure the background");
        EXPECT_EQ(Questions().lastStyle, 4 + 32);
    }
}

const Date kEarly = DateTime::MakeDate(2024, 6, 1, 10, 59);
const Date kLate = DateTime::MakeDate(2024, 6, 1, 19, 1);
// Seven hours after kEarly, which the default limit still accepts. kLate is 8 hours and 2 minutes
// after it, which the default rejects and "9 h" accepts.
const Date kSevenHoursLater = DateTime::MakeDate(2024, 6, 1, 17, 59);

// Where no question is expected, the prepared answer is the one that would turn the result round:
// No where a background is required, Yes where it is kept. A question asked by mistake therefore
// fails the result check too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecisionTest,
    ::testing::Values(
        DecisionCase{"NoData", -1, false, kEarly, kLate, "", Answer::kNo, true, false},
        DecisionCase{"NoRecord", 0, false, kEarly, kLate, "", Answer::kNo, true, false},
        DecisionCase{"NoValidTime", 1, false, kEarly, kEarly, "", Answer::kNo, true, false},
        DecisionCase{"ZeroHours", 1, true, kEarly, kEarly, "0 h", Answer::kNo, true, false},
        DecisionCase{"SevenHoursWithTheDefault", 1, true, kEarly, kSevenHoursLater, "",
                     Answer::kYes, false, false},
        DecisionCase{"ExpiredAndYes", 1, true, kEarly, kLate, "", Answer::kYes, true, true},
        DecisionCase{"ExpiredAndNo", 1, true, kEarly, kLate, "", Answer::kNo, false, true},
        DecisionCase{"WithinAnExplicitLimit", 1, true, kEarly, kLate, "9 h", Answer::kYes, false,
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackgroundTest, AnUnknownIntervalCodeReachesTheCaller) {
    auto control = UCScan3D::Make();
    // The number can be read but the interval code is unknown. The error has to come out of the
    // decision instead of being taken as a yes or a no.
    Host().InstrumentInfo()->SetConfigValue("MaxBaseValid", "8 fortnights");
    ASSERT_EQ(control->SetInstrument(1, Host().InstrumentInfo()), 0);
    auto method = MakeMethod({});
    auto data = Prepare(*method);
    data->SetCorrectionCount(1);
    data->SetCorrectionTime(1, kEarly);
    SetNow(kLate);
    try {
        (void)control->CorrectionRequired(method, data);
        // Reached when nothing was thrown. Without it, a decision that quietly returned would pass
        // this part of the test.
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 5);
    }
    EXPECT_EQ(Instrument().CallCount("ApplyCalibration"), 0);
}

class MeasureTest : public BackgroundTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MeasureTest, TheBackgroundIsStoredStampedHandedOverAndShown) {
    const bool keep = GetParam();
    context.showBackground = true;
    context.keepResults = keep;
    auto method = MakeMethod({});
    auto data = Prepare(*method);
    // Counted before the run is prepared, so the background column can be expected exactly one
    // place further on.
    const int32_t columns = context.table->ColCount();
    ASSERT_EQ(run->PrepareRun(*method, data), 0);

    ASSERT_EQ(background->MeasureBackground(*method, data), 0);

    ASSERT_EQ(data->CorrectionCount(), 1);
    auto record = data->Correction(1);
    EXPECT_EQ(record->ID(), "BaseCorrID");
    EXPECT_EQ(record->XDesc()->ID(), "Wl");
    EXPECT_EQ(record->YDesc()->ID(), "A");
    EXPECT_EQ(record->Length(), 11);
    ASSERT_EQ(record->XValues()->Count(), 11);
    ASSERT_EQ(record->YValues()->Count(), 11);
    // The scan runs from High down to Low, so value 1 belongs to 500 and value 11 to 400.
    EXPECT_EQ(record->XValues()->Item(1), 500);
    EXPECT_EQ(record->XValues()->Item(11), 400);
    // The stamp is taken from the fixed clock, which stands at noon and makes an exact comparison
    // possible.
    EXPECT_EQ(data->CorrectionTime(1), kNoon);
    EXPECT_EQ(Instrument().CallCount("ApplyCalibration"), 1);
    EXPECT_EQ(Instrument().PropertyText("BaseCorr"), "On");

    // Off for the scan, simulated at 0.1 and back to 1, on again at the end.
    const size_t scan = IndexOf("Run Scan");
    // The correction must be off before the scan starts, or the background would be measured with
    // a correction already applied to it.
    EXPECT_LT(IndexOf("Set BaseCorr =Off"), scan);
    EXPECT_LT(IndexOf("Set SimFactor =0.1"), scan);
    EXPECT_GT(IndexOf("Set SimFactor =1"), scan);
    EXPECT_EQ(Commands().back(), "Set BaseCorr =On");
    EXPECT_EQ(Services().env->Status(), "");

    ASSERT_EQ(context.table->ColCount(), columns + 1);
    const int32_t column = columns + 1;
    EXPECT_EQ(context.table->ColDesc(column)->ID(), "ABase");
    EXPECT_EQ(context.table->ColDesc(column)->Name(), "Absorbance(Background)");
    EXPECT_EQ(context.table->ColWidth(column), 1300);
    // The table counts up from the lowest wavelength while the record counts down, so the rows are
    // mirrored: value 1 (500) is in row 11 and value 11 (400) in row 1.
    for (int32_t j = 1; j <= 11; ++j)
        EXPECT_EQ(context.table->Cell(column, 12 - j).AsDouble(), record->YValues()->Item(j));
    ASSERT_EQ(context.graph->CurveCount(), 1);
    // The data's name stands before the curve's name only when results are kept.
    EXPECT_EQ(context.graph->CurveName(1), (keep ? "D1." : "") + record->Name());
    EXPECT_EQ(context.graph->CurveAt(1).YValues(), record->YValues()->Values());
}

INSTANTIATE_TEST_SUITE_P(KeepResults, MeasureTest, ::testing::Bool());

TEST_F(BackgroundTest, WithoutShowBackgroundTheViewsStayAsTheyWere) {
    auto method = MakeMethod({});
    auto data = Prepare(*method);
    // A copy taken before the run is prepared, so a column added by either step would show up as a
    // difference.
    const auto before = context.table->GetTableData().columns;
    ASSERT_EQ(run->PrepareRun(*method, data), 0);

    ASSERT_EQ(background->MeasureBackground(*method, data), 0);
    // The record is filled all the same: showing the background is optional, storing it is not.
    EXPECT_EQ(data->Correction(1)->YValues()->Count(), 11);
    EXPECT_EQ(context.table->GetTableData().columns, before);
    EXPECT_EQ(context.graph->CurveCount(), 0);
}

// Every way out of a failed background measurement switches the instrument's correction on
// again and leaves a record that is not taken for valid.
struct FailCase {
    const char* name;
    // Left empty in the stop case, where it is not installed.
    Fault fault;
    bool stop;     // a stop request during the scan instead of a fault
    int32_t code;  // -1: the code of E150
    bool stamped;  // the scan was complete before the step that failed
};

class FailTest : public BackgroundTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailTest, BaseCorrIsOnAgain) {
    const FailCase& c = GetParam();
    context.showBackground = true;
    auto method = MakeMethod({});
    auto data = Prepare(*method);
    // Preparation has to succeed before the fault is installed, so that the fault meets the
    // background measurement and not the steps leading up to it.
    ASSERT_EQ(run->PrepareRun(*method, data), 0);
    // The stop is timed on the fixture's own clock, which moves on during the scan. The date clock
    // of this file stands still.
    if (c.stop)
        ScheduleStop(Clock().Now() + 150);
    else
        Instrument().Faults().Add(c.fault);

    // The codes for the stop and for E150 are looked up while the test runs, so the table carries
    // 0 and -1 in their place.
    const int32_t expected = c.stop         ? StopCode()
                             : c.code == -1 ? AnswerCode("E150", "Lamp failure")
                                            : c.code;
    EXPECT_EQ(background->MeasureBackground(*method, data), expected);
    EXPECT_EQ(Instrument().PropertyText("BaseCorr"), "On");
    // Only a failure after the complete scan may leave a time on the record. With a time on a
    // partial scan, the next decision could take it for a valid background.
    EXPECT_EQ(TimeIsMissing(*data), !c.stamped);
}

// The last case fails just the first attempt to switch on. The correction can still end up on
// through a further attempt, but the failure's code has to be returned. The early end of data
// starts at the third read, so some values have arrived by then.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailTest,
    ::testing::Values(
        FailCase{"SwitchingOff", Fault::FailWith("Set BaseCorr =Off", "E150:Lamp failure"), false,
                 -1, false},
        FailCase{"SimulationValue", Fault::Raise("SimulationActive", 1234, "gone"), false, 1234,
                 false},
        FailCase{"StartingTheScan", Fault::FailWith("Run Scan", "E150:Lamp failure"), false, -1,
                 false},
        FailCase{"ReadingTheScan", Fault::FailWith("Get Scan.Intensity", "E150:Lamp failure"),
                 false, -1, false},
        FailCase{"GarbageValues", Fault::Garbage("Get Scan.Intensity", "0.1;zz"), false, 13, false},
        FailCase{"StoppedScan", Fault{}, true, 0, false},
        // The instrument reports the end of data before the last wavelength.
        FailCase{"EndOfDataTooEarly",
                 Fault::FailWith("Get Scan.Intensity", "E200:End of data").From(3), false,
                 ErrorNumbers::kInvalidProcedureCall, false},
        FailCase{"SwitchingOn", Fault::FailWith("Set BaseCorr =On", "E150:Lamp failure").Once(),
                 false, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Preparing a run accepts null data, but a background has nowhere to go without it. The result is
// a code rather than an exception, and the instrument's correction is still on afterwards.
TEST_F(BackgroundTest, NoDataEndsWithACodeAndTheCorrectionOn) {
    auto method = MakeMethod({});
    ASSERT_EQ(run->PrepareRun(*method, nullptr), 0);
    EXPECT_EQ(background->MeasureBackground(*method, nullptr), 91);
    EXPECT_EQ(Instrument().PropertyText("BaseCorr"), "On");
}

}  // namespace
}  // namespace zuno::scan3d::testing
