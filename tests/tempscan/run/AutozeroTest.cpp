// The baseline (autozero) on the simulated instrument, and the question whether an expired one
// is measured again.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ErrorNumbers.h"
#include "tempscan/UCTempScan.h"
#include "tests/tempscan/run/RunFixture.h"
#include "workbench/simulator/FaultPlan.h"

namespace zuno::tempscan::testing {
namespace {

using workbench::Fault;

// Stands in for the system clock, so the time stored with a baseline can be compared exactly and
// its age set at will. Tests move the time by assigning to now.
class FixedClock : public Clock {
  public:
    explicit FixedClock(Date now) : now(now) {}
    Date Now() override { return now; }
    Date now;
};

// Answers each question at once with the preset answer and notes its text and style. The number of
// noted questions shows whether the user would have been asked at all, and the answer may be
// changed between calls.
class FakeQuestion : public QuestionBox {
  public:
    explicit FakeQuestion(int32_t answer) : answer(answer) {}
    int32_t Ask(const std::string& text, int32_t style, const std::string&) override {
        questions.push_back(text);
        styles.push_back(style);
        return answer;
    }
    int32_t answer;
    std::vector<std::string> questions;
    std::vector<int32_t> styles;
};

class Autozero : public RunFixture {
  protected:
    void SetUp() override {
        // Must come first: the autozero is built on the context that the base fixture provides.
        RunFixture::SetUp();
        clock_ = std::make_shared<FixedClock>(DateTime::MakeDate(2024, 6, 11, 8, 0, 0));
        DateTime::SetClock(clock_);
        autozero_ = std::make_unique<TempScanAutozero>(*context_);
    }
    void TearDown() override {
        // The autozero goes before the base fixture takes down the context it was built on. Clock
        // and question box are set globally, so they are taken out here or they would still be in
        // place for the next test.
        autozero_.reset();
        DateTime::SetClock(nullptr);
        PlatformServices::SetQuestionBox(nullptr);
        RunFixture::TearDown();
    }

