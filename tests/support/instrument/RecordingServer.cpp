/*
 * Plays an instrument server from state the test sets beforehand. Each server operation first
 * passes through Record, which logs it and may raise, and only then answers. Commands draw their
 * replies from a queue kept per command text; StartCommand holds the drawn reply and PollCommand
 * plays it out over later calls. Operations that fill a buffer run the writer stored under their
 * own name, while those that receive one keep its decoded entries.
 */
#include "tests/support/instrument/RecordingServer.h"

#include <algorithm>

#include "platform/Error.h"

namespace zuno::fakes {

void RecordingServer::Script(const std::string& command, Reply reply) {
    // Replaces the earlier queue for this text. Next never removes the last reply, so this single
    // one serves every later call.
    replies_[command] = {std::move(reply)};
}

void RecordingServer::ScriptSequence(const std::string& command, std::vector<Reply> replies) {
    // An empty list leaves an empty queue, which Next treats like an unscripted command.
    replies_[command] = {replies.begin(), replies.end()};
}

void RecordingServer::SetMessages(std::vector<MessageRecord> records) {
    // The writer owns the records, so it can run for any number of calls. The count goes first,
    // then four entries per record.
    SetWriter("ReadMessageList", [records = std::move(records)](DataBuffer& buffer) {
        buffer.WriteCount(static_cast<int32_t>(records.size()));
        for (const auto& r : records) {
            buffer.WriteText(r.section);
            buffer.WriteText(r.id);
            buffer.WriteText(r.text);
            buffer.WriteLong(r.flag);
        }
    });
}

void RecordingServer::SetSetupDesc(FieldListPtr desc) {
    // Saving happens at each call, so changes made to the list after this still reach the buffer.
    SetWriter("ReadSetupDesc", [desc](DataBuffer& buffer) { desc->SaveTo(buffer, 0); });
}

void RecordingServer::SetInstInfo(PropertyListPtr info) {
    SetWriter("ReadInstInfo", [info](DataBuffer& buffer) { info->SaveTo(buffer, 0); });
}

void RecordingServer::SetCurrSetup(std::vector<Variant> values) {
    // No count is written, so the reader has to know how many values to expect.
    SetWriter("ReadCurrSetup", [values = std::move(values)](DataBuffer& buffer) {
        for (const auto& v : values) buffer.WriteValue(v);
    });
}

std::vector<std::string> RecordingServer::Log() const {
    std::vector<std::string> log;
    for (const auto& c : calls_) log.push_back(c.Text());
    return log;
}

std::vector<std::string> RecordingServer::Commands() const {
    std::vector<std::string> commands;
    // Commands that were refused or raised are listed too, because they are recorded before their
    // reply is looked at.
    for (const auto& c : calls_)
        if (c.op == "RunCommand" || c.op == "StartCommand") commands.push_back(c.arg);
    return commands;
}

int RecordingServer::CountOf(const std::string& op) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](const auto& c) { return c.op == op; }));
}

std::vector<Variant> RecordingServer::Entries(DataBuffer& buffer) {
    std::vector<Variant> entries;
    // The writer may have left the position at the end. The second rewind below leaves the buffer
    // ready to be read again.
    buffer.Rewind();
    try {
        // There is no count to go by, so the loop runs until ReadValue throws.
        for (;;) entries.push_back(buffer.ReadValue(ValueType::Empty));
    } catch (const RuntimeError&) {
        // the end of the buffer
    }
    buffer.Rewind();
    return entries;
}

void RecordingServer::Record(const std::string& op, const std::string& arg) {
    // Logged before any raise, so a failing call still shows in the log.
    calls_.push_back({op, arg});
    auto it = raises_.find(op);
    if (it != raises_.end()) Raise(it->second, "The instrument server failed " + op);
}

RecordingServer::Reply RecordingServer::Next(const std::string& command) {
    auto it = replies_.find(command);
    if (it == replies_.end() || it->second.empty()) return {};
    Reply reply = it->second.front();
    // Removes a reply only while another follows: with A and B scripted, three calls get A, B, B.
    if (it->second.size() > 1) it->second.pop_front();
    return reply;
}

void RecordingServer::Write(const std::string& op, DataBuffer& buffer) {
    // Without a writer the buffer is left untouched.
    auto it = writers_.find(op);
    if (it != writers_.end()) it->second(buffer);
}

