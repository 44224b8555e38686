// The instrument's answers through the proxy: status texts, command answers, the message list,
// the setup description, the instrument information, the current setup and the status, all
// from the fuzz server, for both modules' copies of the proxy.

#include <memory>
#include <string>
#include <vector>

#include "framework/base/ModMain.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzServer.h"
#include "host/ProgIds.h"
#include "instrument/ProxyScan3D.h"
#include "instrument/ProxyTempScan.h"
#include "platform/ComponentRuntime.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/objects/InstInfoImpl.h"
#include "workbench/services/HostServices.h"

namespace zuno::fuzz {
namespace {

using workbench::FieldDescImpl;

// The settings a method holds, as the modules send and read them.
PropertyListPtr Settings() {
    auto list = New<PropertyList>(ProgIds::kPropertyList);
    list->AddField(FieldDescImpl::Make("Slit", ValueType::Number, "Slit", "nm", "0.0"),
                   Variant(2.0));
    list->AddField(FieldDescImpl::Make("Wl", ValueType::Number, "Wavelength", "nm", "0.0"),
                   Variant(260.0));
    list->AddField(FieldDescImpl::Make("IntTime", ValueType::Number, "Integration time"),
                   Variant(0.5));
    list->AddField(FieldDescImpl::Make("Ordinate", ValueType::Text, "Ordinate"), Variant("A"));
    list->AddField(FieldDescImpl::Make("Lamp", ValueType::Boolean, "Lamp"), Variant(true));
    list->AddField(FieldDescImpl::Make("Gain", ValueType::Long, "Gain"), Variant(int32_t{3}));
    return list;
}

template <class Proxy>
void Drive(Proxy& proxy) {
    auto info = std::make_shared<workbench::InstInfoImpl>();
    info->SetConfigValue("TempAcc", "0.1");
    proxy.Initialize(*info);
    Tolerating([&] { (void)proxy.ErrCodeEOD(); });

    auto setup = New<FieldList>(ProgIds::kFieldList);
    proxy.GetInstSetupDesc(*setup);
    proxy.GetInstInfo(*info);
    auto current = Settings();
    (void)proxy.UpdateCurrSetup(*current);
    (void)proxy.WaitInitialized();
    // SetLock, like ErrCodeEOD, Locked and SetSimVal, lets a failed call through.
    Tolerating([&] { (void)proxy.SetLock(true); });

    auto settings = Settings();
    (void)proxy.SetupStatus(*settings, *setup);
    (void)proxy.SendSetup(*settings);
    (void)proxy.ReadSetup(*settings);
    for (int32_t i = 1; i <= setup->Count(); ++i) {
        Variant value;
        if (FieldDescPtr item = setup->Item(i)) (void)proxy.ReadPropertyED(*item, value);
    }
    std::string answer;
    (void)proxy.ReadProperty("Intensity", answer);
    (void)proxy.ReadProperty("TempCurr", answer);
    (void)proxy.SendProperty("Wl", "500.0");
    (void)proxy.ExecCommandAsynchGraceStop("Run Scan", answer);
    (void)proxy.StartCommandAsynch("Run TD");
    (void)proxy.WaitCommandAsynch("");
    if constexpr (Proxy::kTempScan) {
        (void)proxy.SetupScan(600, 500, 1, 480, 1);
    } else {
        double ordinate = 0;
        (void)proxy.ReadOrdinate(0.1, ordinate);
        (void)proxy.SetupScan(600, 500, 1, 480);
    }
    Tolerating([&] { (void)proxy.Locked(); });
    Tolerating([&] { proxy.SetSimVal(1, 0.5); });
    Tolerating([&] { (void)proxy.SetLock(false); });
}

template <class Proxy>
void RunOnce(const std::vector<std::string>& lines) {
    ModMain::ReleaseServices();
    {
        workbench::HostServices services;
        workbench::RegisterHostServices(services);
        auto server = std::make_shared<FuzzServer>(lines);
        ComponentRuntime::RegisterClass(ProgIds::kServer, [server] { return UnknownPtr(server); });
        ModMain::RegisterLoadTimeMessages(false);
        // A stop after a virtual minute: every poll from then on is chased by a stop.
        services.clock.Schedule(6000, [&services] { services.env->RequestStop(); });
        {
            Proxy proxy;
            Drive(proxy);
        }
        ComponentRuntime::UnregisterClass(ProgIds::kServer);
        ModMain::ReleaseServices();
    }
}

}  // namespace
}  // namespace zuno::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zuno::workbench::RegisterHostObjectClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto lines = zuno::fuzz::Lines(zuno::fuzz::Text(data, size));
    zuno::fuzz::RunOnce<zuno::scan3d::CZUNOProxy>(lines);
    zuno::fuzz::RunOnce<zuno::tempscan::CZUNOProxy>(lines);
    return 0;
}
