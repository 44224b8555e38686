#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zuno {

// How both modules read the numbers the instrument answers while a run is under way. An answer
// that holds no number is never taken for one: a single reading becomes the host's missing-value
// marker for its point, a temperature poll is skipped, and only a run of such answers ends the
// sample, with 13 and a message quoting the last answer. (A batch of scan values is read strictly
// with RunSteps::InstrumentNumber: its points cannot be told apart.)
namespace InstrumentAnswers {

// Unreadable answers in a row that end a sample: a controller that answers garbage for five
// seconds of polling is not going to recover.
constexpr int32_t kUnreadableLimit = 10;

// Counts the unreadable answers of one kind in a row. Read gives the answer's leading number
// (NumberText::Leading), or nothing when it has none; the kUnreadableLimit-th unreadable answer in
// a row raises 13 quoting it and the command that was asked.
class UnreadableRun {
  public:
    explicit UnreadableRun(std::string command) : command_(std::move(command)) {}
    std::optional<double> Read(std::string_view answer);

  private:
    std::string command_;
    int32_t inRow_ = 0;
};

// A "TempCurr" answer, "sample;block": the sample temperature decides the waits; the second
// field is the instrument's and only shown.
struct TemperatureAnswer {
    std::string sample;
    std::string shown;
};
TemperatureAnswer SplitTemperature(const std::string& answer);

// The status line of a temperature wait: "Waiting for temperature 37.5 current: 35.2 (36.0)".
// The second field shows as its number, or as the instrument sent it when it holds none.
std::string WaitingStatus(double target, double current, std::string_view shown);

}  // namespace InstrumentAnswers

}  // namespace zuno
