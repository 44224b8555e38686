#pragma once

namespace zuno {

// The instrument's vocabulary: the keys and words of the instrument server's command language,
// the instrument configuration and information keys, the instrument panel's settings, the IDs of
// the value descriptors the modules make, and the user setting they read. The host and the
// server compare them letter for letter; the modules pass them unchanged. The proxy, both
// modules and the simulated instrument all spell them from here.
namespace DXConst {

// The command language: "Set " + key + " =" + value, "Get " + key.
inline constexpr const char* kSetPrefix = "Set ";
inline constexpr const char* kGetPrefix = "Get ";
inline constexpr const char* kSetSeparator = " =";

// Instrument properties.
inline constexpr const char* kWl = "Wl";  // also a panel setting and a descriptor ID
inline constexpr const char* kBaseCorr = "BaseCorr";
inline constexpr const char* kIntensity = "Intensity";
inline constexpr const char* kTempSet = "TempSet";
inline constexpr const char* kTempCurr = "TempCurr";
inline constexpr const char* kSimFactor = "SimFactor";

// Values of "BaseCorr".
inline constexpr const char* kOn = "On";
inline constexpr const char* kOff = "Off";

// Values of "Ordinate" as the instrument spells them: transmission (%) and absorbance.
inline constexpr const char* kOrdinateT = "T";
inline constexpr const char* kOrdinateA = "A";

// Scan and time-drive set-up, and the data of a running scan.
inline constexpr const char* kScanStart = "Scan.Start";
inline constexpr const char* kScanEnd = "Scan.End";
inline constexpr const char* kScanInterval = "Scan.Interval";
inline constexpr const char* kScanSpeed = "Scan.Speed";
inline constexpr const char* kScanResp = "Scan.Resp";
inline constexpr const char* kTDStart = "TD.Start";
inline constexpr const char* kTDEnd = "TD.End";
inline constexpr const char* kTDInterval = "TD.Interval";
inline constexpr const char* kTDResp = "TD.Resp";
inline constexpr const char* kScanIntensity = "Scan.Intensity";

// Commands.
inline constexpr const char* kEnableScan = "Enable Scan";
inline constexpr const char* kEnableTD = "Enable TD";
inline constexpr const char* kRunScan = "Run Scan";

// Instrument configuration values.
inline constexpr const char* kTempAcc = "TempAcc";
inline constexpr const char* kMaxBaseValid = "MaxBaseValid";
inline constexpr const char* kFormatTrans = "FormatTrans";
inline constexpr const char* kFormatAbs = "FormatAbs";

// Instrument information.
inline constexpr const char* kInstType = "InstType";
inline constexpr const char* kInstID = "InstID";
inline constexpr const char* kInstSerial = "InstSerial";
inline constexpr const char* kInstFirmRev = "InstFirmRev";
inline constexpr const char* kInstName = "InstName";

// Settings of the instrument panel; the same keys as the method's parameters, so the panel's
// list merges into a method unchanged.
inline constexpr const char* kOrdinate = "Ordinate";
inline constexpr const char* kSlit = "Slit";
inline constexpr const char* kIntTime = "IntTime";

// IDs of the value descriptors the modules make.
inline constexpr const char* kDescT = "T";  // transmission, %
inline constexpr const char* kDescA = "A";  // absorbance
inline constexpr const char* kDescTime = "Time";
inline constexpr const char* kDescTemp = "Temp";
inline constexpr const char* kDescWl = "Wl";

// The ID of the background (baseline) record both modules store as correction record 1 and hand
// to the instrument.
inline constexpr const char* kBaseCorrID = "BaseCorrID";

// User configuration.
inline constexpr const char* kAutoClearResults = "AutoClearResults";

}  // namespace DXConst

}  // namespace zuno
