/*
 * Models a graph with two axes, a list of curves and a selection, without drawing anything.
 * Changes to these go through setters that end in OnChanged, which counts the redraws a real graph
 * would do. Curves are added first, then filled by the number AddCurve returned; axes, curves and
 * selection positions count from 1. User requests and menu commands do no work themselves but call
 * the handler for table, print or copy. Names with an axis number at the end are split by
 * SplitAxisKey before the plain keys are tried.
 */
#include "workbench/controls/QVGraphControl.h"

#include <algorithm>
#include <memory>

#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/Services.h"
#include "platform/TextCase.h"
#include "workbench/controls/ControlClasses.h"
#include "workbench/controls/ControlText.h"

namespace zuno::workbench {
namespace {

// Both SplitAxisKey and PropertyNames walk this list. A name added here also needs its own branch
// in GetProperty and PutProperty, because their last else treats whatever is left as "showgrid".
constexpr const char* kAxisProps[] = {"axismin",    "axismax", "axiscaption", "axisunit",
                                      "axisformat", "automax", "showgrid"};

void Notify(const std::function<void()>& handler) {
    auto copy = handler;  // a handler may replace the handlers
    if (copy) copy();
}

std::string Captioned(const GraphDisplayFormat::Axis& a) {
    // Caption "Wl" with unit "nm" gives "Wl [nm]"; without a unit it stays "Wl".
    return a.unit.empty() ? a.caption : a.caption + " [" + a.unit + "]";
}

}  // namespace

QVGraphControl::QVGraphControl() = default;
QVGraphControl::~QVGraphControl() = default;

void* QVGraphControl::QueryInterface(const InterfaceId& iid) {
    if (iid == QVGraph::kIID) return static_cast<QVGraph*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

QVGraphControl::Axis& QVGraphControl::Ax(int32_t axis) {
    // The setters call this before they change anything, so a wrong axis number leaves the graph
    // and the redraw count untouched.
    if (axis < 1 || axis > 2)
        Raise(ErrorNumbers::kSubscriptOutOfRange,
              "Subscript out of range: axis " + std::to_string(axis));
    return axes_[axis - 1];
}

const QVGraphControl::Axis& QVGraphControl::Ax(int32_t axis) const {
    // Casting const away is harmless here because the other overload just checks and returns a
    // reference, which becomes const again on return. The range check thus exists once.
    return const_cast<QVGraphControl*>(this)->Ax(axis);
}

void QVGraphControl::OnChanged() {
    // With redraw off, changes are stored but not counted; SetRedraw makes up for them with a
    // single redraw.
    if (redraw_) ++redrawCount_;
}

// The limits are not compared with each other, so minimum and maximum may be set in either order,
// even if one passes the other for a moment.
void QVGraphControl::SetAxisMin(int32_t axis, double v) {
    Ax(axis).min = v;
    OnChanged();
}
void QVGraphControl::SetAxisMax(int32_t axis, double v) {
    Ax(axis).max = v;
    OnChanged();
}
void QVGraphControl::SetAxisCaption(int32_t axis, const std::string& caption) {
    Ax(axis).caption = caption;
    OnChanged();
}
void QVGraphControl::SetAxisUnit(int32_t axis, const std::string& unit) {
    Ax(axis).unit = unit;
    OnChanged();
}
void QVGraphControl::SetAxisFormat(int32_t axis, const std::string& format) {
    Ax(axis).format = format;
    OnChanged();
}
void QVGraphControl::SetAutoMax(int32_t axis, bool on) {
    Ax(axis).autoMax = on;
    OnChanged();
}
void QVGraphControl::SetShowGrid(int32_t axis, bool on) {
    Ax(axis).showGrid = on;
    OnChanged();
}

void QVGraphControl::ClearCurves() {
    curves_.clear();
    // The selection holds curve numbers. Left in place, it would name curves that CurveAt refuses.
    selected_.clear();
    OnChanged();
}

int32_t QVGraphControl::AddCurve(const std::string& name) {
    curves_.push_back(Curve{name, {}, {}});
    OnChanged();
    // The new count is also the number of the new curve: the first one added gets 1. Names are not
    // compared, so two curves may share one.
    return CurveCount();
}

QVGraphControl::Curve& QVGraphControl::CurveRef(int32_t curve) {
    // With no curves the count is 0 and every number is refused.
    if (curve < 1 || curve > CurveCount())
        Raise(ErrorNumbers::kSubscriptOutOfRange, "Subscript out of range: curve " +
                                                      std::to_string(curve) + " of " +
                                                      std::to_string(CurveCount()));
    return curves_[curve - 1];
}

const QVGraphControl::Curve& QVGraphControl::CurveAt(int32_t curve) const {
    return const_cast<QVGraphControl*>(this)->CurveRef(curve);
}

void QVGraphControl::SetCurveData(int32_t curve, const DataVector& x, const DataVector& y) {
    Curve& c = CurveRef(curve);
    const std::vector<double>& xs = x.Values();
    const std::vector<double>& ys = y.Values();
    // The longer series is cut: 5 x values and 3 y values give 3 points. CurvesText relies on
    // equal lengths, as it counts by x and reads y at the same index.
    const size_t n = std::min(xs.size(), ys.size());
    c.x.assign(xs.begin(), xs.begin() + n);
    c.y.assign(ys.begin(), ys.begin() + n);
    OnChanged();
}

std::string QVGraphControl::CurveName(int32_t curve) const {
    const std::string& name = CurveAt(curve).name;
    // The full name stays stored and just the answer is shortened: "S1(10s)" is reported as "S1"
    // when baseNames_ is set, while CurvesText still writes it in full.
    return baseNames_ ? BaseCurveName(name) : name;
}

int32_t QVGraphControl::SelectedCurve(int32_t k) const {
    if (k < 1 || k > SelectedCurveCount())
        Raise(ErrorNumbers::kSubscriptOutOfRange,
              "Subscript out of range: selected curve " + std::to_string(k));
    return selected_[k - 1];
}

void QVGraphControl::SetRedraw(bool on) {
    // Compared before redraw_ is overwritten. Switching off, making three changes and switching on
    // again adds 1 to the count; switching on twice in a row adds nothing the second time.
    const bool switchedOn = on && !redraw_;
    redraw_ = on;
    if (switchedOn) ++redrawCount_;
}

DisplayFormatPtr QVGraphControl::Format() const {
    // The new object gets copies of both axes, so later changes to the graph do not alter a format
    // already handed out.
    return std::make_shared<GraphDisplayFormat>(axes_[0], axes_[1]);
}

void QVGraphControl::HandleMenu(std::string& command) {
    // Kept exactly as received, before trimming and lowering, and also when the command matches
    // nothing below.
    lastMenuCommand_ = command;
    // " Show Table " is matched as "show table". An unknown command is ignored without an error.
    const std::string c = ToLowerAscii(AsciiText::Trim(command));
    if (c == "table" || c == "show table")
        Notify(onShowTableRequest_);
    else if (c == "print")
        Notify(onPrintRequest_);
    else if (c == "copy")
        Notify(onCopyRequest_);
}

std::string QVGraphControl::CurvesText() const {
    std::string text;
    for (size_t i = 0; i < curves_.size(); ++i) {
        const Curve& c = curves_[i];
        // Each block already ends in a line break, so this one puts a blank line between two
        // curves.
        if (i > 0) text += '\n';
        text += c.name + '\n';
        text += Captioned(axes_[0]) + '\t' + Captioned(axes_[1]) + '\n';
        for (size_t k = 0; k < c.x.size(); ++k) {
            // Columns follow the format of their axis: 400 under "0.0" is written as "400.0".
            text += ControlText::FormatNumber(c.x[k], axes_[0].format) + '\t' +
                    ControlText::FormatNumber(c.y[k], axes_[1].format) + '\n';
        }
    }
    return text;
}

void QVGraphControl::CopyToClipboard() {
    Clipboard& clipboard = PlatformServices::GetClipboard();
    // With no curves the old content is still cleared and an empty text is set.
    clipboard.Clear();
    clipboard.SetText(CurvesText());
}

void QVGraphControl::SetOnShowTableRequest(std::function<void()> handler) {
    onShowTableRequest_ = std::move(handler);
}
void QVGraphControl::SetOnPrintRequest(std::function<void()> handler) {
    onPrintRequest_ = std::move(handler);
}
void QVGraphControl::SetOnCopyRequest(std::function<void()> handler) {
    onCopyRequest_ = std::move(handler);
}

bool QVGraphControl::UserSelectCurves(const std::vector<int32_t>& curves) {
    if (!UserCanReach()) return false;
    std::vector<int32_t> chosen;
    for (int32_t c : curves) {
        // Called just for its range check. A wrong number raises here, while selected_ still holds
        // the former selection.
        CurveRef(c);
        // Repeats are dropped and the order of picking is kept: 2, 1, 2 becomes 2, 1, so
        // SelectedCurve(1) gives 2.
        if (std::find(chosen.begin(), chosen.end(), c) == chosen.end()) chosen.push_back(c);
    }
    // An empty list is allowed and clears the selection.
    selected_ = std::move(chosen);
    OnChanged();
    return true;
}

bool QVGraphControl::UserRequestTable() {
    if (!UserCanReach()) return false;
    Notify(onShowTableRequest_);
    return true;
}

bool QVGraphControl::UserRequestPrint() {
    if (!UserCanReach()) return false;
    Notify(onPrintRequest_);
    return true;
}

bool QVGraphControl::UserRequestCopy() {
    if (!UserCanReach()) return false;
    // This asks for a copy without making one; the clipboard changes when something calls
    // CopyToClipboard.
    Notify(onCopyRequest_);
    return true;
}

// Splits "axismin2" into "axismin" and 2. The axis number is not checked here: "axismin3" also
// succeeds, and Ax then raises for it instead of the key passing as unknown. On false, prop and
// axis are left as they were.
bool QVGraphControl::SplitAxisKey(const std::string& key, std::string& prop, int32_t& axis) {
    for (const char* p : kAxisProps) {
        const std::string prefix(p);
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        auto n = ControlText::ParseInteger(key.substr(prefix.size()));
        // A longer word such as "axisunitfont" shares the prefix but has no number after it, so it
        // is not an axis key and falls through to the plain keys and ControlBase.
        if (!n) continue;
        prop = prefix;
        axis = *n;
        return true;
    }
    return false;
}

bool QVGraphControl::GetProperty(const std::string& key, const std::vector<Variant>& args,
                                 Variant& out) const {
    std::string prop;
    int32_t axis = 0;
    if (SplitAxisKey(key, prop, axis)) {
        const Axis& a = Ax(axis);
        if (prop == "axismin")
            out = Variant(a.min);
        else if (prop == "axismax")
            out = Variant(a.max);
        else if (prop == "axiscaption")
            out = Variant(a.caption);
        else if (prop == "axisunit")
            out = Variant(a.unit);
        else if (prop == "axisformat")
            out = Variant(a.format);
        else if (prop == "automax")
            out = Variant(a.autoMax);
        else
            out = Variant(a.showGrid);
        return true;
    }
    if (key == "curvecount")
        out = Variant(CurveCount());
    else if (key == "selectedcurvecount")
        out = Variant(SelectedCurveCount());
    else if (key == "redraw")
        out = Variant(redraw_);
    else if (key == "popupcode")
        out = Variant(popupCode_);
    else if (key == "enablepopup")
        out = Variant(popupEnabled_);
    else
        return ControlBase::GetProperty(key, args, out);
    return true;
}

bool QVGraphControl::PutProperty(const std::string& key, const std::vector<Variant>& args,
                                 const Variant& value) {
    std::string prop;
    int32_t axis = 0;
    // Axis values are written through the public setters, so a change by name counts a redraw just
    // like a direct call.
    if (SplitAxisKey(key, prop, axis)) {
        if (prop == "axismin")
            SetAxisMin(axis, value.AsDouble());
        else if (prop == "axismax")
            SetAxisMax(axis, value.AsDouble());
        else if (prop == "axiscaption")
            SetAxisCaption(axis, value.AsText());
        else if (prop == "axisunit")
            SetAxisUnit(axis, value.AsText());
        else if (prop == "axisformat")
            SetAxisFormat(axis, value.AsText());
        else if (prop == "automax")
            SetAutoMax(axis, value.AsBool());
        else
            SetShowGrid(axis, value.AsBool());
        return true;
    }
    // SetRedraw is used rather than the field, so that switching on by name counts its redraw. The
    // two popup settings count none.
    if (key == "redraw")
        SetRedraw(value.AsBool());
    else if (key == "popupcode")
        popupCode_ = value.AsLong();
    else if (key == "enablepopup")
        popupEnabled_ = value.AsBool();
    else
        return ControlBase::PutProperty(key, args, value);
    return true;
}

bool QVGraphControl::CallMethod(const std::string& key, const std::vector<Variant>& args,
                                Variant& out) {
    if (key == "clearcurves")
        ClearCurves();
    else if (key == "addcurve") {
        RequireArgs(args, 1, "AddCurve");
        out = Variant(AddCurve(args[0].AsText()));
    } else if (key == "print")
        Print();
    else if (key == "copytoclipboard")
        CopyToClipboard();
    else if (key == "handlemenu") {
        RequireArgs(args, 1, "HandleMenu");
        // HandleMenu takes a reference it could change, so it needs a local string; the caller's
        // argument stays as it is.
        std::string command = args[0].AsText();
        HandleMenu(command);
    } else if (key == "userselectcurves") {
        std::vector<int32_t> curves;
        // Each argument is one curve number. All are converted before the selection is touched, so
        // an argument that raises leaves it alone; a call without arguments clears it.
        for (const Variant& a : args) curves.push_back(a.AsLong());
        out = Variant(UserSelectCurves(curves));
    } else if (key == "userrequesttable")
        out = Variant(UserRequestTable());
    else if (key == "userrequestprint")
        out = Variant(UserRequestPrint());
    else if (key == "userrequestcopy")
        out = Variant(UserRequestCopy());
    else
        return ControlBase::CallMethod(key, args, out);
    return true;
}

bool QVGraphControl::IsDesignFamily(const std::string& key) const {
    return HasPrefix(key, {"axis",        "tick",        "autospacing", "autotick",  "spacing",
                           "label",       "legend",      "curve",       "symbol",    "pattern",
                           "graph",       "gridcolor",   "zoom",        "allowzoom", "select",
                           "multiselect", "allowselect", "title",       "plot",      "line",
                           "xaxis",       "yaxis",       "bkgnd"}) ||
           ControlBase::IsDesignFamily(key);
}

std::vector<std::string> QVGraphControl::PropertyNames() const {
    std::vector<std::string> names = ControlBase::PropertyNames();
    // Gives "axismin1" to "showgrid1" and then the same seven for axis 2, in the form SplitAxisKey
    // takes apart again.
    for (int axis = 1; axis <= 2; ++axis)
        for (const char* p : kAxisProps) names.push_back(std::string(p) + std::to_string(axis));
    names.insert(names.end(), {"CurveCount", "Redraw", "popupcode", "enablepopup"});
    return names;
}

void QVGraphControl::OnReleaseExtender() {
    // The handlers may hold pointers that lead back to this graph, so they are let go here;
    // requests made afterwards find no handler and do nothing.
    onShowTableRequest_ = nullptr;
    onPrintRequest_ = nullptr;
    onCopyRequest_ = nullptr;
}

}  // namespace zuno::workbench
