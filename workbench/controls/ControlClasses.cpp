/*
 * Registers a factory for each headless control under its ProgID, from which the component runtime
 * creates them. The settings shape the factories: one class can be left out, one can be made to
 * refuse a property, and the graph is told which form of curve names to use. BaseCurveName cuts a
 * curve name down to the part before its last bracket.
 */
#include "workbench/controls/ControlClasses.h"

#include <memory>
#include <type_traits>

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"
#include "platform/TextCase.h"
#include "workbench/controls/LabelControl.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"

namespace zuno::workbench {
namespace {

template <class T>
void Register(const char* progId, const ControlLibrarySettings& settings) {
    if (EqualsNoCase(settings.missingClass, progId)) {
        // Unregistering also takes away a class that an earlier call with other settings put in
        // place.
        ComponentRuntime::UnregisterClass(progId);
        return;
    }
    const bool lacking =
        !settings.missingProperty.empty() && EqualsNoCase(settings.missingPropertyClass, progId);
    const std::string refused = lacking ? settings.missingProperty : std::string();
    const bool baseNames = settings.curveNames == ControlLibrarySettings::CurveNames::Base;
    // The choices are captured by value because the factory runs later, when settings may be gone.
    // A control therefore keeps the choices of the registration it was made under.
    ComponentRuntime::RegisterClass(progId, [refused, baseNames]() -> UnknownPtr {
        auto control = std::make_shared<T>();
        if (!refused.empty()) control->RefuseProperty(refused);
        // Decided at compile time, so the other control classes need no SetBaseCurveNames.
        if constexpr (std::is_same_v<T, QVGraphControl>) control->SetBaseCurveNames(baseNames);
        return control;
    });
}

}  // namespace

void RegisterControlClasses(const ControlLibrarySettings& settings) {
    Register<QVEntryControl>(ProgIds::kQVEntry, settings);
    Register<QVPicButtonControl>(ProgIds::kQVPicButton, settings);
    Register<QVSpreadControl>(ProgIds::kQVSpread, settings);
    Register<QVGraphControl>(ProgIds::kQVGraph, settings);
    Register<UCZUNOPanel>(ProgIds::kUCZUNO, settings);
    Register<PanelControl>(ProgIds::kPanel, settings);
    Register<LabelControl>(ProgIds::kLabel, settings);
    Register<MenuItemControl>(ProgIds::kMenuItem, settings);
}

// "Abs(3)" gives "Abs" and "a(b)(2)" gives "a(b)". A name that does not end in a bracket, or has
// nothing before the opening one, such as "(3)", comes back unchanged, so a name is never cut to
// nothing.
std::string BaseCurveName(const std::string& name) {
    if (name.empty() || name.back() != ')') return name;
    const size_t open = name.rfind('(');
    if (open == std::string::npos || open == 0) return name;
    return name.substr(0, open);
}

}  // namespace zuno::workbench
