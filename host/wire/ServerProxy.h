#pragma once

#include "host/Server.h"
#include "platform/wire/RemoteChannel.h"

namespace zuno {

// The Server class of a server in another process: every call goes over the channel and its
// answer comes back, the server's raised errors raised here with their number and text. A
// server that does not answer in time or has gone raises 462 (RemoteChannel). This library
// registers it for the interface at load, so the component runtime hands it out for a Server
// class served by an executable.
class ZUNO_API ServerProxy : public Implements<Server> {
  public:
    explicit ServerProxy(RemoteChannelPtr channel);
    ~ServerProxy() override;

    const RemoteChannelPtr& Channel() const { return channel_; }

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
    RemoteChannelPtr channel_;
};

}  // namespace zuno
