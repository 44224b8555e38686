#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/Server.h"

namespace zuno::fuzz {

// An instrument server that answers from fuzz lines, one after another, in the order the proxy
// asks:
// - a status text (BusyText, EndOfDataText, LockInstrument, StartCommand) is one line;
// - RunCommand and PollCommand take one line "status|answer" (no "|": the line is the status);
// - ReadStatus takes one line "status [intensity [temperature]]";
// - SimulationActive and LockState take one line, true when it is "1";
// - a buffer (ReadMessageList, ReadSetupDesc, ReadInstInfo, ReadCurrSetup) takes the lines up
//   to one that is "end", each an entry: "t text", "l 12", "n 1.5", "b 1", "c 3" (the count),
//   "e" (empty); any other line is written as a text.
// A line that starts with "!" makes that call fail: RuntimeError(number after it, the line).
// Once the lines run out every call succeeds with nothing, and the status is 2 (ready), so
// every wait of the proxy ends.
class FuzzServer : public Implements<Server> {
  public:
    explicit FuzzServer(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    void ReadMessageList(DataBuffer& buffer) override { FillBuffer(buffer); }
    std::string BusyText() override { return NextLine(); }
    std::string EndOfDataText() override { return NextLine(); }
    bool SimulationActive() override { return NextLine() == "1"; }
    void ApplyInstConfig(DataBuffer&) override {}
    void ResetInstrument() override {}
    void ReadSetupDesc(DataBuffer& buffer) override { FillBuffer(buffer); }
    void ReadCurrSetup(DataBuffer& buffer) override { FillBuffer(buffer); }
    void ReadInstInfo(DataBuffer& buffer) override { FillBuffer(buffer); }
    void ApplyCalibration(DataBuffer&) override {}
    bool LockState() override { return NextLine() == "1"; }
    void ReadStatus(int32_t& status, double& intensity, double& temperature) override;
    std::string LockInstrument(bool) override { return NextLine(); }
    void StopInstrument() override { ++stops_; }
    std::string RunCommand(const std::string& command, std::string& answer) override;
    std::string StartCommand(const std::string&) override { return NextLine(); }
    std::string PollCommand(std::string& answer) override;

    int Stops() const { return stops_; }

  private:
    bool Exhausted() const { return next_ >= lines_.size(); }
    // The next line ("" once there are none); a failing line raises here.
    std::string NextLine();
    std::string CommandAnswer(std::string& answer);
    void FillBuffer(DataBuffer& buffer);

    std::vector<std::string> lines_;
    size_t next_ = 0;
    int stops_ = 0;
};

}  // namespace zuno::fuzz
