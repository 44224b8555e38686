#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/QVGraph.h"
#include "platform/CompactNumbers.h"
#include "workbench/controls/ControlBase.h"
#include "workbench/controls/GraphDisplayFormat.h"

namespace zuno::workbench {

// A headless x/y graph. It keeps copies of the curve data and counts redraws: every change
// while drawing is on is one redraw, and switching drawing back on is one more, so a caller can
// see that a batch of curves drawn with redraw off costs a single redraw.
class QVGraphControl : public ControlBase, public QVGraph {
  public:
    static constexpr InterfaceId kIID{"QVGraphControl.1"};
    // The points of one curve. The scans of a series share one x axis, so curves given the same
    // x values share one copy of them; the y values are kept compact.
    class Curve {
      public:
        explicit Curve(std::string curveName) : name(std::move(curveName)) {}
        size_t size() const { return y_.size(); }
        double X(size_t i) const { return (*x_)[i]; }
        double Y(size_t i) const { return y_[i]; }
        std::vector<double> XValues() const;
        std::vector<double> YValues() const { return y_.Values(); }

        std::string name;

      private:
        friend class QVGraphControl;
        std::shared_ptr<const std::vector<double>> x_;  // at least size() values
        CompactNumbers y_;
    };

    QVGraphControl();
    ~QVGraphControl() override;

    void* QueryInterface(const InterfaceId& iid) override;

    // Axes are 1 (x) and 2 (y); any other number raises 9.
    double AxisMin(int32_t axis) const override { return Ax(axis).min; }
    void SetAxisMin(int32_t axis, double v) override;
    double AxisMax(int32_t axis) const override { return Ax(axis).max; }
    void SetAxisMax(int32_t axis, double v) override;
    std::string AxisCaption(int32_t axis) const override { return Ax(axis).caption; }
    void SetAxisCaption(int32_t axis, const std::string& caption) override;
    std::string AxisUnit(int32_t axis) const override { return Ax(axis).unit; }
    void SetAxisUnit(int32_t axis, const std::string& unit) override;
    std::string AxisFormat(int32_t axis) const override { return Ax(axis).format; }
    void SetAxisFormat(int32_t axis, const std::string& format) override;
    bool AutoMax(int32_t axis) const override { return Ax(axis).autoMax; }
    void SetAutoMax(int32_t axis, bool on) override;
    bool ShowGrid(int32_t axis) const override { return Ax(axis).showGrid; }
    void SetShowGrid(int32_t axis, bool on) override;

    void ClearCurves() override;
    int32_t AddCurve(const std::string& name) override;
    // Copies the data; x and y of different lengths pair up to the shorter one.
    void SetCurveData(int32_t curve, const DataVector& x, const DataVector& y) override;
    int32_t CurveCount() const override { return static_cast<int32_t>(curves_.size()); }
    // The name as added, or its base name when the library hands back base names.
    std::string CurveName(int32_t curve) const override;
    void SetBaseCurveNames(bool on) { baseNames_ = on; }
    int32_t SelectedCurveCount() const override { return static_cast<int32_t>(selected_.size()); }
    int32_t SelectedCurve(int32_t k) const override;
    void SetRedraw(bool on) override;
    DisplayFormatPtr Format() const override;

    int32_t PopupCode() const override { return popupCode_; }
    void SetPopupEnabled(bool enabled) override { popupEnabled_ = enabled; }
    // Menu commands: "Table" the show-table request, "Print" and "Copy" their requests.
    void HandleMenu(std::string& command) override;
    void Print() override { ++printCount_; }
    // The curves as text on the platform clipboard: per curve its name, a caption line and
    // one "x<TAB>y" line per point in the axes' formats.
    void CopyToClipboard() override;

    void SetOnShowTableRequest(std::function<void()> handler) override;
    void SetOnPrintRequest(std::function<void()> handler) override;
    void SetOnCopyRequest(std::function<void()> handler) override;

    const Curve& CurveAt(int32_t curve) const;  // raises 9 outside 1..CurveCount
    bool Redraw() const { return redraw_; }
    int32_t RedrawCount() const { return redrawCount_; }
    void SetPopupCode(int32_t code) { popupCode_ = code; }
    bool PopupEnabled() const { return popupEnabled_; }
    const std::string& LastMenuCommand() const { return lastMenuCommand_; }
    int32_t PrintCount() const { return printCount_; }
    std::string CurvesText() const;  // what CopyToClipboard puts on the clipboard

    // User actions; false, changing nothing, when the graph is hidden or disabled.
    bool UserSelectCurves(const std::vector<int32_t>& curves);  // raises 9 for a bad index
    bool UserRequestTable();
    bool UserRequestPrint();
    bool UserRequestCopy();

  protected:
    bool CallMethod(const std::string& key, const std::vector<Variant>& args,
                    Variant& out) override;
    void OnChanged() override;
    void OnReleaseExtender() override;

  private:
    static const ControlPropertyTable& Table();

    using Axis = GraphDisplayFormat::Axis;
    Axis& Ax(int32_t axis);
    const Axis& Ax(int32_t axis) const;
    Curve& CurveRef(int32_t curve);

    std::array<Axis, 2> axes_;
    std::vector<Curve> curves_;
    std::shared_ptr<const std::vector<double>> lastX_;  // the x values given last, to share
    std::vector<int32_t> selected_;
    bool redraw_ = true;
    bool baseNames_ = false;
    int32_t redrawCount_ = 0;
    int32_t popupCode_ = 0;
    bool popupEnabled_ = false;
    std::string lastMenuCommand_;
    int32_t printCount_ = 0;
    std::function<void()> onShowTableRequest_;
    std::function<void()> onPrintRequest_;
    std::function<void()> onCopyRequest_;
};

}  // namespace zuno::workbench
