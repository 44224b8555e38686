#pragma once

#include <cstdint>
#include <string>

#include "host/DataVector.h"
#include "host/HostMethod.h"
#include "scan3d/Scan3DRunContext.h"

namespace zuno::scan3d {

// The 3D scan measurement: the run's preparation and end, the series of scans of one sample at
// its time or temperature points, the waits, and one wavelength scan. Each step returns 0 or
// the number of the error that ended it; every proxy code is checked at once.
class Scan3DRun {
  public:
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

    // The tick `offset` hundredths after `base`, to the nearest tick (halves to even, as the
    // sum itself would round), wrapping as the 32-bit tick counter does; an offset beyond the
    // counter's half range raises overflow (6).
    static int32_t TickAfter(int32_t base, double offset);
    // Ticks from `now` until `target` on the wrapping counter (negative once passed).
    static int32_t TicksUntil(int32_t target, int32_t now);

  private:
    void SeriesBody(HostMethod& method, ResType type, int32_t sampleNo,
                    const SampleInfoPtr& sample);
    int32_t ScanBody(const DataVector& wavelengths, DataVector& values, int32_t curve,
                     int32_t column);
    // The numbers of one instrument answer that must hold only numbers; garbage raises 13.
    static double InstrumentNumber(const std::string& text, const std::string& what);

    Scan3DRunContext& context_;
};

}  // namespace zuno::scan3d
