/*
 * Keeps a caption and offers it through the Label interface and by property name. Each lookup
 * tries the label's own key or interface id first and hands the rest to ControlBase, whose answer
 * then stands.
 */
#include "workbench/controls/LabelControl.h"

namespace zuno::workbench {

LabelControl::LabelControl() = default;
LabelControl::~LabelControl() = default;

void* LabelControl::QueryInterface(const InterfaceId& iid) {
    // The cast is needed because the result is a void pointer: Label is the second base, so its
    // part of the object can lie at another address than this.
    if (iid == Label::kIID) return static_cast<Label*>(this);
    if (iid == kIID) return this;
    return ControlBase::QueryInterface(iid);
}

bool LabelControl::GetProperty(const std::string& key, const std::vector<Variant>& args,
                               Variant& out) const {
    // The comparison is exact, so the key has to arrive in lower case.
    if (key == "caption")
        out = Variant(caption_);
    else
        return ControlBase::GetProperty(key, args, out);
    return true;
}

bool LabelControl::PutProperty(const std::string& key, const std::vector<Variant>& args,
                               const Variant& value) {
    if (key == "caption")
        caption_ = value.AsText();
    else
        return ControlBase::PutProperty(key, args, value);
    return true;
}

bool LabelControl::IsDesignFamily(const std::string& key) const {
    return HasPrefix(key, {"alignment", "autosize", "wordwrap", "backstyle", "usemnemonic"}) ||
           ControlBase::IsDesignFamily(key);
}

std::vector<std::string> LabelControl::PropertyNames() const {
    std::vector<std::string> names = ControlBase::PropertyNames();
    names.push_back("Caption");
    return names;
}

}  // namespace zuno::workbench
