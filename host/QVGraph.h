#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/Control.h"
#include "host/DataVector.h"
#include "host/ResultDefList.h"

namespace zuno {

// An x/y graph with two axes (1 = x, 2 = y) and named curves. Design keys (set by name):
// axismin1, axismax1, axiscaption2, ... Curves and axes are numbered from 1.
class ZUNO_API QVGraph : public virtual Control {
public:
    static constexpr InterfaceId kIID{"QVGraph.1"};
    ~QVGraph() override;

    virtual double AxisMin(int32_t axis) const = 0;
    virtual void SetAxisMin(int32_t axis, double v) = 0;
    virtual double AxisMax(int32_t axis) const = 0;
    virtual void SetAxisMax(int32_t axis, double v) = 0;
    virtual std::string AxisCaption(int32_t axis) const = 0;
    virtual void SetAxisCaption(int32_t axis, const std::string& caption) = 0;
    virtual std::string AxisUnit(int32_t axis) const = 0;
    virtual void SetAxisUnit(int32_t axis, const std::string& unit) = 0;
    virtual std::string AxisFormat(int32_t axis) const = 0;
    virtual void SetAxisFormat(int32_t axis, const std::string& format) = 0;
    virtual bool AutoMax(int32_t axis) const = 0;
    virtual void SetAutoMax(int32_t axis, bool on) = 0;
    virtual bool ShowGrid(int32_t axis) const = 0;
    virtual void SetShowGrid(int32_t axis, bool on) = 0;

    virtual void ClearCurves() = 0;
    virtual int32_t AddCurve(const std::string& name) = 0;  // the new curve's index
    virtual void SetCurveData(int32_t curve, const DataVector& x, const DataVector& y) = 0;
    virtual int32_t CurveCount() const = 0;
    virtual std::string CurveName(int32_t curve) const = 0;
    virtual int32_t SelectedCurveCount() const = 0;
    virtual int32_t SelectedCurve(int32_t k) const = 0;  // index of the k-th selected curve
    virtual void SetRedraw(bool on) = 0;                 // drawing off while curves are added
    virtual DisplayFormatPtr Format() const = 0;

    virtual int32_t PopupCode() const = 0;
    virtual void SetPopupEnabled(bool enabled) = 0;
    virtual void HandleMenu(std::string& command) = 0;
    virtual void Print() = 0;
    virtual void CopyToClipboard() = 0;

    virtual void SetOnShowTableRequest(std::function<void()> handler) = 0;
    virtual void SetOnPrintRequest(std::function<void()> handler) = 0;  // handed back: Print
    virtual void SetOnCopyRequest(std::function<void()> handler) = 0;   // handed back: Copy
};

using QVGraphPtr = std::shared_ptr<QVGraph>;

}  // namespace zuno
