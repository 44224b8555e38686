#pragma once

#include <cstdint>

#include "framework/base/InstrumentAnswers.h"
#include "host/HostMethod.h"
#include "tempscan/TempScanRunContext.h"

namespace zuno::tempscan {

// The temperature programme: the run's preparation, one sample measured point by point with
// set-point approach, tolerance wait and equilibration, and the park temperature at the end.
// Each step returns 0 or the number of the error that ended it.
class TempScanRun {
  public:
    explicit TempScanRun(TempScanRunContext& context) : context_(context) {}

    int32_t InitMeasurement(HostMethod& method, const AcqDataPtr& data);
    int32_t MeasureSample(HostMethod& method, ResType type, int32_t sampleNo,
                          const SampleInfoPtr& sample);
    int32_t ExitMeasurement(HostMethod& method);  // always 0

  private:
    // The descriptor of the ordinate the method sets the instrument to; the page's shown one
    // when the method names none.
    FieldDescPtr RunOrdinate(HostMethod& method);
    // Writes the reading into the sample's column when the views show the run's data.
    void ShowPoint(const AcqDataPtr& data, const FieldDescPtr& column, int32_t i, double t,
                   double reading);
    // The reading, or the missing-value marker when the answer holds no number; raises the
    // stop's or abort's code when either ended the read.
    double ReadIntensity(InstrumentAnswers::UnreadableRun& readings);
    double ReadCurrentTemp();  // asks again while the answer holds no number
    int32_t SetTempSetpoint(double t);
    int32_t ApproachStart(double t, double tolerance, bool up);
    int32_t WaitForTemp(double t, double tolerance);
    int32_t WaitEquilibration(double seconds);
    // The code of the host's stop request or, failing that, of the user's abort; 0 for neither.
    static int32_t InterruptCode();

    TempScanRunContext& context_;
};

}  // namespace zuno::tempscan
