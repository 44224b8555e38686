#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/AcqModule.h"
#include "platform/Variant.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVSpreadControl.h"

// A module's page as the browser draws it, read from the live controls: every control in
// collection order with its container, its own place and size in twips, whether it is visible,
// enabled and within the user's reach, and what its kind shows (captions, values as the chosen
// language writes them, lists, cells, curves, settings).
namespace zuno::workbench::PageJson {

nlohmann::json Page(const UserControl& page, char decimalSeparator);

// The result views on their own, for the live updates of a run. The graph is {"axes", "curves":
// [{"name", "x", "y"}]}; its parts are there on their own too, so an update sends only the
// points a curve gained: the axes, and a curve's points from the `from`-th (from 0) on.
nlohmann::json Graph(const QVGraphControl& graph);
nlohmann::json GraphAxes(const QVGraphControl& graph);
nlohmann::json CurvePoints(const QVGraphControl::Curve& curve, size_t from);
nlohmann::json Table(const QVSpreadControl& grid, char decimalSeparator);

// JSON text for the wire; text that is not UTF-8 is replaced, never refused.
std::string Dump(const nlohmann::json& value);

// "QVPModScan(1)" for a control of an array, else its name: how the browser names controls.
std::string ControlId(const Control& control);

}  // namespace zuno::workbench::PageJson
