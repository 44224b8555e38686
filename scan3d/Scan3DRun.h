#pragma once

#include <cstdint>

#include "host/DataVector.h"
#include "host/HostMethod.h"
#include "scan3d/Scan3DRunContext.h"

namespace zuno::scan3d {

// The 3D scan measurement: the run's preparation and end, the series of scans of one sample at
// its time or temperature points, the waits, and one wavelength scan. Each step returns 0 or
// the number of the error that ended it; every proxy code is checked at once.
class Scan3DRun final {
  public:
    // The context is the control's and outlives the run, which is made for one call.
    explicit Scan3DRun(Scan3DRunContext& context) : context_(context) {}

    int32_t PrepareRun(HostMethod& method, const AcqDataPtr& data);
    int32_t Exit();  // always 0
    int32_t ScanSeriesRun(HostMethod& method, ResType type, int32_t sampleNo,
                          const SampleInfoPtr& sample);
    int32_t WaitForScanTime(int32_t target);
    int32_t WaitForTemperature(double target, double tolerance);
    // One scan: values fill in scan order; the graph curve and the table column (when > 0)
    // grow with every read.
    int32_t ScanRun(const DataVector& wavelengths, DataVector& values, int32_t curve,
                    int32_t column);

  private:
    void SeriesBody(HostMethod& method, ResType type, int32_t sampleNo,
                    const SampleInfoPtr& sample);
    int32_t ScanBody(const DataVector& wavelengths, DataVector& values, int32_t curve,
                     int32_t column);

    Scan3DRunContext& context_;
    bool stoppedScan_ = false;  // the last ScanRun ended early by a stop, with the stop's code
};

}  // namespace zuno::scan3d
