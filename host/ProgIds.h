#pragma once

#include <memory>

#include "platform/ComponentRuntime.h"

namespace zuno {

// The class names under which the host registers its objects, services and controls. Modules
// create everything outside themselves by these names through the component runtime.
namespace ProgIds {
// Global services (one instance per module, created on first use).
inline constexpr const char* kMessageRegistry = "ZUNOHost.MessageRegistry";
inline constexpr const char* kTextCatalog = "ZUNOHost.TextCatalog";
inline constexpr const char* kHostEnv = "ZUNOHost.HostEnv";
inline constexpr const char* kHostApp = "ZUNOHost.HostApp";
inline constexpr const char* kTextUtil = "ZUNOHost.TextUtil";
inline constexpr const char* kNumUtil = "ZUNOHost.NumUtil";
inline constexpr const char* kPathUtil = "ZUNOHost.PathUtil";
// Value objects.
inline constexpr const char* kHostMethod = "ZUNOHost.HostMethod";
inline constexpr const char* kPropertyList = "ZUNOHost.PropertyList";
inline constexpr const char* kFieldDesc = "ZUNOHost.FieldDesc";
inline constexpr const char* kFieldList = "ZUNOHost.FieldList";
inline constexpr const char* kDataVector = "ZUNOHost.DataVector";
inline constexpr const char* kCurveSet = "ZUNOHost.CurveSet";
inline constexpr const char* kPageList = "ZUNOHost.PageList";
inline constexpr const char* kCorrectionData = "ZUNOHost.CorrectionData";
inline constexpr const char* kResultDefList = "ZUNOHost.ResultDefList";
inline constexpr const char* kInstInfo = "ZUNOHost.InstInfo";
inline constexpr const char* kDataBuffer = "ZUNOHost.DataBuffer";
// Controls.
inline constexpr const char* kQVEntry = "QVControls.QVEntry";
inline constexpr const char* kQVPicButton = "QVControls.QVPicButton";
inline constexpr const char* kQVSpread = "QVControls.QVSpread";
inline constexpr const char* kQVGraph = "QVControls.QVGraph";
inline constexpr const char* kUCZUNO = "QVControls.UCZUNO";
inline constexpr const char* kPanel = "Forms.Panel";
inline constexpr const char* kLabel = "Forms.Label";
inline constexpr const char* kMenuItem = "Forms.MenuItem";
// The instrument server.
inline constexpr const char* kServer = "ZUNO.Server";
}  // namespace ProgIds

// A new object of the host's class progId, as interface T.
template <class T>
std::shared_ptr<T> New(const char* progId) {
    return CreateObject<T>(progId);
}

}  // namespace zuno
