#pragma once

#include <functional>
#include <string>

#include "host/Control.h"
#include "workbench/controls/ControlBase.h"

namespace zuno::workbench {

// A headless panel or frame. Hiding or disabling it makes the controls inside unreachable for
// the user, as on a real page.
class PanelControl : public ControlBase, public Panel {
  public:
    static constexpr InterfaceId kIID{"PanelControl.1"};
    PanelControl();
    ~PanelControl() override;

    void* QueryInterface(const InterfaceId& iid) override;

    int32_t BackColor() const override { return backColor_; }
    void SetBackColor(int32_t color) override { backColor_ = color; }
    void SetOnMouseDown(std::function<void(int32_t button, int32_t x, int32_t y)> h) override;

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }

    // The user presses a mouse button on the panel (1 left, 2 right; x, y in twips). False
    // when the panel is hidden or disabled.
    bool UserMouseDown(int32_t button, int32_t x, int32_t y);

  protected:
    bool CallMethod(const std::string& key, const std::vector<Variant>& args,
                    Variant& out) override;
    void OnReleaseExtender() override { onMouseDown_ = nullptr; }

  private:
    static const ControlPropertyTable& Table();

    std::string caption_;
    std::function<void(int32_t, int32_t, int32_t)> onMouseDown_;
};

}  // namespace zuno::workbench
