// The kit of run steps: how a code is raised and trapped, how a missing object fails, the
// wrapping tick counter, and the number at the start of an instrument's answer.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"
#include "platform/ErrorNumbers.h"
#include "tests/platform/Raised.h"

namespace zuno {
namespace {

using testing::ErrorOf;
using testing::RaisedBy;

// A registry whose CheckResult lets every code pass, as a careless host's might.
class LaxRegistry : public Implements<MessageRegistry> {
  public:
    MessageRef RegisterMessage(const std::string&, const std::string&, const std::string&,
                               int32_t) override {
        return 1;
    }
    int32_t MessageCode(MessageRef ref) const override { return ref; }
    // Records the code and returns without raising, which leaves the raising to RunSteps::Check.
    void CheckResult(int32_t code, const std::string&) override { passed.push_back(code); }
    MessageRef AnswerMessage(const std::string&, const std::string&) override { return 0; }
    void NoteCommand(const std::string&) override {}
    std::string MessageText(int32_t) const override { return {}; }
    std::vector<int32_t> passed;
};

// Puts the lax registry in the place of the host's message registry for the length of one test.
class RunStepsCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambda holds its own shared pointer to registry_, so whatever creates the class gets
        // this very object and the test can read the codes it recorded.
        ComponentRuntime::RegisterClass(ProgIds::kMessageRegistry,
                                        [r = registry_] { return UnknownPtr(r); });
        // A reference kept from an earlier test is dropped, so the next use goes to the class
        // registered above.
        ModMain::ReleaseServices();
    }
    void TearDown() override {
        ModMain::ReleaseServices();
        // The registered lambda would otherwise keep the lax registry alive and hand it to later
        // tests.
        ComponentRuntime::UnregisterClass(ProgIds::kMessageRegistry);
    }
    std::shared_ptr<LaxRegistry> registry_ = std::make_shared<LaxRegistry>();
};

TEST_F(RunStepsCheck, RaisesTheCodeALaxRegistryLetPass) {
    EXPECT_EQ(ErrorOf([] { RunSteps::Check(0x10042); }), 0x10042);
    EXPECT_EQ(ErrorOf([] { RunSteps::Check(0); }), std::nullopt);
    // The registry was asked first, both times: it may raise with its own context.
    EXPECT_EQ(registry_->passed, (std::vector<int32_t>{0x10042, 0}));
}

// A body that returns normally passes its code through unchanged, while a raised error is caught
// and its number returned in place of the code.
TEST(RunSteps, TrapCodeGivesTheRaisedNumberElseTheBodysCode) {
    EXPECT_EQ(RunSteps::TrapCode([] { return 0; }), 0);
    EXPECT_EQ(RunSteps::TrapCode([] { return 0x10007; }), 0x10007);
    EXPECT_EQ(RunSteps::TrapCode([]() -> int32_t { Raise(ErrorNumbers::kOverflow); }), 6);
    // A raise after a code was produced still wins: the step did not complete.
    EXPECT_EQ(RunSteps::TrapCode([] {
                  int32_t code = 0x10007;
                  if (code != 0) RunSteps::RaiseNotSet("The server");
                  return code;
              }),
              ErrorNumbers::kObjectNotSet);
}

