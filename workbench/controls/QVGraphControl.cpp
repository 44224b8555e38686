#include "workbench/controls/QVGraphControl.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "platform/Services.h"
#include "platform/TextCase.h"
#include "workbench/controls/ControlClasses.h"
#include "workbench/controls/ControlText.h"

namespace zuno::workbench {
namespace {

// The properties every axis has, reached by name with the axis number appended (axismin1).
struct AxisProperty {
    const char* name;
    Variant (*get)(const QVGraphControl&, int32_t axis);
    void (*set)(QVGraphControl&, int32_t axis, const Variant&);
};

const AxisProperty kAxisProperties[] = {
    {"axismin", [](const QVGraphControl& g, int32_t a) { return Variant(g.AxisMin(a)); },
     [](QVGraphControl& g, int32_t a, const Variant& v) { g.SetAxisMin(a, v.AsDouble()); }},
    {"axismax", [](const QVGraphControl& g, int32_t a) { return Variant(g.AxisMax(a)); },
     [](QVGraphControl& g, int32_t a, const Variant& v) { g.SetAxisMax(a, v.AsDouble()); }},
    {"axiscaption", [](const QVGraphControl& g, int32_t a) { return Variant(g.AxisCaption(a)); },
     [](QVGraphControl& g, int32_t a, const Variant& v) { g.SetAxisCaption(a, v.AsText()); }},
    {"axisunit", [](const QVGraphControl& g, int32_t a) { return Variant(g.AxisUnit(a)); },
     [](QVGraphControl& g, int32_t a, const Variant& v) { g.SetAxisUnit(a, v.AsText()); }},
    {"axisformat", [](const QVGraphControl& g, int32_t a) { return Variant(g.AxisFormat(a)); },
     [](QVGraphControl& g, int32_t a, const Variant& v) { g.SetAxisFormat(a, v.AsText()); }},
    {"automax", [](const QVGraphControl& g, int32_t a) { return Variant(g.AutoMax(a)); },
     [](QVGraphControl& g, int32_t a, const Variant& v) { g.SetAutoMax(a, v.AsBool()); }},
    {"showgrid", [](const QVGraphControl& g, int32_t a) { return Variant(g.ShowGrid(a)); },
     [](QVGraphControl& g, int32_t a, const Variant& v) { g.SetShowGrid(a, v.AsBool()); }},
};

// axismin1, showgrid2, ...: the axis property and its axis, or null for another key.
const AxisProperty* SplitAxisKey(const std::string& key, int32_t& axis) {
    for (const AxisProperty& p : kAxisProperties) {
        const std::string prefix(p.name);
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        auto n = NumberText::WholeInteger<int32_t>(key.substr(prefix.size()));
        if (!n) continue;
        axis = *n;
        return &p;
    }
    return nullptr;
}

IndexedProperties AxisProperties() {
    IndexedProperties family;
    family.get = [](const ControlBase& c, const std::string& key, Variant& out) {
        int32_t axis = 0;
        const AxisProperty* p = SplitAxisKey(key, axis);
        if (!p) return false;
        out = p->get(static_cast<const QVGraphControl&>(c), axis);
        return true;
    };
    family.set = [](ControlBase& c, const std::string& key, const Variant& value) {
        int32_t axis = 0;
        const AxisProperty* p = SplitAxisKey(key, axis);
        if (!p) return false;
        p->set(static_cast<QVGraphControl&>(c), axis, value);
        return true;
    };
    family.names = [](const ControlBase&) {
        std::vector<std::string> names;
        for (int axis = 1; axis <= 2; ++axis)
            for (const AxisProperty& p : kAxisProperties)
                names.push_back(std::string(p.name) + std::to_string(axis));
        return names;
    };
    return family;
}

void Notify(const std::function<void()>& handler) {
    auto copy = handler;  // a handler may replace the handlers
    if (copy) copy();
}

std::string Captioned(const GraphDisplayFormat::Axis& a) {
    // Caption "Wl" with unit "nm" gives "Wl [nm]"; without a unit it stays "Wl".
    return a.unit.empty() ? a.caption : a.caption + " [" + a.unit + "]";
}

}  // namespace

const ControlPropertyTable& QVGraphControl::Table() {
    using C = QVGraphControl;
    static const ControlPropertyTable table(
        &ControlBase::Table(),
        {
            AxisProperties(),
            PropertyOf<C>(
                "CurveCount", [](const C& c) { return c.CurveCount(); }, nullptr),
            UnlistedPropertyOf<C>(
                "selectedcurvecount", [](const C& c) { return c.SelectedCurveCount(); }, nullptr),
            PropertyOf<C>(
                "Redraw", [](const C& c) { return c.redraw_; },
                [](C& c, const Variant& v) { c.SetRedraw(v.AsBool()); }),
            FieldOf<C>("popupcode", &C::popupCode_),
            FieldOf<C>("enablepopup", &C::popupEnabled_),
        },
        {"axis",   "tick",      "autospacing", "autotick",    "spacing",     "label",
         "legend", "curve",     "symbol",      "pattern",     "graph",       "gridcolor",
         "zoom",   "allowzoom", "select",      "multiselect", "allowselect", "title",
         "plot",   "line",      "xaxis",       "yaxis",       "bkgnd"});
    return table;
}

QVGraphControl::QVGraphControl() : ControlBase(Table()) {}
QVGraphControl::~QVGraphControl() = default;

void* QVGraphControl::QueryInterface(const InterfaceId& iid) {
    if (iid == QVGraph::kIID) return static_cast<QVGraph*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

QVGraphControl::Axis& QVGraphControl::Ax(int32_t axis) {
    if (axis < 1 || axis > 2)
        RaiseAbout(ErrorNumbers::kSubscriptOutOfRange, "axis " + std::to_string(axis));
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

std::vector<double> QVGraphControl::Curve::XValues() const {
    if (!x_) return {};
    return {x_->begin(), x_->begin() + static_cast<std::ptrdiff_t>(size())};
}

void QVGraphControl::ClearCurves() {
    curves_.clear();
    lastX_.reset();
    selected_.clear();
    OnChanged();
}

int32_t QVGraphControl::AddCurve(const std::string& name) {
    curves_.emplace_back(name);
    OnChanged();
    return CurveCount();
}

QVGraphControl::Curve& QVGraphControl::CurveRef(int32_t curve) {
    if (curve < 1 || curve > CurveCount())
        RaiseAbout(ErrorNumbers::kSubscriptOutOfRange,
                   "curve " + std::to_string(curve) + " of " + std::to_string(CurveCount()));
    return curves_[curve - 1];
}

const QVGraphControl::Curve& QVGraphControl::CurveAt(int32_t curve) const {
    return const_cast<QVGraphControl*>(this)->CurveRef(curve);
}

void QVGraphControl::SetCurveData(int32_t curve, const DataVector& x, const DataVector& y) {
    Curve& c = CurveRef(curve);
    const std::vector<double>& xs = x.Values();
    const size_t n = std::min(xs.size(), static_cast<size_t>(y.Count()));
    if (!lastX_ || *lastX_ != xs) lastX_ = std::make_shared<const std::vector<double>>(xs);
    c.x_ = lastX_;
    // Item by item: a vector of stored data need not unpack all its values for the copy. A scan
    // being measured comes again at every read with a few values more: the values held that are
    // the same to the bit stay as they are, so such an update encodes only what it adds.
    const size_t held = std::min(c.y_.size(), n);
    size_t same = 0;
    while (same < held && std::bit_cast<uint64_t>(c.y_[same]) ==
                              std::bit_cast<uint64_t>(y.Item(static_cast<int32_t>(same + 1))))
        ++same;
    c.y_.resize(n, 0.0);
    for (size_t i = same; i < n; ++i) c.y_.Set(i, y.Item(static_cast<int32_t>(i + 1)));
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
        RaiseAbout(ErrorNumbers::kSubscriptOutOfRange, "selected curve " + std::to_string(k));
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
        if (i > 0) text += '\n';
        text += c.name + '\n';
        text += Captioned(axes_[0]) + '\t' + Captioned(axes_[1]) + '\n';
        for (size_t k = 0; k < c.size(); ++k) {
            text += ControlText::FormatNumber(c.X(k), axes_[0].format) + '\t' +
                    ControlText::FormatNumber(c.Y(k), axes_[1].format) + '\n';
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

void QVGraphControl::OnReleaseExtender() {
    // The handlers may hold pointers that lead back to this graph, so they are let go here;
    // requests made afterwards find no handler and do nothing.
    onShowTableRequest_ = nullptr;
    onPrintRequest_ = nullptr;
    onCopyRequest_ = nullptr;
}

}  // namespace zuno::workbench