    std::shared_ptr<FixedClock> clock_;
    std::unique_ptr<TempScanAutozero> autozero_;
};

TEST_F(Autozero, StoresOneReadingAtTheWavelengthAndHandsItToTheInstrument) {
    auto method = MakeMethod({.temps = {25.0, 26.0}, .wl = 260.0});
    auto data = MakeData(*method);
    ASSERT_EQ(run_->InitMeasurement(*method, data), 0);
    // The set-up sends commands of its own, and the log compared below must hold only those of the
    // autozero.
    instrument().ClearCommandLog();
    // The planted reply is well formed here: it fixes the reading at 98.7, so the stored value can
    // be checked exactly.
    instrument().Faults().Add(Fault::Garbage("Get Intensity", "98.7,OK"));

    ASSERT_EQ(autozero_->RunAutozero(*method, data), 0);
    ASSERT_EQ(data->CorrectionCount(), 1);
    CorrectionDataPtr record = data->Correction(1);
    EXPECT_EQ(record->ID(), "BaseCorrID");
    EXPECT_EQ(record->XDesc()->ID(), "Temp");
    EXPECT_EQ(record->YDesc()->ID(), "A");
    ASSERT_EQ(record->Length(), 1);
    // The single point pairs the wavelength as X with the reading as Y.
    EXPECT_EQ(record->XValues()->Item(1), 260.0);
    EXPECT_EQ(record->YValues()->Item(1), 98.7);
    EXPECT_EQ(data->CorrectionTime(1), clock_->now);

    std::vector<std::string> commands;
    for (const auto& r : instrument().CommandLog()) commands.push_back(r.command);
    // The order counts: the instrument's own correction is off and the factor is 0.5 while the
    // intensity is read, and both are changed back only after the reading.
    EXPECT_EQ(commands,
              (std::vector<std::string>{"Set BaseCorr =Off", "Set SimFactor =0.5", "Get Intensity",
                                        "Set SimFactor =1", "Set BaseCorr =On"}));
    EXPECT_EQ(instrument().Calibrations().size(), 1u);
    EXPECT_EQ(instrument().PropertyText("BaseCorr"), "On");
    const auto shown = StatusesStartingWith("Running Autozero ...");
    EXPECT_EQ(shown.size(), 1u);
    // The last status is empty, so the progress text does not stay on display after the autozero.
    EXPECT_EQ(statuses_.back(), "");
}

TEST_F(Autozero, AMethodWithoutWavelengthStoresTheMissingMarkerAndStillRuns) {
    auto method = MakeMethod({.temps = {25.0}, .wl = std::nullopt});
    auto data = MakeData(*method);
    ASSERT_EQ(run_->InitMeasurement(*method, data), 0);

    ASSERT_EQ(autozero_->RunAutozero(*method, data), 0);
    // The missing marker takes the place of the wavelength in the record. The reading is still
    // taken once and the record gets its time, so this counts as a completed baseline.
    EXPECT_EQ(data->Correction(1)->XValues()->Item(1), Missing());
    EXPECT_EQ(Sent("Get Intensity").size(), 1u);
    EXPECT_EQ(data->CorrectionTime(1), clock_->now);
}

// A failed autozero leaves no valid baseline: the record keeps no time, and the instrument's
// own correction stays off rather than being switched on over a baseline never taken.
struct FailedExitCase {
    // A row prints as its name in test names and failures.
    friend void PrintTo(const FailedExitCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // Added after the measurement's set-up, so it strikes only the autozero.
    Fault fault;
    // True where the result must be exactly the type mismatch error; otherwise any code other than
    // 0 will do.
    bool typeMismatch;
    // The values sent to BaseCorr, in order. What the instrument holds at the end is checked apart
    // from this, since a refused command is sent but not carried out.
    std::vector<std::string> baseCorr;
    const char* baseCorrAfter;
    std::vector<std::string> simFactor;  // as the autozero left it
    bool timeStaysMissing = true;        // false: the reading was complete before the failure
};

class FailedExit : public Autozero, public ::testing::WithParamInterface<FailedExitCase> {};

TEST_P(FailedExit, EndsWhereItFailedWithTheCorrectionOff) {
    const FailedExitCase& c = GetParam();
    auto method = MakeMethod({.temps = {25.0}});
    auto data = MakeData(*method);
    ASSERT_EQ(run_->InitMeasurement(*method, data), 0);
    // The set-up has already switched the correction off, and its commands must not be counted
    // among those of the autozero.
    instrument().ClearCommandLog();
    instrument().Faults().Add(c.fault);

    const int32_t code = autozero_->RunAutozero(*method, data);
    EXPECT_NE(code, 0);
    if (c.typeMismatch) {
        EXPECT_EQ(code, ErrorNumbers::kTypeMismatch);
    }
    EXPECT_EQ(Sent("Set BaseCorr ="), c.baseCorr);
    EXPECT_EQ(instrument().PropertyText("BaseCorr"), c.baseCorrAfter);
    // A lone "0.5" means the autozero stopped before the step that sets the factor to 1; an empty
    // list means it never got as far as the reading.
    EXPECT_EQ(Sent("Set SimFactor ="), c.simFactor);
    // Where this is false the time is not checked at all, neither as missing nor as set.
    if (c.timeStaysMissing) {
        EXPECT_EQ(data->CorrectionTime(1), zuno::Missing::kDate) << "no valid time";
    }
}

// The cases fail at different points of the sequence. A refused switch-off ends it before the
// factor is set, a failed or unreadable reading ends it at 0.5, and a refused switch-on comes
// after the factor is back at 1. The text "n/a" is no number, hence the type mismatch. Case names
// become part of the test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Instrument, FailedExit,
    ::testing::Values(FailedExitCase{"FailedReading",
                                     Fault::FailWith("Get Intensity", "E197:Lamp off"),
                                     false,
                                     {"Off"},
                                     "Off",
                                     {"0.5"}},
                      FailedExitCase{"GarbageReading",
                                     Fault::Garbage("Get Intensity", "n/a"),
                                     true,
                                     {"Off"},
                                     "Off",
                                     {"0.5"}},
                      FailedExitCase{"RefusedSwitchOn",
                                     Fault::FailWith("Set BaseCorr =On", "E196:Busy").Once(),
                                     false,
                                     {"Off", "On"},
                                     "Off",
                                     {"0.5", "1"},
                                     false},
                      FailedExitCase{"RefusedSwitchOff",
                                     Fault::FailWith("Set BaseCorr =Off", "E195:Busy"),
                                     false,
                                     {"Off"},
                                     "Off",  // as the set-up left it
                                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The question goes through the control's own CorrectionRequired, with the module's texts.
TEST_F(Autozero, AnExpiredBaselineIsQuestionedAndEitherMeasuredAgainOrHandedOver) {
    auto method = MakeMethod({.temps = {25.0}});
    auto data = MakeData(*method);
    ASSERT_EQ(run_->InitMeasurement(*method, data), 0);
    // This baseline is stamped 08:00, the time set by the fixture; the ages below count from
    // there.
    ASSERT_EQ(autozero_->RunAutozero(*method, data), 0);
    ASSERT_EQ(run_->ExitMeasurement(*method), 0);

    // A control of its own on the same instrument. It gets the stored baseline only through the
    // data passed to CorrectionRequired.
    auto control = UCTempScan::Make();
    ASSERT_EQ(control->SetupModule(host_->UserConfig(), host_->UserRights()), 0);
    ASSERT_EQ(control->SetInstrument(1, host_->InstrumentInfo()), 0);

    // Still valid two hours later: reused without a question.
    auto question = std::make_shared<FakeQuestion>(Answer::kYes);
    PlatformServices::SetQuestionBox(question);
    clock_->now = DateTime::MakeDate(2024, 6, 11, 10, 0, 0);
    // The autozero has already handed over its record, so the checks below count from here.
    const size_t handed = instrument().Calibrations().size();
    EXPECT_FALSE(control->CorrectionRequired(method, data));
    EXPECT_TRUE(question->questions.empty());
    // Reusing a baseline means handing the stored record to the instrument again, even though
    // nothing is measured.
    EXPECT_EQ(instrument().Calibrations().size(), handed + 1);

    // Ten hours later it has expired (8 hours by default).
    clock_->now = DateTime::MakeDate(2024, 6, 11, 18, 0, 0);
    // Yes means that the baseline is to be measured again, so the result is true and the old
    // record is not handed over.
    EXPECT_TRUE(control->CorrectionRequired(method, data));
    ASSERT_EQ(question->questions.size(), 1u);
    EXPECT_EQ(question->questions[0],
              "Baseline was measured 2024-06-11 08:00:00\nDo you want to re-measure the baseline");
    EXPECT_EQ(question->styles[0], 4 + 32);
    EXPECT_EQ(instrument().Calibrations().size(), handed + 1);

    question->answer = Answer::kNo;
    // The time is unchanged and the baseline still expired, so the question comes again; the
    // earlier Yes is not remembered. No gives false and hands over the old record.
    EXPECT_FALSE(control->CorrectionRequired(method, data));
    EXPECT_EQ(question->questions.size(), 2u);
    EXPECT_EQ(instrument().Calibrations().size(), handed + 2);
    // The reading last handed over is the stored one, so no new value was taken in its place.
    EXPECT_EQ(instrument().Calibrations().back()->YValues()->Item(1),
              data->Correction(1)->YValues()->Item(1));
    control->ReleaseExtender();
}

}  // namespace
}  // namespace zuno::tempscan::testing
