#pragma once

#include <string>

namespace zuno::workbench {

// What the control library the host ships with can do. Libraries differ: some hand back a curve
// name as it was added, others its base name without the parenthesised point ("S1" for
// "S1(10s)"); an older or trimmed library may lack a class or a design property, so that a form
// using it cannot be built.
struct ControlLibrarySettings {
    enum class CurveNames { Full, Base };
    CurveNames curveNames = CurveNames::Full;
    std::string missingClass;          // a ProgID the library does not register ("" none)
    std::string missingPropertyClass;  // a ProgID whose controls lack one design property ...
    std::string missingProperty;       // ... by name, letter case ignored (PropertyGet and Put)
};

// Registers every headless control class under its ProgID, so modules create them by name.
// Registering again replaces the classes, for the controls created from then on.
void RegisterControlClasses(const ControlLibrarySettings& settings = {});

// The base name of a curve: the name without a parenthesised part at its end ("S1(10s)" gives
// "S1", "DNA (2)(10m)" gives "DNA (2)"); a name without one stays as it is.
std::string BaseCurveName(const std::string& name);

}  // namespace zuno::workbench
