/*
 * Keeps shared pointers to vectors in order of adding; the numbers are not copied, so later edits
 * to a vector show here.
 */
#include "workbench/objects/CurveSetImpl.h"

#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {

DataVectorPtr CurveSetImpl::Vector(int32_t k) const {
    ObjectChecks::CheckPosition(k, Count(), "the curve set");
    return vectors_[static_cast<size_t>(k - 1)];
}

void CurveSetImpl::Add(const DataVectorPtr& vector) {
    ObjectChecks::CheckObject(vector.get(), "vector added to the curve set");
    vectors_.push_back(vector);
}

}  // namespace zuno::workbench
