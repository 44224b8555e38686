#pragma once

#include <functional>
#include <string>

#include "host/QVEntry.h"
#include "workbench/controls/ControlBase.h"

namespace zuno::workbench {

// A headless picture button. The picture and caption offsets (twips from the left edge) are
// kept for the page picture; UserClick raises the click with the control-array index.
class QVPicButtonControl : public ControlBase, public QVPicButton {
  public:
    static constexpr InterfaceId kIID{"QVPicButtonControl.1"};
    QVPicButtonControl();
    ~QVPicButtonControl() override;

    void* QueryInterface(const InterfaceId& iid) override;

    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    void SetOnClick(std::function<void(int32_t index)> handler) override;

    int32_t PicLeft() const { return picLeft_; }
    int32_t CaptionLeft() const { return captionLeft_; }

    // The user clicks: raises the click unless the button is hidden or disabled (then false).
    bool UserClick();

  protected:
    bool CallMethod(const std::string& key, const std::vector<Variant>& args,
                    Variant& out) override;
    void OnReleaseExtender() override { onClick_ = nullptr; }

  private:
    static const ControlPropertyTable& Table();

    std::string caption_;
    int32_t picLeft_ = 0;
    int32_t captionLeft_ = 0;
    std::function<void(int32_t)> onClick_;
};

}  // namespace zuno::workbench
