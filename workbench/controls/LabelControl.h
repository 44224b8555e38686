#pragma once

#include <string>

#include "host/Control.h"
#include "workbench/controls/ControlBase.h"

namespace zuno::workbench {

// A headless text label.
class LabelControl : public ControlBase, public Label {
  public:
    // Hides Label::kIID inside this class; asking for this id yields the concrete control instead
    // of the interface.
    static constexpr InterfaceId kIID{"LabelControl.1"};
    LabelControl();
    ~LabelControl() override;

    void* QueryInterface(const InterfaceId& iid) override;

    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }

  protected:
  private:
    static const ControlPropertyTable& Table();

    // SetCaption and the "caption" property write this same field, so a change made one way is
    // seen the other way.
    std::string caption_;
};

}  // namespace zuno::workbench
