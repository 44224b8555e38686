#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/FieldList.h"
#include "host/PropertyList.h"
#include "host/Server.h"

namespace zuno::fakes {

// One call the proxy made: the operation's name and its argument as text ("" for none).
struct ServerCall {
    std::string op;
    std::string arg;
    std::string Text() const { return arg.empty() ? op : op + " " + arg; }
    friend bool operator==(const ServerCall&, const ServerCall&) = default;
};

// An instrument server for tests: records every call in order and answers from a script.
// Unscripted commands succeed with an empty answer.
class RecordingServer : public Implements<Server> {
  public:
    // How a command ends: RunCommand returns status and answer at once; a started command
    // answers busy for busyPolls polls and then gives status and answer. A non-empty
    // startStatus is StartCommand's own refusal. raise != 0 makes the call itself fail.
    struct Reply {
        std::string status{};
        std::string answer{};
        int busyPolls = 0;
        std::string startStatus{};
        int32_t raise = 0;
    };
    struct MessageRecord {
        std::string section, id, text;
        int32_t flag = 0;
    };

    // The reply to every call of one command text from now on.
    void Script(const std::string& command, Reply reply);
    // Replies for one command text, used in order; the last one stays for later calls.
    void ScriptSequence(const std::string& command, std::vector<Reply> replies);
    // Every call of the named operation ("RunCommand", "ReadSetupDesc", ...) raises number.
    void RaiseOn(const std::string& op, int32_t number) { raises_[op] = number; }

    void SetBusyText(std::string text) { busyText_ = std::move(text); }
    void SetEndOfDataText(std::string text) { endOfDataText_ = std::move(text); }
    void SetSimulation(bool on) { simulation_ = on; }
    void SetLockAnswer(std::string status) { lockAnswer_ = std::move(status); }
    void SetLockState(bool locked) { lockState_ = locked; }
    // ReadStatus answers these in turn; the last repeats (2, ready, when none are given).
    void SetStatuses(std::vector<int32_t> statuses) { statuses_ = std::move(statuses); }
    // After StopInstrument a running command answers busy this many more polls, then ends.
    // With honourStop false the server ignores StopInstrument.
    void SetPollsAfterStop(int polls) { pollsAfterStop_ = polls; }
    void SetHonourStop(bool honour) { honourStop_ = honour; }

    // What the buffer-filling operations write.
    void SetMessages(std::vector<MessageRecord> records);
    void SetSetupDesc(FieldListPtr desc);
    void SetInstInfo(PropertyListPtr info);
    void SetCurrSetup(std::vector<Variant> values);
    // Replaces what the named operation writes (garbage, truncated buffers).
    void SetWriter(const std::string& op, std::function<void(DataBuffer&)> writer) {
        writers_[op] = std::move(writer);
    }

    const std::vector<ServerCall>& Calls() const { return calls_; }
    std::vector<std::string> Log() const;       // Text() of every call
    std::vector<std::string> Commands() const;  // texts given to RunCommand and StartCommand
    int CountOf(const std::string& op) const;
    // The entries each ApplyInstConfig / ApplyCalibration call found in its buffer.
    const std::vector<std::vector<Variant>>& Received(const std::string& op) {
        return received_[op];
    }
    // A marker in the log, so a test can place its own events (pauses) among the calls.
    void Note(const std::string& text) { calls_.push_back({text, ""}); }
    void ClearLog() { calls_.clear(); }

    // Every entry of buffer from the start, in order.
    static std::vector<Variant> Entries(DataBuffer& buffer);

    // Server.
    void ReadMessageList(DataBuffer& buffer) override;
    std::string BusyText() override;
    std::string EndOfDataText() override;
    bool SimulationActive() override;
    void ApplyInstConfig(DataBuffer& buffer) override;
    void ResetInstrument() override;
    void ReadSetupDesc(DataBuffer& buffer) override;
    void ReadCurrSetup(DataBuffer& buffer) override;
    void ReadInstInfo(DataBuffer& buffer) override;
    void ApplyCalibration(DataBuffer& buffer) override;
    bool LockState() override;
    void ReadStatus(int32_t& status, double& intensity, double& temperature) override;
    std::string LockInstrument(bool lock) override;
    void StopInstrument() override;
    std::string RunCommand(const std::string& command, std::string& answer) override;
    std::string StartCommand(const std::string& command) override;
    std::string PollCommand(std::string& answer) override;

  private:
    void Record(const std::string& op, const std::string& arg = {});
    Reply Next(const std::string& command);
    void Write(const std::string& op, DataBuffer& buffer);

    std::vector<ServerCall> calls_;
    std::map<std::string, std::deque<Reply>> replies_;
    std::map<std::string, int32_t> raises_;
    std::map<std::string, std::function<void(DataBuffer&)>> writers_;
    std::map<std::string, std::vector<std::vector<Variant>>> received_;
    std::string busyText_ = "Busy";
    std::string endOfDataText_ = "EOD:End of data";
    std::string lockAnswer_;
    bool simulation_ = false;
    bool lockState_ = false;
    std::vector<int32_t> statuses_;
    size_t nextStatus_ = 0;
    int pollsAfterStop_ = 0;
    bool honourStop_ = true;

    bool running_ = false;
    Reply current_;
    int busyLeft_ = 0;
};

}  // namespace zuno::fakes
