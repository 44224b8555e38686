// Implementation of CZUNOProxyT; included by CZUNOProxy.h only.

#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "host/DXConst.h"
#include "host/ProgIds.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/Random.h"
#include "platform/TextCase.h"

namespace zuno {

namespace proxy_detail {

// Members that report nothing end quietly on any failure.
template <class Body>
void Swallow(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace proxy_detail

template <ProxyVariant V>
CZUNOProxyT<V>::CZUNOProxyT() : serverObj_(CreateObject<::zuno::Server>(ProgIds::kServer)) {}

template <ProxyVariant V>
CZUNOProxyT<V>::~CZUNOProxyT() {
    if (!serverObj_) return;
    proxy_detail::Swallow([&] { (void)serverObj_->LockInstrument(false); });
    serverObj_.reset();
}

template <ProxyVariant V>
::zuno::Server& CZUNOProxyT<V>::Srv() const {
    return RunSteps::Require(serverObj_, "The instrument server");
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ErrFromAnswer(const std::string& answer) const {
    if (answer.empty()) return 0;
    return CodeOfAnswer(answer);
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::CodeOfAnswer(std::string answer) const {
    // "ID:text"; without a colon the whole answer is the ID.
    std::string id = ModMain::Text().NextToken(answer, ":");
    MessageRegistry& messages = ModMain::Messages();
    return messages.MessageCode(messages.AnswerMessage(id, answer));
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ErrCodeEOD() {
    return CodeOfAnswer(Srv().EndOfDataText());
}

template <ProxyVariant V>
void CZUNOProxyT<V>::Reset() {
    Srv().ResetInstrument();
}

template <ProxyVariant V>
void CZUNOProxyT<V>::Initialize(InstInfo& pInfo) {
    proxy_detail::Swallow([&] {
        auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
        Srv().ReadMessageList(*buffer);
        buffer->Rewind();
        const int32_t n = buffer->Count();
        MessageRegistry& messages = ModMain::Messages();
        for (int32_t i = 1; i <= n; ++i) {
            std::string section = buffer->ReadText();
            std::string id = buffer->ReadText();
            std::string text = buffer->ReadText();
            int32_t flag = buffer->ReadLong();
            (void)messages.RegisterMessage(section, id, text, flag);
        }
        // Each exchange gets the buffer with its own record only, not the ones before it.
        buffer->Clear();
        RunSteps::Require(pInfo.ConfigValues(), "The configuration values").SaveTo(*buffer, 0);
        Srv().ApplyInstConfig(*buffer);
        const int32_t calibrations = pInfo.CalibrationCount();
        for (int32_t i = 1; i <= calibrations; ++i) {
            buffer->Clear();
            RunSteps::Require(pInfo.Calibration(i), "A calibration record").SaveTo(*buffer, 0);
            Srv().ApplyCalibration(*buffer);
        }
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::WaitInitialized() {
    return RunSteps::TrapCode([&] {
        HostEnv& env = ModMain::Env();
        int32_t status = 0;
        double intensity = 0.0, temperature = 0.0;
        for (;;) {
            Srv().ReadStatus(status, intensity, temperature);
            bool stop = env.StopRequested();
            if (status != 1 || stop) break;
            env.Pause(1.0);
        }
        MessageRegistry& messages = ModMain::Messages();
        if (env.StopRequested()) RunSteps::Check(messages.MessageCode(env.StopReason()));
        if (status == 0) RunSteps::Check(messages.MessageCode(ModMain::InstOffline()));
        return 0;
    });
}

template <ProxyVariant V>
void CZUNOProxyT<V>::GetInstSetupDesc(FieldList& pSetup) {
    proxy_detail::Swallow([&] {
        auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
        Srv().ReadSetupDesc(*buffer);
        pSetup.LoadFrom(*buffer, 0);
        buffer.reset();
        TextCatalog& catalog = ModMain::Catalog();
        const int32_t n = pSetup.Count();
        for (int32_t i = 1; i <= n; ++i) {
            FieldDesc& item = RunSteps::Require(pSetup.Item(i), "A setup item");
            item.SetName(catalog.Lookup(item.Name(), ""));
        }
    });
}

template <ProxyVariant V>
void CZUNOProxyT<V>::GetInstInfo(InstInfo& pInfo) {
    proxy_detail::Swallow([&] {
        auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
        auto list = New<PropertyList>(ProgIds::kPropertyList);
        Srv().ReadInstInfo(*buffer);
        list->LoadFrom(*buffer, 0);
        pInfo.SetInfoCount(0);
        pInfo.SetInstType(list->Value(DXConst::kInstType).AsText());
        pInfo.SetInstID(list->Value(kTempScan ? DXConst::kInstSerial : DXConst::kInstID).AsText());
        const int32_t n = list->Count();
        for (int32_t i = 1; i <= n; ++i) pInfo.AddInfo(list->Desc(i), list->ItemValue(i));
    });
}

template <ProxyVariant V>
void CZUNOProxyT<V>::GetStatus(int32_t& pStatus, double& pIntensity, double& pTemp) {
    Srv().ReadStatus(pStatus, pIntensity, pTemp);
}

template <ProxyVariant V>
void CZUNOProxyT<V>::UpdateCalibration(const CorrectionData& pCalib) {
    proxy_detail::Swallow([&] {
        auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
        pCalib.SaveTo(*buffer, 0);
        Srv().ApplyCalibration(*buffer);
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::SetLock(bool pLock) {
    return ErrFromAnswer(Srv().LockInstrument(pLock));
}

template <ProxyVariant V>
bool CZUNOProxyT<V>::Locked() {
    return Srv().LockState();
}

template <ProxyVariant V>
void CZUNOProxyT<V>::EmergencyStop() {
    Srv().StopInstrument();
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::UpdateCurrSetup(PropertyList& pInfo) {
    return RunSteps::TrapCode([&] {
        auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
        Srv().ReadCurrSetup(*buffer);
        // Read everything first: a short or broken buffer leaves pInfo as it was.
        const int32_t n = pInfo.Count();
        std::vector<Variant> values;
        for (int32_t i = 1; i <= n; ++i) {
            ValueType type = RunSteps::Require(pInfo.Desc(i), "A setting's descriptor").Type();
            values.push_back(buffer->ReadValue(type));
        }
        for (int32_t i = 1; i <= n; ++i) pInfo.SetItemValue(i, values[i - 1]);
        return 0;
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::SetupStatus(const PropertyList& pStatus, const FieldList& pSetup) {
    return RunSteps::TrapCode([&] {
        const int32_t n = pStatus.Count();
        for (int32_t i = 1; i <= n; ++i) {
            const std::string id = RunSteps::Require(pStatus.Desc(i), "A status descriptor").ID();
            const int32_t k = pSetup.IndexOf(id);
            if (k <= 0) continue;  // a setting this instrument does not describe
            RunSteps::Check(SendPropertyED(RunSteps::Require(pSetup.Item(k), "A setup item"),
                                           pStatus.ItemValue(i)));
        }
        return 0;
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ScanSetup(double high, double low, double step, double speed,
                                  std::optional<double> response) {
    return RunSteps::TrapCode([&] {
        NumUtil& num = ModMain::Num();
        // The scan runs from Start down to End: Start takes the high wavelength.
        RunSteps::Check(SendProperty(DXConst::kScanStart, num.NumToText(high, "0.0", false)));
        RunSteps::Check(SendProperty(DXConst::kScanEnd, num.NumToText(low, "0.0", false)));
        RunSteps::Check(SendProperty(DXConst::kScanInterval, num.NumToText(step, "0.0", false)));
        RunSteps::Check(SendProperty(DXConst::kScanSpeed, SpeedText(speed)));
        if (response)
            RunSteps::Check(SendProperty(DXConst::kScanResp, num.NumToText(*response, "0", false)));
        std::string answer;
        RunSteps::Check(ExecCommandSynch(DXConst::kEnableScan, answer));
        return 0;
    });
}

template <ProxyVariant V>
std::string CZUNOProxyT<V>::SpeedText(double speed) {
    // The instrument's speeds are a list with fractional members (7.5 nm/min), which the
    // whole-number pattern would round to a speed the list does not have (8). Whole speeds keep
    // that pattern; the others go out as the list writes them.
    NumUtil& num = ModMain::Num();
    if (std::isfinite(speed) && speed == std::floor(speed)) return num.NumToText(speed, "0", false);
    return num.NumToText(speed, "", false);
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::TimedriveSetup(double start, double end, double step,
                                       std::optional<double> response) {
    return RunSteps::TrapCode([&] {
        NumUtil& num = ModMain::Num();
        RunSteps::Check(SendProperty(DXConst::kTDStart, num.NumToText(start, "0.0", false)));
        RunSteps::Check(SendProperty(DXConst::kTDEnd, num.NumToText(end, "0.0", false)));
        RunSteps::Check(SendProperty(DXConst::kTDInterval, num.NumToText(step, "0.00", false)));
        if (response)
            RunSteps::Check(SendProperty(DXConst::kTDResp, num.NumToText(*response, "0.0", false)));
        std::string answer;
        RunSteps::Check(ExecCommandSynch(DXConst::kEnableTD, answer));
        return 0;
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::OrdinateRead(double pResponse, double& pOrd) {
    return RunSteps::TrapCode([&] {
        // The reading settles within the detector's response time.
        ModMain::Env().Pause(pResponse);
        std::string answer;
        RunSteps::Check(
            ExecCommandSynch(std::string(DXConst::kGetPrefix) + DXConst::kIntensity, answer));
        pOrd = ModMain::Num().TextToNum(answer);
        return 0;
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::SendSetup(const PropertyList& pSetup) {
    return RunSteps::TrapCode([&] {
        const int32_t n = pSetup.Count();
        for (int32_t i = 1; i <= n; ++i) {
            RunSteps::Check(SendPropertyED(RunSteps::Require(pSetup.Desc(i), "A setup descriptor"),
                                           pSetup.ItemValue(i)));
        }
        return 0;
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::SendPropertyED(const FieldDesc& pDesc, const Variant& pInfo) {
    return RunSteps::TrapCode([&] {
        std::string text = ModMain::Num().ValueToText(pInfo, pDesc.Type(), pDesc.Format(), 0);
        return SendProperty(pDesc.ID(), text);
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::SendProperty(const std::string& pID, const std::string& pArg) {
    return RunSteps::TrapCode([&] {
        // The instrument's syntax: a blank before the equals sign, none after it.
        const std::string command = DXConst::kSetPrefix + pID + DXConst::kSetSeparator + pArg;
        std::string answer;
        // Moving the monochromator takes a while, so the wavelength is set asynchronously.
        if (EqualsNoCase(pID, DXConst::kWl)) return ExecCommandAsynch(command, answer);
        return ExecCommandSynch(command, answer);
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ReadSetup(PropertyList& pStatus) {
    return RunSteps::TrapCode([&] {
        const int32_t n = pStatus.Count();
        for (int32_t i = 1; i <= n; ++i) {
            Variant value;
            RunSteps::Check(
                ReadPropertyED(RunSteps::Require(pStatus.Desc(i), "A status descriptor"), value));
            // Only a value that was read replaces the stored one.
            pStatus.SetItemValue(i, value);
        }
        return 0;
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ReadPropertyED(const FieldDesc& pDesc, Variant& pInfo) {
    return RunSteps::TrapCode([&] {
        std::string answer;
        int32_t code = ReadProperty(pDesc.ID(), answer);
        pInfo = ModMain::Num().TextToValue(answer, pDesc.Type(), "", 0);
        return code;
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ReadProperty(const std::string& pID, std::string& pAnsw) {
    return RunSteps::TrapCode([&] {
        const std::string command = DXConst::kGetPrefix + pID;
        if constexpr (kTempScan) {
            // With the temperature unit fitted the intensity reading is integrated over time.
            // The user's abort stops it too: the module does not poll the abort while it reads,
            // so a reading that never completes could otherwise only end by the host's stop.
            if (EqualsNoCase(pID, DXConst::kIntensity))
                return ExecCommandAsynchGraceStop(command, pAnsw);
        }
        return ExecCommandSynch(command, pAnsw);
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ExecCommandSynch(const std::string& pCmd, std::string& pAnsw) {
    return RunSteps::TrapCode([&] {
        ModMain::Messages().NoteCommand(pCmd);
        std::string status = Srv().RunCommand(pCmd, pAnsw);
        RunSteps::Check(ErrFromAnswer(status));
        return 0;
    });
}

template <ProxyVariant V>
std::string CZUNOProxyT<V>::StartCommandChecked(const std::string& cmd) {
    ModMain::Messages().NoteCommand(cmd);
    std::string status = Srv().StartCommand(cmd);
    RunSteps::Check(ErrFromAnswer(status));
    return status;
}

template <ProxyVariant V>
std::string CZUNOProxyT<V>::PollWhileBusy(const std::string& busyText, std::string& answer,
                                          double pause, bool graceStop) {
    HostEnv& env = ModMain::Env();
    std::string busy = busyText;
    std::string status;
    bool running = false;
    bool first = true;
    std::optional<int32_t> stoppedAt;  // the tick of the first StopInstrument
    bool gaveUp = false;
    try {
        do {
            status = Srv().PollCommand(answer);
            // An empty text is success; a server whose busy text is empty could never end the
            // loop.
            running = !busy.empty() && EqualsNoCase(status, busy);
            // A broken read of the busy text must not end a command that is still running: a
            // first answer that is neither success nor that text is held against it read anew.
            if (first && !running && !status.empty()) {
                std::string again;
                proxy_detail::Swallow([&] { again = Srv().BusyText(); });
                if (!again.empty() && EqualsNoCase(status, again)) {
                    busy = std::move(again);
                    running = true;
                }
            }
            first = false;
            if (running) env.Pause(pause);
            // The instrument stops at once, but the command still ends through its own status.
            if (env.StopRequested() || (graceStop && ModMain::App().Aborted())) {
                Srv().StopInstrument();
                if (!stoppedAt) stoppedAt = env.TickCount();
            }
            // An instrument that stays busy after being stopped would hold the host's stop
            // forever; it gets a bounded time to answer.
            gaveUp = running && stoppedAt &&
                     RunSteps::TicksBetween(*stoppedAt, env.TickCount()) >= StopTimeout();
        } while (running && !gaveUp);
    } catch (...) {
        // The command may still be running, and a running command refuses the next one.
        proxy_detail::Swallow([&] { Srv().StopInstrument(); });
        throw;
    }
    if (gaveUp) RunSteps::Check(ModMain::Messages().MessageCode(ModMain::InstNoResponse()));
    return status;
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ExecAsynch(const std::string& cmd, std::string& answer, bool graceStop) {
    return RunSteps::TrapCode([&] {
        const std::string busy = Srv().BusyText();
        StartCommandChecked(cmd);
        return ErrFromAnswer(PollWhileBusy(busy, answer, 0.1, graceStop));
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::StartCommandAsynch(const std::string& pCmd) {
    return RunSteps::TrapCode([&] {
        StartCommandChecked(pCmd);
        return 0;
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::WaitCommandAsynch(const std::string& pAnsw) {
    return RunSteps::TrapCode([&] {
        const std::string busy = Srv().BusyText();
        std::string answer = pAnsw;
        return ErrFromAnswer(PollWhileBusy(busy, answer, 0.2, false));
    });
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ExecCommandAsynch(const std::string& pCmd, std::string& pAnsw) {
    return ExecAsynch(pCmd, pAnsw, false);
}

template <ProxyVariant V>
int32_t CZUNOProxyT<V>::ExecCommandAsynchGraceStop(const std::string& pCmd, std::string& pAnsw) {
    return ExecAsynch(pCmd, pAnsw, true);
}

template <ProxyVariant V>
bool CZUNOProxyT<V>::IsInSimulation() {
    return Srv().SimulationActive();
}

template <ProxyVariant V>
void CZUNOProxyT<V>::SetSimConc(int32_t pResType, const SampleInfo& pSampleInfo) {
    if (!IsInSimulation()) return;
    double factor = 0.5;
    if (pResType == 1) {
        // The concentration is given in percent.
        const int32_t k = pSampleInfo.IndexOf(ModMain::App().ConcentrationKey());
        if (k > 0) factor = pSampleInfo.ItemValue(k).AsDouble() / 100.0;
    } else {
        factor = static_cast<double>(Random::Rnd()) * 0.8 + 0.1;
    }
    (void)SendProperty(DXConst::kSimFactor, ModMain::Num().NumToText(factor, "", false));
}

template <ProxyVariant V>
void CZUNOProxyT<V>::SetSimVal(int32_t /*pDataType*/, double pSimVal) {
    if (!IsInSimulation()) return;
    (void)SendProperty(DXConst::kSimFactor, ModMain::Num().NumToText(pSimVal, "", false));
}

}  // namespace zuno
