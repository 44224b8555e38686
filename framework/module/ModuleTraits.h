#pragma once

#include <cstdint>
#include <string>

namespace zuno {

// What distinguishes the two modules within the common frame of the acquisition-module
// interface, the page layout and the result views.
struct ModuleTraits {
    std::string controlName;  // "UCScan3D" / "UCTempScan": the localisation section
    int32_t graphSelectedId;  // dispatch identifiers of the three events
    int32_t spreadSelectedId;
    int32_t newDataAvailId;
    std::string usedInstType;  // "ZUNS" / "ZUNO"
    std::string
        rightObject;  // the right to edit methods: ("CProcess", "Create") / ("Method", "Modify")
    std::string rightAction;
    std::string firstSetupPanel;   // "PnlSetupScan1" / "PnlScan"
    std::string secondSetupPanel;  // "PnlSetupScan2" / "PnlSetup"
    std::string titleSuffix;       // " Tavorex 3D" / " ZizeVadi"
    std::string invalidBaseText;   // default of "MsgInvBase"
    std::string newBaseText;       // default of "MsgNewBase"
    // The temperature module's layout variant: views at left 0 on every layout, the first setup
    // panel below the result panel, the instrument panel keeping its width; and its order of
    // panel calls in UpdateConfigDisplay (SetPanelMode before SetSetupDesc).
    bool temperatureLayout = false;
};

}  // namespace zuno
