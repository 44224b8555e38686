#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/Control.h"
#include "workbench/controls/ControlBase.h"

namespace zuno::workbench {

// A headless menu item. PopupMenu records that the menu was shown; a script picks the item the
// user will choose beforehand (ChooseOnNextPopup), otherwise the popup is dismissed.
class MenuItemControl : public ControlBase, public MenuItem {
  public:
    static constexpr InterfaceId kIID{"MenuItemControl.1"};
    MenuItemControl();
    ~MenuItemControl() override;

    void* QueryInterface(const InterfaceId& iid) override;

    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    void SetOnClick(std::function<void()> handler) override;
    void PopupMenu(int32_t x, int32_t y) override;

    // The user clicks the item; false when it is disabled. Menu items are clicked inside their
    // popup, so an invisible top-level menu does not stop them.
    bool UserClick();
    // The item the user picks the next time this menu pops up (nullptr: dismiss it).
    void ChooseOnNextPopup(const std::shared_ptr<MenuItemControl>& item);

    int32_t PopupCount() const { return popupCount_; }
    int32_t LastPopupX() const { return lastX_; }
    int32_t LastPopupY() const { return lastY_; }

  protected:
    bool CallMethod(const std::string& key, const std::vector<Variant>& args,
                    Variant& out) override;
    void OnReleaseExtender() override;

  private:
    static const ControlPropertyTable& Table();

    std::string caption_;
    bool checked_ = false;
    std::function<void()> onClick_;
    std::weak_ptr<MenuItemControl> nextChoice_;
    int32_t popupCount_ = 0;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
};

}  // namespace zuno::workbench
