/*
 * Passes each call of the Server interface on to one shared SimulatedInstrument, adding the client
 * id obtained at construction so that the instrument can tell its callers apart. Returned texts
 * and output arguments come back unchanged. RegisterSimulatedServer makes these clients creatable
 * through the component runtime.
 */
#include "workbench/simulator/SimulatedServer.h"

#include <memory>

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"

namespace zuno::workbench {

// The id is taken once here and stays the same for the object's whole life.
SimulatedServer::SimulatedServer(SimulatedInstrument& instrument)
    : instrument_(instrument), client_(instrument.Connect()) {}

// Pairs with the Connect in the constructor. A copy would disconnect the same id a second time,
// which is why the class cannot be copied.
SimulatedServer::~SimulatedServer() { instrument_.Disconnect(client_); }

void SimulatedServer::ReadMessageList(DataBuffer& buffer) {
    instrument_.ReadMessageList(client_, buffer);
}

std::string SimulatedServer::BusyText() { return instrument_.BusyText(client_); }

std::string SimulatedServer::EndOfDataText() { return instrument_.EndOfDataText(client_); }

bool SimulatedServer::SimulationActive() { return instrument_.SimulationActive(client_); }

void SimulatedServer::ApplyInstConfig(DataBuffer& buffer) {
    instrument_.ApplyInstConfig(client_, buffer);
}

void SimulatedServer::ResetInstrument() { instrument_.ResetInstrument(client_); }

void SimulatedServer::ReadSetupDesc(DataBuffer& buffer) {
    instrument_.ReadSetupDesc(client_, buffer);
}

void SimulatedServer::ReadCurrSetup(DataBuffer& buffer) {
    instrument_.ReadCurrSetup(client_, buffer);
}

void SimulatedServer::ReadInstInfo(DataBuffer& buffer) {
    instrument_.ReadInstInfo(client_, buffer);
}

void SimulatedServer::ApplyCalibration(DataBuffer& buffer) {
    instrument_.ApplyCalibration(client_, buffer);
}

bool SimulatedServer::LockState() { return instrument_.LockState(client_); }

void SimulatedServer::ReadStatus(int32_t& status, double& intensity, double& temperature) {
    instrument_.ReadStatus(client_, status, intensity, temperature);
}

std::string SimulatedServer::LockInstrument(bool lock) {
    return instrument_.LockInstrument(client_, lock);
}

void SimulatedServer::StopInstrument() { instrument_.StopInstrument(client_); }

// Two results come back: the returned text, and `answer`, which the instrument fills through the
// reference.
std::string SimulatedServer::RunCommand(const std::string& command, std::string& answer) {
    return instrument_.RunCommand(client_, command, answer);
}

std::string SimulatedServer::StartCommand(const std::string& command) {
    return instrument_.StartCommand(client_, command);
}

std::string SimulatedServer::PollCommand(std::string& answer) {
    return instrument_.PollCommand(client_, answer);
}

void RegisterSimulatedServer(SimulatedInstrument& instrument) {
    // The factory runs long after this function has returned, so it holds its own copy of the
    // pointer. That copy does not keep the instrument alive.
    SimulatedInstrument* shared = &instrument;
    ComponentRuntime::RegisterClass(ProgIds::kServer, [shared] {
        return UnknownPtr(std::make_shared<SimulatedServer>(*shared));
    });
}

}  // namespace zuno::workbench
