#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/AcqData.h"
#include "host/FieldDesc.h"
#include "host/QVGraph.h"
#include "host/QVSpread.h"
#include "host/UserObjects.h"
#include "tempscan/TempProgramme.h"

namespace zuno::tempscan {

// The result views of the temperature scan: the table (column 1 the programme temperatures,
// one column per curve) and the graph (one curve per result over temperature).
class TempScanResults {
  public:
    TempScanResults(QVSpread& table, QVGraph& graph) : table_(table), graph_(graph) {}

    // Drops every curve column and fills column 1 with the programme. Never fails for the
    // programme: one that cannot be derived leaves the bare temperature column without rows.
    void FillTempColumn(const TempProgramme& programme);
    // Rewrites column 1 with the programme and every curve column as its old values
    // interpolated at the new temperatures (missing outside the old ones). The programme is
    // derived before the table is touched, so one that cannot be derived changes nothing.
    void Regrid(const TempProgramme& programme);
    // No curves; the x axis spans Start .. End.
    void ResetGraphAxes(double start, double end);

    // Rebuilds table and graph from the data: its temperatures, then every curve of result
    // type 1 and of result type 3. clearViews empties the views first. Returns 0 or the
    // number of the error that stopped it; the graph draws again either way.
    // ordinate is the shown ordinate's descriptor, which every curve column copies; without it
    // a curve raises 91.
    int32_t LoadTempResults(AcqData& data, bool keepResults, const FieldDescPtr& ordinate,
                            const std::function<void()>& clearViews);

    // Adds, for every result whose curve is selected in the graph, its information and its
    // curve record (x the table's temperature descriptor) under the result's number.
    void GetSelectedCurves(AcqData& data, bool keepResults, CurveInfo& info, CurveInfo& curve);

    // The curve's name: the result's name, after the data's name and "." when results are kept.
    static std::string CurveName(const AcqData& data, ResType type, int32_t i, bool keepResults);
    // The last curve column with the ID and caption of column (the same result), 0 for none.
    static int32_t FindColumn(const QVSpread& table, const FieldDesc& column);
    // A curve column: a copy of the ordinate's descriptor with ID ordinate + letter + number
    // ("AR2") and caption ordinate caption + "(" + curve name + ")".
    static FieldDescPtr CurveColumn(const FieldDesc& ordinate, const char* letter, int32_t number,
                                    const std::string& curveName);

  private:
    void LoadCurves(AcqData& data, ResType type, const char* letter, bool keepResults,
                    const FieldDescPtr& ordinate, int32_t rows);
    bool FindCurve(AcqData& data, const std::string& name, ResType type, int32_t index,
                   CurveInfo& info, CurveInfo& curve);

    QVSpread& table_;
    QVGraph& graph_;
};

}  // namespace zuno::tempscan
