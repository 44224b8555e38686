#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/AcqData.h"
#include "host/FieldDesc.h"
#include "host/QVGraph.h"
#include "host/QVSpread.h"
#include "host/UserObjects.h"
#include "scan3d/Scan3DPoints.h"

namespace zuno::scan3d {

// How the 3D results are laid out in the result table (one row per wavelength, one column per
// scan) and the graph (one curve per scan).
namespace Scan3DResults {

// What the views take from the page and the module's display state.
struct Layout {
    double low = 0;
    double high = 0;
    double step = 0;
    std::vector<Scan3DPoints::Region> regions;
    FieldDescPtr ordinate;  // the shown ordinate's descriptor
    std::string scanUnit;   // unit of the current scan parameter
    bool showBackground = false;
    bool keepResults = false;
};

// The empty table of the current setup: the wavelength column with its rows and one column
// per scan point. A wavelength step that gives no sensible grid leaves the table without rows,
// a region list too long to lay out without scan columns.
void ResetResultTable(QVSpread& table, const Layout& layout);
void ResetGraphRange(QVGraph& graph, const Layout& layout);

// Shows result index of type; nothing when data is absent or the index is outside its results.
void ShowResults(QVGraph& graph, QVSpread& table, const AcqDataPtr& data, ResType type,
                 int32_t index, const Layout& layout);

// The background's table column: a copy of the shown ordinate's descriptor with ID ordinate +
// "Base" and caption ordinate caption + "(Background)".
FieldDescPtr BackgroundField(const FieldDesc& ordinate);
// The width of every scan and background column of the table.
inline constexpr int32_t kColumnWidth = 1300;

// Adds the result's information and curve to info and curve when one of the graph's selected
// curves carries its name, whole or as the base of a scan's curve name ("S1" of "S1(10m)"),
// letter case ignored: the control library may hand back either.
bool FindCurve(QVGraph& graph, const AcqData& data, const std::string& name, ResType type,
               int32_t index, CurveInfo& info, CurveInfo& curve, const FieldDescPtr& xDesc);

}  // namespace Scan3DResults

}  // namespace zuno::scan3d