void RecordingServer::ReadMessageList(DataBuffer& buffer) {
    Record("ReadMessageList");
    if (writers_.count("ReadMessageList")) {
        Write("ReadMessageList", buffer);
    } else {
        // A zero count still makes a readable, empty list.
        buffer.WriteCount(0);
    }
}

std::string RecordingServer::BusyText() {
    Record("BusyText");
    return busyText_;
}

std::string RecordingServer::EndOfDataText() {
    Record("EndOfDataText");
    return endOfDataText_;
}

bool RecordingServer::SimulationActive() {
    Record("SimulationActive");
    return simulation_;
}

void RecordingServer::ApplyInstConfig(DataBuffer& buffer) {
    Record("ApplyInstConfig");
    // Decoded during the call, so the test needs no access to the caller's buffer afterwards. A
    // call that raises in Record adds nothing here.
    received_["ApplyInstConfig"].push_back(Entries(buffer));
}

void RecordingServer::ResetInstrument() { Record("ResetInstrument"); }

void RecordingServer::ReadSetupDesc(DataBuffer& buffer) {
    Record("ReadSetupDesc");
    Write("ReadSetupDesc", buffer);
}

void RecordingServer::ReadCurrSetup(DataBuffer& buffer) {
    Record("ReadCurrSetup");
    Write("ReadCurrSetup", buffer);
}

void RecordingServer::ReadInstInfo(DataBuffer& buffer) {
    Record("ReadInstInfo");
    Write("ReadInstInfo", buffer);
}

void RecordingServer::ApplyCalibration(DataBuffer& buffer) {
    Record("ApplyCalibration");
    received_["ApplyCalibration"].push_back(Entries(buffer));
}

bool RecordingServer::LockState() {
    Record("LockState");
    return lockState_;
}

void RecordingServer::ReadStatus(int32_t& status, double& intensity, double& temperature) {
    Record("ReadStatus");
    if (statuses_.empty()) {
        status = 2;
    } else {
        // With two statuses the indexes used are 0, 1, 1 and so on.
        status = statuses_[std::min(nextStatus_, statuses_.size() - 1)];
        ++nextStatus_;
    }
    intensity = 0.0;
    temperature = 25.0;
}

std::string RecordingServer::LockInstrument(bool lock) {
    Record("LockInstrument", lock ? "1" : "0");
    // A non-empty answer is a refusal and leaves the lock state unchanged.
    if (lockAnswer_.empty()) lockState_ = lock;
    return lockAnswer_;
}

void RecordingServer::StopInstrument() {
    Record("StopInstrument");
    // Taking the minimum means a stop can only shorten the wait: with 2 polls after stop, 5 left
    // become 2, but 1 left stays 1. The command keeps running, so its reply still arrives through
    // PollCommand.
    if (running_ && honourStop_) busyLeft_ = std::min(busyLeft_, pollsAfterStop_);
}

std::string RecordingServer::RunCommand(const std::string& command, std::string& answer) {
    Record("RunCommand", command);
    Reply reply = Next(command);
    // Raised before the assignment, so the caller's answer keeps its old content.
    if (reply.raise != 0) Raise(reply.raise, "The instrument server failed " + command);
    answer = reply.answer;
    return reply.status;
}

std::string RecordingServer::StartCommand(const std::string& command) {
    Record("StartCommand", command);
    Reply reply = Next(command);
    if (reply.raise != 0) Raise(reply.raise, "The instrument server failed " + command);
    // A refusal returns before running_ is set, so whatever PollCommand was playing out is not
    // disturbed.
    if (!reply.startStatus.empty()) return reply.startStatus;
    running_ = true;
    current_ = reply;
    busyLeft_ = reply.busyPolls;
    return {};
}

std::string RecordingServer::PollCommand(std::string& answer) {
    Record("PollCommand");
    // With nothing started, the status is empty and answer is not written.
    if (!running_) return {};
    // With busyPolls 2, the first two polls answer busy and the third gives the status and answer.
    if (busyLeft_ > 0) {
        --busyLeft_;
        return busyText_;
    }
    running_ = false;
    answer = current_.answer;
    return current_.status;
}

}  // namespace zuno::fakes
