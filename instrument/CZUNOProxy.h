#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/CorrectionData.h"
#include "host/DataBuffer.h"
#include "host/FieldDesc.h"
#include "host/FieldList.h"
#include "host/InstInfo.h"
#include "host/PropertyList.h"
#include "host/Server.h"
#include "platform/Variant.h"

namespace zuno {

// Which module's copy of the proxy: the temperature scan module's copy has a response time for
// scans and time drives, reads "Intensity" asynchronously and identifies the instrument by its
// serial number.
enum class ProxyVariant { Scan3D, TempScan };

// The module's only way to the instrument: owns one instrument server object, turns requests
// into the server's command texts and its status texts into result codes, and waits for
// asynchronous commands through the host's responsive pauses.
//
// Failure behaviour by member:
// - members returning a code trap every failure and return its number (0 success); work
//   already done stays done;
// - Initialize, GetInstSetupDesc, GetInstInfo and UpdateCalibration swallow every failure;
// - ErrCodeEOD, Reset, GetStatus, SetLock, Locked, EmergencyStop, IsInSimulation, SetSimConc
//   and SetSimVal let a failed call through as a raised RuntimeError.
//
// Header-only so that each module library compiles its own copy. All calls on the host's
// user-interface thread.
template <ProxyVariant V>
class CZUNOProxyT {
  public:
    static constexpr bool kTempScan = V == ProxyVariant::TempScan;

    // Creates the server object through the component runtime; an unregistered server raises
    // "Cannot create object" (429).
    CZUNOProxyT();
    // Unlocks the instrument (its answer ignored, a failure swallowed) and releases the server.
    ~CZUNOProxyT();
    CZUNOProxyT(const CZUNOProxyT&) = delete;
    CZUNOProxyT& operator=(const CZUNOProxyT&) = delete;

    int32_t ErrCodeEOD();
    void Reset();
    void Initialize(InstInfo& pInfo);
    int32_t WaitInitialized();
    void GetInstSetupDesc(FieldList& pSetup);
    void GetInstInfo(InstInfo& pInfo);
    void GetStatus(int32_t& pStatus, double& pIntensity, double& pTemp);
    Variant SupportsOnlineCalibration() requires(!kTempScan) { return Variant(true); }
    void UpdateCalibration(const CorrectionData& pCalib);
    ServerPtr Server() const { return serverObj_; }
    int32_t SetLock(bool pLock);
    bool Locked();
    void EmergencyStop();
    int32_t UpdateCurrSetup(PropertyList& pInfo);
    int32_t SetupStatus(const PropertyList& pStatus, const FieldList& pSetup);
    // Start, End and Interval with one decimal, the speed whole or as the speed list writes it
    // (7.5), then "Enable Scan"; the first failure ends it.
    int32_t SetupScan(double pScHigh, double pScLow, double pScStep,
                      double pScSpeed) requires(!kTempScan) {
        return ScanSetup(pScHigh, pScLow, pScStep, pScSpeed, std::nullopt);
    }
    int32_t SetupScan(double pScHigh, double pScLow, double pScStep, double pScSpeed,
                      double pScResp) requires(kTempScan) {
        return ScanSetup(pScHigh, pScLow, pScStep, pScSpeed, pScResp);
    }
    int32_t SetupTimedrive(double pTDStart, double pTDEnd, double pTDStep) requires(!kTempScan) {
        return TimedriveSetup(pTDStart, pTDEnd, pTDStep, std::nullopt);
    }
    int32_t SetupTimedrive(double pTDStart, double pTDEnd, double pTDStep,
                           double pTDResp) requires(kTempScan) {
        return TimedriveSetup(pTDStart, pTDEnd, pTDStep, pTDResp);
    }
    int32_t ReadOrdinate(double pResponse, double& pOrd) requires(!kTempScan) {
        return OrdinateRead(pResponse, pOrd);
    }
    int32_t SendSetup(const PropertyList& pSetup);
    int32_t SendPropertyED(const FieldDesc& pDesc, const Variant& pInfo);
    int32_t SendProperty(const std::string& pID, const std::string& pArg);
    int32_t ReadSetup(PropertyList& pStatus);
    int32_t ReadPropertyED(const FieldDesc& pDesc, Variant& pInfo);
    int32_t ReadProperty(const std::string& pID, std::string& pAnsw);
    int32_t ExecCommandSynch(const std::string& pCmd, std::string& pAnsw);
    int32_t StartCommandAsynch(const std::string& pCmd);
    // pAnsw only seeds the poll; the command's answer is not handed back.
    int32_t WaitCommandAsynch(const std::string& pAnsw);
    // Starts pCmd and polls every 0.1 s until it ends; once stopped, the instrument has
    // StopTimeout() ticks to end it, else the code of "Instrument does not respond to stop".
    int32_t ExecCommandAsynch(const std::string& pCmd, std::string& pAnsw);
    // As ExecCommandAsynch, also stopped by the user's abort.
    int32_t ExecCommandAsynchGraceStop(const std::string& pCmd, std::string& pAnsw);
    // How long (host ticks, hundredths of a second) an asynchronous command may stay busy after
    // it was stopped before the wait gives up; module-wide, 60 s unless set.
    static constexpr int32_t kDefaultStopTimeout = 6000;
    static void SetStopTimeout(int32_t ticks) { stopTimeout_ = ticks; }
    static int32_t StopTimeout() { return stopTimeout_; }
    bool IsInSimulation();
    void SetSimConc(int32_t pResType, const SampleInfo& pSampleInfo);
    void SetSimVal(int32_t pDataType, double pSimVal);

  private:
    // "" is success; otherwise "ID:text" (or a bare ID) is looked up as a server message.
    int32_t ErrFromAnswer(const std::string& answer) const;
    int32_t CodeOfAnswer(std::string answer) const;
    ::zuno::Server& Srv() const;
    // The temperature scan copy also sends the detector's response time, last.
    int32_t ScanSetup(double high, double low, double step, double speed,
                      std::optional<double> response);
    int32_t TimedriveSetup(double start, double end, double step, std::optional<double> response);
    // "Scan.Speed" text: a whole speed without decimals, any other as the speed list writes it.
    static std::string SpeedText(double speed);
    // Defined out of line without the constraint, which clang 14 cannot match there.
    int32_t OrdinateRead(double response, double& ordinate);
    std::string StartCommandChecked(const std::string& cmd);
    // Polls until the server stops answering busy. A stop request (or, with graceStop, the
    // user's abort) makes every following poll be chased by StopInstrument; the loop ends when
    // the server leaves the busy state, or raises "Instrument does not respond to stop" when it
    // is still busy StopTimeout() ticks after the first StopInstrument. A poll that fails stops
    // the instrument before the failure goes on.
    std::string PollWhileBusy(const std::string& busyText, std::string& answer, double pause,
                              bool graceStop);
    int32_t ExecAsynch(const std::string& cmd, std::string& answer, bool graceStop);

    ServerPtr serverObj_;
    static inline int32_t stopTimeout_ = kDefaultStopTimeout;
};

}  // namespace zuno

#include "instrument/CZUNOProxy.inl"
