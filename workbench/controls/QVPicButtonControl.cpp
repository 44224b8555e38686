/*
 * Ties a button's caption and offsets to named properties and passes a user's click, with the
 * control's index, to the handler set by SetOnClick; interfaces and methods not known here go on
 * to ControlBase.
 */
#include "workbench/controls/QVPicButtonControl.h"

namespace zuno::workbench {

const ControlPropertyTable& QVPicButtonControl::Table() {
    using C = QVPicButtonControl;
    static const ControlPropertyTable table(
        &ControlBase::Table(),
        {
            FieldOf<C>("Caption", &C::caption_),
            FieldOf<C>("PicLeft", &C::picLeft_, {"pictureleft"}),
            FieldOf<C>("CaptionLeft", &C::captionLeft_),
        },
        {"pic", "caption", "text", "style", "alignment", "default", "cancel", "value"});
    return table;
}

QVPicButtonControl::QVPicButtonControl() : ControlBase(Table()) {}
QVPicButtonControl::~QVPicButtonControl() = default;

void* QVPicButtonControl::QueryInterface(const InterfaceId& iid) {
    // The result is a void*, so the cast must pick the QVPicButton base here; a caller cannot
    // adjust the pointer afterwards.
    if (iid == QVPicButton::kIID) return static_cast<QVPicButton*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

void QVPicButtonControl::SetOnClick(std::function<void(int32_t index)> handler) {
    onClick_ = std::move(handler);
}

bool QVPicButtonControl::UserClick() {
    if (!UserCanReach()) return false;
    // Calling a copy lets the handler replace or clear onClick_ without destroying the function
    // that is running.
    auto handler = onClick_;
    if (handler) handler(Index());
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

}  // namespace zuno::workbench
