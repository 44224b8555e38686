/*
 * Moves a temperature-scan method between the host's method object and the page, with the
 * instrument panel's setup and the registered entries handled separately. Writing also stores the
 * programme as a grid of temperatures.
 */
#include "tempscan/TempScanMethod.h"

#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVUtils.h"
#include "host/DXConst.h"
#include "platform/Error.h"

namespace zuno::tempscan::TempScanMethod {

void ReadMethodPage(HostMethod& method, UCZUNO& panel) {
    panel.LoadSettings(RunSteps::Require(method.InstrumentSetup(), "The instrument setup"));
    RunSteps::Check(MethodEntries::ReadEntries(method));
}

int32_t WriteTempMethod(HostMethod& method, UCZUNO& panel, const TempProgramme& programme,
                        const PropertyListPtr& instrumentInfo, const std::string& title) {
    return TrapErrors([&] {
        RunSteps::Check(MethodEntries::WriteEntries(method));
        UVUtils::MergeSetup(method, *panel.Settings());

        method.SetDimCount(1);
        method.SetDimDescCount(1, 1);
        method.SetDimDesc(1, 1,
                          ModMain::Env().NewField(DXConst::kDescTemp, ValueType::Number,
                                                  ModMain::Catalog().Lookup("Temp", ""), "°C", 1,
                                                  "0.0", "", "", -1, 0, 0));
        // Count raises for a step of 0 or a programme without points, after entries and setup are
        // already written. From 25 to 50 in steps of 1 it gives 25 + 1 = 26 points.
        method.SetDimLength(1, programme.Count());
        // Passing the stored length to Point spares deriving the count again for every point.
        for (int32_t i = 1; i <= method.DimLength(1); ++i)
            method.SetDimValue(1, 1, i, programme.Point(i, method.DimLength(1)));

        method.SetModuleID(kModuleID);
        method.SetInstrumentCount(1);
        method.SetInstrument(1, instrumentInfo);
        method.SetName(title);
        method.SetVersionText(kVersionText);
    });
}

}  // namespace zuno::tempscan::TempScanMethod
