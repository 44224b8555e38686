#include "workbench/controls/MenuItemControl.h"

namespace zuno::workbench {

const ControlPropertyTable& MenuItemControl::Table() {
    using C = MenuItemControl;
    static const ControlPropertyTable table(
        &ControlBase::Table(),
        {
            FieldOf<C>("Caption", &C::caption_),
            FieldOf<C>("Checked", &C::checked_),
            UnlistedPropertyOf<C>(
                "popupcount", [](const C& c) { return c.popupCount_; }, nullptr),
        },
        {"shortcut", "windowlist", "negotiateposition", "checked"});
    return table;
}

MenuItemControl::MenuItemControl() : ControlBase(Table()) {}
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

void MenuItemControl::OnReleaseExtender() {
    // A handler may hold pointers that lead back to this control; dropping it breaks such a cycle.
    onClick_ = nullptr;
    nextChoice_.reset();
}

}  // namespace zuno::workbench
