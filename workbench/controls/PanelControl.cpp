/*
 * Plays a panel without a window: it keeps a caption and a mouse handler, and UserMouseDown acts
 * out a press by a user. A press first has to pass UserCanReach and then runs the handler with the
 * button and position unchanged. Property and method names are matched here first and passed to
 * ControlBase when they are not the panel's own.
 */
#include "workbench/controls/PanelControl.h"

namespace zuno::workbench {

PanelControl::PanelControl() = default;
PanelControl::~PanelControl() = default;

void* PanelControl::QueryInterface(const InterfaceId& iid) {
    if (iid == Panel::kIID) return static_cast<Panel*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

void PanelControl::SetOnMouseDown(std::function<void(int32_t, int32_t, int32_t)> h) {
    onMouseDown_ = std::move(h);
}

bool PanelControl::UserMouseDown(int32_t button, int32_t x, int32_t y) {
    if (!UserCanReach()) return false;
    // The copy keeps the function alive while it runs, since the handler may call SetOnMouseDown
    // or lead to OnReleaseExtender, and both overwrite onMouseDown_.
    auto handler = onMouseDown_;
    if (handler) handler(button, x, y);
    // True says that the press reached the panel, whether or not a handler was set.
    return true;
}

bool PanelControl::GetProperty(const std::string& key, const std::vector<Variant>& args,
                               Variant& out) const {
    if (key == "caption")
        out = Variant(caption_);
    else
        return ControlBase::GetProperty(key, args, out);
    return true;
}

bool PanelControl::PutProperty(const std::string& key, const std::vector<Variant>& args,
                               const Variant& value) {
    if (key == "caption")
        caption_ = value.AsText();
    else
        return ControlBase::PutProperty(key, args, value);
    return true;
}

bool PanelControl::CallMethod(const std::string& key, const std::vector<Variant>& args,
                              Variant& out) {
    if (key == "usermousedown") {
        RequireArgs(args, 3, "UserMouseDown");
        // The outcome of the press goes into out; the true returned below just says that the
        // method name was known. The arguments are button, x and y, in that order.
        out = Variant(UserMouseDown(args[0].AsLong(), args[1].AsLong(), args[2].AsLong()));
    } else {
        return ControlBase::CallMethod(key, args, out);
    }
    return true;
}

bool PanelControl::IsDesignFamily(const std::string& key) const {
    return HasPrefix(key, {"bevel", "alignment", "autosize", "clipcontrols", "style", "scalemode",
                           "picture"}) ||
           ControlBase::IsDesignFamily(key);
}

std::vector<std::string> PanelControl::PropertyNames() const {
    std::vector<std::string> names = ControlBase::PropertyNames();
    names.push_back("Caption");
    return names;
}

}  // namespace zuno::workbench
