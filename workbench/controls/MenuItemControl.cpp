/*
 * Plays a menu without a screen. PopupMenu records the showing and then clicks the item that
 * ChooseOnNextPopup left for it, which runs that item's own handler through UserClick. The choice
 * has to be made before the popup and serves for one popup. Access by name ends in the same
 * methods and fields, and unknown keys go on to ControlBase.
 */
#include "workbench/controls/MenuItemControl.h"

namespace zuno::workbench {

MenuItemControl::MenuItemControl() = default;
MenuItemControl::~MenuItemControl() = default;

void* MenuItemControl::QueryInterface(const InterfaceId& iid) {
    if (iid == MenuItem::kIID) return static_cast<MenuItem*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

void MenuItemControl::SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

void MenuItemControl::PopupMenu(int32_t x, int32_t y) {
    ++popupCount_;
    lastX_ = x;
    lastY_ = y;
    // The choice is used once, as a user's pick is.
    std::shared_ptr<MenuItemControl> choice = nextChoice_.lock();
    // Cleared before the click, so a handler that chooses an item for the following popup does not
    // lose that choice. The locked pointer keeps the item alive meanwhile; an item already
    // destroyed locks to null and the popup counts as dismissed.
    nextChoice_.reset();
    if (choice) choice->UserClick();
}

bool MenuItemControl::UserClick() {
    if (!Enabled()) return false;
    // A copy, because the handler may call SetOnClick and so replace the function that is still
    // running.
    auto handler = onClick_;
    if (handler) handler();
    return true;
}

void MenuItemControl::ChooseOnNextPopup(const std::shared_ptr<MenuItemControl>& item) {
    // Held weakly, so a choice does not keep the item alive, even when a menu chooses itself.
    nextChoice_ = item;
}

bool MenuItemControl::GetProperty(const std::string& key, const std::vector<Variant>& args,
                                  Variant& out) const {
    if (key == "caption")
        out = Variant(caption_);
    else if (key == "checked")
        out = Variant(checked_);
    else if (key == "popupcount")
        out = Variant(popupCount_);
    else
        return ControlBase::GetProperty(key, args, out);
    return true;
}

// There is no branch for "popupcount", which GetProperty does answer, so writing it is left to
// ControlBase.
bool MenuItemControl::PutProperty(const std::string& key, const std::vector<Variant>& args,
                                  const Variant& value) {
    if (key == "caption")
        caption_ = value.AsText();
    else if (key == "checked")
        checked_ = value.AsBool();
    else
        return ControlBase::PutProperty(key, args, value);
    return true;
}

bool MenuItemControl::CallMethod(const std::string& key, const std::vector<Variant>& args,
                                 Variant& out) {
    if (key == "userclick") {
        out = Variant(UserClick());
    } else if (key == "popupmenu") {
        RequireArgs(args, 2, "PopupMenu");
        PopupMenu(args[0].AsLong(), args[1].AsLong());
    } else {
        return ControlBase::CallMethod(key, args, out);
    }
    return true;
}

bool MenuItemControl::IsDesignFamily(const std::string& key) const {
    return HasPrefix(key, {"shortcut", "windowlist", "negotiateposition", "checked"}) ||
           ControlBase::IsDesignFamily(key);
}

std::vector<std::string> MenuItemControl::PropertyNames() const {
    std::vector<std::string> names = ControlBase::PropertyNames();
    names.insert(names.end(), {"Caption", "Checked"});
    return names;
}

void MenuItemControl::OnReleaseExtender() {
    // A handler may hold pointers that lead back to this control; dropping it breaks such a cycle.
    onClick_ = nullptr;
    nextChoice_.reset();
}

}  // namespace zuno::workbench
