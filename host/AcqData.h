#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/CorrectionData.h"
#include "host/DataVector.h"
#include "host/PropertyList.h"

namespace zuno {

// Result types: the modules distinguish 1 and 3 (for example standards and samples).
using ResType = int32_t;

// The acquisition data that a run fills: its grid (dimension d, descriptor k, point i), results
// per result type (one per sample), stored points, measured flags and correction records.
// The host owns it; sample and result numbers count from 1.
class ZUNO_API AcqData : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"AcqData.1"};
    ~AcqData() override;

    virtual std::string DataName() const = 0;
    virtual void SetInstrumentInfo(int32_t i, const PropertyListPtr& info) = 0;

    virtual int32_t DimLength(int32_t d) const = 0;
    virtual double DimValue(int32_t d, int32_t k, int32_t i) const = 0;

    virtual int32_t ResultCount(ResType type) const = 0;
    virtual std::string ResultName(ResType type, int32_t i) const = 0;
    virtual void SetMeasured(ResType type, int32_t sample, bool measured) = 0;

    // Stores the first value of `value` as point `point` (dimension 1) of scan `scan`
    // (dimension 2) of the sample; StoreValue is the one-dimensional form.
    virtual void StorePoint(int32_t sample, int32_t point, int32_t scan, ResType type,
                            const DataVector& value, int32_t flags) = 0;
    virtual void StoreValue(int32_t sample, int32_t point, ResType type, const DataVector& value,
                            int32_t flags) = 0;

    // What a result holds: its information, one profile (x, y) and all its curves.
    virtual void ResultInfo(ResType type, int32_t i, PropertyList& info) const = 0;
    virtual void ResultProfile(ResType type, int32_t i, int32_t dimension, DataVector& x,
                               DataVector& y) const = 0;
    virtual void ResultData(ResType type, int32_t i, int32_t dimension, DataVector& x,
                            CurveSet& curves) const = 0;

    virtual int32_t CorrectionCount() const = 0;
    virtual void SetCorrectionCount(int32_t count) = 0;
    virtual CorrectionDataPtr Correction(int32_t i) const = 0;
    virtual Date CorrectionTime(int32_t i) const = 0;
    virtual void SetCorrectionTime(int32_t i, Date time) = 0;
};

using AcqDataPtr = std::shared_ptr<AcqData>;

}  // namespace zuno
