/*
 * Exercises event delivery through ConnectionPoint and calls by name through CallByName. The
 * logging sinks append to a vector owned by the test body, so one list shows who was called, in
 * what order and with what argument. Calls expected to fail go through RaisedBy or ErrorOf, which
 * turn a RuntimeError into a value that can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/Events.h"
#include "tests/platform/Raised.h"

namespace zuno {
namespace {

using testing::ErrorOf;
using testing::RaisedBy;

// Records each event into a shared log as "<name>:<dispatch id>:<first argument>".
class LoggingSink : public Implements<EventSink> {
  public:
    LoggingSink(std::string name, std::vector<std::string>& log, bool fails = false)
        : name_(std::move(name)), log_(log), fails_(fails) {}
    void Invoke(int32_t dispatchId, const std::vector<Variant>& args) override {
        log_.push_back(name_ + ":" + std::to_string(dispatchId) + ":" +
                       (args.empty() ? "" : args[0].AsText()));
        // Raised only after the entry is logged, so a failing sink still shows that it was
        // reached.
        if (fails_) Raise(ErrorNumbers::kInvalidProcedureCall, "handler failed");
    }

  private:
    std::string name_;
    // Held by reference, so the log has to outlive the sink; the tests declare it before the
    // ConnectionPoint for that reason.
    std::vector<std::string>& log_;
    bool fails_;
};

TEST(ConnectionPointTest, RaisesToEverySinkInAdviseOrder) {
    std::vector<std::string> log;
    ConnectionPoint cp;
    const uint32_t a = cp.Advise(std::make_shared<LoggingSink>("a", log));
    const uint32_t b = cp.Advise(std::make_shared<LoggingSink>("b", log, /*fails=*/true));
    const uint32_t c = cp.Advise(std::make_shared<LoggingSink>("c", log));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    EXPECT_EQ(cp.SinkCount(), 3);

    cp.Raise(7, {Variant(int32_t{42})});  // b's failure must not reach us nor stop c
    EXPECT_EQ(log, (std::vector<std::string>{"a:7:42", "b:7:42", "c:7:42"}));

    log.clear();
    EXPECT_TRUE(cp.Unadvise(b));
    EXPECT_FALSE(cp.Unadvise(b));
    EXPECT_FALSE(cp.Unadvise(0));
    cp.Raise(8);
    EXPECT_EQ(log, (std::vector<std::string>{"a:8:", "c:8:"}));
    // With cookie 2 withdrawn, cookies 1 and 3 remain. The next one is 4, neither the freed 2 nor
    // the sink count plus one.
    EXPECT_EQ(cp.Advise(std::make_shared<LoggingSink>("d", log)), 4u);  // cookies are not reused
}

// A sink that unadvises itself while the event is being delivered.
class OneShotSink : public Implements<EventSink> {
  public:
    // A plain pointer back to the connection point, which owns the sink; it must be set before the
    // first event.
    ConnectionPoint* cp = nullptr;
    uint32_t cookie = 0;
    int calls = 0;
    void Invoke(int32_t, const std::vector<Variant>&) override {
        ++calls;
        // By now this may give up the last outside reference to the sink, so delivery has to keep
        // it alive until Invoke returns and cope with a list that changes underway.
        cp->Unadvise(cookie);
    }
};

TEST(ConnectionPointTest, SinkMayUnadviseDuringDelivery) {
    std::vector<std::string> log;
    ConnectionPoint cp;
    auto once = std::make_shared<OneShotSink>();
    once->cp = &cp;
    once->cookie = cp.Advise(once);
    cp.Advise(std::make_shared<LoggingSink>("after", log));
    once.reset();  // the connection point holds the only reference now
    cp.Raise(1);
    cp.Raise(2);
    // Event 1 reaches both sinks and event 2 only the logging one, which must not be skipped when
    // its neighbour leaves.
    EXPECT_EQ(cp.SinkCount(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"after:1:", "after:2:"}));
}

class Greeter : public Implements<Dispatch> {
  public:
    Variant InvokeByName(const std::string& name, CallKind kind,
                         const std::vector<Variant>& args) override {
        // Both name and kind must match; any other pair ends in kNoSuchMember.
        if (name == "Greet" && kind == CallKind::Method) return "hello " + args.at(0).AsText();
        Raise(ErrorNumbers::kNoSuchMember, "no member " + name);
    }
};

class Plain : public Implements<EventSink> {
  public:
    void Invoke(int32_t, const std::vector<Variant>&) override {}
};

TEST(CallByNameTest, ForwardsToDispatchAndReportsMissingObjectsAndInterfaces) {
    UnknownPtr greeter = std::make_shared<Greeter>();
    EXPECT_EQ(CallByName(greeter, "Greet", CallKind::Method, {"you"}), Variant("hello you"));
    EXPECT_EQ(ErrorOf([&] { CallByName(greeter, "Wave", CallKind::Method); }),
              ErrorNumbers::kNoSuchMember);
    EXPECT_EQ(ErrorOf([] { CallByName(nullptr, "Greet", CallKind::Method); }),
              ErrorNumbers::kObjectNotSet);
    // Plain has no Dispatch interface. That is reported with the same number as an unknown member,
    // and the text names the member asked for.
    auto e =
        RaisedBy([] { CallByName(std::make_shared<Plain>(), "Caption", CallKind::PropertyPut); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), ErrorNumbers::kNoSuchMember);
    EXPECT_NE(e->Text().find("Caption"), std::string::npos);
}

}  // namespace
}  // namespace zuno
