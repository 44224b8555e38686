#include "workbench/controls/LabelControl.h"

namespace zuno::workbench {

const ControlPropertyTable& LabelControl::Table() {
    using C = LabelControl;
    static const ControlPropertyTable table(
        &ControlBase::Table(),
        {
            FieldOf<C>("Caption", &C::caption_),
        },
        {"alignment", "autosize", "wordwrap", "backstyle", "usemnemonic"});
    return table;
}

LabelControl::LabelControl() : ControlBase(Table()) {}
LabelControl::~LabelControl() = default;

void* LabelControl::QueryInterface(const InterfaceId& iid) {
    // The cast is needed because the result is a void pointer: Label is the second base, so its
    // part of the object can lie at another address than this.
    if (iid == Label::kIID) return static_cast<Label*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

}  // namespace zuno::workbench
