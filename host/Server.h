#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/DataBuffer.h"

namespace zuno {

// The instrument server's Server class: one object per client. Command calls return a status
// text: "" for success, "ID:text" for a failure; while a started command runs, PollCommand
// returns BusyText. A failed call (the server gone, a broken exchange) raises a RuntimeError.
class ZUNO_API Server : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"ZUNO.Server.1"};
    ~Server() override;

    // Message records: WriteCount(n), then per record section, ID, default text, flag.
    virtual void ReadMessageList(DataBuffer& buffer) = 0;
    virtual std::string BusyText() = 0;
    virtual std::string EndOfDataText() = 0;
    virtual bool SimulationActive() = 0;
    virtual void ApplyInstConfig(DataBuffer& buffer) = 0;
    virtual void ResetInstrument() = 0;
    virtual void ReadSetupDesc(DataBuffer& buffer) = 0;  // loadable by FieldList::LoadFrom
    virtual void ReadCurrSetup(DataBuffer& buffer) = 0;  // one value per setting, in order
    virtual void ReadInstInfo(DataBuffer& buffer) = 0;   // loadable by PropertyList::LoadFrom
    virtual void ApplyCalibration(DataBuffer& buffer) = 0;
    virtual bool LockState() = 0;
    // status 0 offline, 1 initialising, anything else ready.
    virtual void ReadStatus(int32_t& status, double& intensity, double& temperature) = 0;
    virtual std::string LockInstrument(bool lock) = 0;
    virtual void StopInstrument() = 0;
    virtual std::string RunCommand(const std::string& command, std::string& answer) = 0;
    virtual std::string StartCommand(const std::string& command) = 0;
    virtual std::string PollCommand(std::string& answer) = 0;
};

using ServerPtr = std::shared_ptr<Server>;

}  // namespace zuno