TEST(RunSteps, RequireNamesTheMissingObject) {
    auto held = std::make_shared<int>(4);
    // The addresses are compared because Require gives a reference to the held object itself, not
    // to a copy.
    EXPECT_EQ(&RunSteps::Require(held, "The number"), held.get());
    auto error = RaisedBy([] { (void)RunSteps::Require(std::shared_ptr<int>(), "The panel"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Number(), ErrorNumbers::kObjectNotSet);
    // The text must carry the caller's words for the object, as the number alone is the same for
    // whatever is missing.
    EXPECT_NE(error->Text().find("The panel"), std::string::npos);
}

// The offset is added to the base in floating point, the sum is rounded with halves going to the
// even number, and the result is wrapped into 32 bits. For base 1 and offset 2.5 the sum 3.5 gives
// 4, while base 1 and offset 1.5 give 2.5 and so 2.
TEST(RunSteps, TickArithmeticWrapsWithTheHostsCounter) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct {
        int32_t base;
        double offset;
        int32_t expected;
    } after[] = {
        {0, 100.0, 100},    {0, 1.5, 2},
        {0, 2.5, 2},  // halves to the even tick
        {1, 1.5, 2},        {1, 2.5, 4},
        {-1, 1.0, 0},  // the sum is rounded, not base
        {0, -0.5, 0},       {10, -20.0, -10},
        {kMax, 1.0, kMin},                              // across the wrap
        {kMax, 0.5, kMin},  {kMax - 1, 0.5, kMax - 1},  // 2147483646.5 goes to the even below
        {kMin, -1.0, kMax},
    };
    for (const auto& c : after) {
        SCOPED_TRACE(::testing::Message() << c.base << " + " << c.offset);
        EXPECT_EQ(RunSteps::TickAfter(c.base, c.offset), c.expected);
    }
    // Only the sum may wrap: an offset that is itself beyond the 32-bit range, or not a number,
    // raises.
    EXPECT_EQ(ErrorOf([] { RunSteps::TickAfter(0, 3e9); }), ErrorNumbers::kOverflow);
    EXPECT_EQ(ErrorOf([] { RunSteps::TickAfter(0, std::nan("")); }), ErrorNumbers::kOverflow);

    EXPECT_EQ(RunSteps::TicksBetween(100, 150), 50);
    EXPECT_EQ(RunSteps::TicksBetween(150, 100), -50);  // the target still lies ahead
    EXPECT_EQ(RunSteps::TicksBetween(kMax, kMin), 1);
    EXPECT_EQ(RunSteps::TicksBetween(kMin, kMax), -1);
    // The target kMax + 11 wraps to kMin + 10, yet the distance from kMax - 9 still comes out as
    // 20.
    EXPECT_EQ(RunSteps::TicksBetween(kMax - 9, RunSteps::TickAfter(kMax - 9, 20.0)), 20);
}

// Leading blanks are skipped and reading stops at the first character that cannot continue the
// number. An exponent without digits is left out, so "1e-" gives 1, and a comma ends the number,
// so "1,5" gives 1 as well.
TEST(RunSteps, InstrumentNumberReadsTheLeadingNumber) {
    const struct {
        const char* answer;
        double value;
    } numbers[] = {
        {"36.2", 36.2},     {" 36.2 C", 36.2}, {"\t7", 7.0},    {"-1e3;x", -1000.0}, {"+.5", 0.5},
        {"5.", 5.0},        {"1e", 1.0},       {"2E+2", 200.0}, {"1e-", 1.0},        {"1,5", 1.0},
        {"0.25;0.3", 0.25}, {"-0", 0.0},       {"007", 7.0},    {"1e308", 1e308},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(RunSteps::InstrumentNumber(c.answer, "TempCurr"), c.value);
    }
    // These answers have no digits where the number should start, or a value too large for a
    // double; "1e999" is reported as a type mismatch like the rest, not as an overflow.
    for (const char* answer :
         {"abc", "", ".", "-", "+", " ", "e5", "-.e1", "1e999", "-1e999", "C 36.2"}) {
        SCOPED_TRACE(answer);
        auto error = RaisedBy([&] { (void)RunSteps::InstrumentNumber(answer, "TempCurr"); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->Number(), ErrorNumbers::kTypeMismatch);
        // The answer is quoted whole, so that even an empty one shows in the message, as a pair of
        // quotes.
        EXPECT_NE(error->Text().find("\"" + std::string(answer) + "\""), std::string::npos);
        EXPECT_NE(error->Text().find("TempCurr"), std::string::npos);
    }
}

}  // namespace
}  // namespace zuno
