/*
 * A push button without a window: it stores a caption and two offsets, and passes a click on to
 * one handler. Keyed reads, writes and calls test this control's own lower-case keys first and
 * hand the rest to ControlBase, whose answer is returned unchanged. A click needs the base class's
 * UserCanReach, then passes Index() to the handler set through SetOnClick.
 */
#include "workbench/controls/QVPicButtonControl.h"

namespace zuno::workbench {

QVPicButtonControl::QVPicButtonControl() = default;
QVPicButtonControl::~QVPicButtonControl() = default;

void* QVPicButtonControl::QueryInterface(const InterfaceId& iid) {
    // The result is an untyped pointer, so the cast has to pick the QVPicButton base here; with
    // two bases its address can differ from that of the object.
    if (iid == QVPicButton::kIID) return static_cast<QVPicButton*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

void QVPicButtonControl::SetOnClick(std::function<void(int32_t index)> handler) {
    onClick_ = std::move(handler);
}

bool QVPicButtonControl::UserClick() {
    if (!UserCanReach()) return false;
    // The call goes through a copy, so a handler that replaces or clears onClick_ does not destroy
    // itself while it runs. A click without a handler still returns true.
    auto handler = onClick_;
    if (handler) handler(Index());
    return true;
}

bool QVPicButtonControl::GetProperty(const std::string& key, const std::vector<Variant>& args,
                                     Variant& out) const {
    if (key == "caption")
        out = Variant(caption_);
    else if (key == "picleft" || key == "pictureleft")
        out = Variant(picLeft_);
    else if (key == "captionleft")
        out = Variant(captionLeft_);
    else
        return ControlBase::GetProperty(key, args, out);
    return true;
}

bool QVPicButtonControl::PutProperty(const std::string& key, const std::vector<Variant>& args,
                                     const Variant& value) {
    if (key == "caption")
        caption_ = value.AsText();
    else if (key == "picleft" || key == "pictureleft")
        picLeft_ = value.AsLong();
    else if (key == "captionleft")
        captionLeft_ = value.AsLong();
    else
        return ControlBase::PutProperty(key, args, value);
    return true;
}

bool QVPicButtonControl::CallMethod(const std::string& key, const std::vector<Variant>& args,
                                    Variant& out) {
    if (key == "userclick")
        out = Variant(UserClick());
    else
        return ControlBase::CallMethod(key, args, out);
    return true;
}

bool QVPicButtonControl::IsDesignFamily(const std::string& key) const {
    return HasPrefix(key, {"pic", "caption", "text", "style", "alignment", "default", "cancel",
                           "value"}) ||
           ControlBase::IsDesignFamily(key);
}

std::vector<std::string> QVPicButtonControl::PropertyNames() const {
    std::vector<std::string> names = ControlBase::PropertyNames();
    names.insert(names.end(), {"Caption", "PicLeft", "CaptionLeft"});
    return names;
}

}  // namespace zuno::workbench
