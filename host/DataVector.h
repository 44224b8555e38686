#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Unknown.h"
#include "platform/Export.h"

namespace zuno {

// A vector of doubles with positions from 1.
class ZUNO_API DataVector : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"DataVector.1"};
    ~DataVector() override;

    virtual int32_t Count() const = 0;
    virtual void SetCount(int32_t count) = 0;  // new elements are 0; a negative count raises 5
    virtual double Item(int32_t i) const = 0;  // raises 9 outside 1..Count
    virtual void SetItem(int32_t i, double value) = 0;
    virtual void Reserve(int32_t count) = 0;
    virtual const std::vector<double>& Values() const = 0;  // element i-1 is Item(i)
    virtual void Assign(std::vector<double> values) = 0;
};

using DataVectorPtr = std::shared_ptr<DataVector>;

// A set of vectors, one per curve, positions from 1.
class ZUNO_API CurveSet : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"CurveSet.1"};
    ~CurveSet() override;

    virtual int32_t Count() const = 0;
    virtual DataVectorPtr Vector(int32_t k) const = 0;
    virtual void Clear() = 0;
    virtual void Add(const DataVectorPtr& vector) = 0;
};

using CurveSetPtr = std::shared_ptr<CurveSet>;

}  // namespace zuno
