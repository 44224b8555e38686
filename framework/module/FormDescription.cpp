/*
 * Turns a form description into a collection of live controls, created and kept in the order of
 * the description. A control placed inside another names its container, so the container has to
 * stand earlier in the description.
 */
#include "framework/module/FormDescription.h"

#include "platform/ComponentRuntime.h"
#include "platform/ErrorNumbers.h"

namespace zuno {

ControlCollection ControlCollection::Build(const FormDescription& form) {
    ControlCollection collection;
    for (const FormControl& design : form) {
        auto control = CreateObject<Control>(design.progId);
        control->SetIdentity(design.name, design.index);
        // The search covers just the controls built so far; a container listed later would come
        // back as null.
        if (!design.container.empty()) control->SetContainer(collection.Find(design.container));
        control->SetLeft(design.left);
        control->SetTop(design.top);
        control->SetWidth(design.width);
        control->SetHeight(design.height);
        for (const auto& [property, value] : design.properties)
            control->InvokeByName(property, CallKind::PropertyPut, {value});
        collection.controls_.push_back(std::move(control));
    }
    return collection;
}

const ControlPtr& ControlCollection::At(int32_t i) const {
    if (i < 1 || i > Count())
        Raise(ErrorNumbers::kSubscriptOutOfRange, "No control at position " + std::to_string(i));
    return controls_[static_cast<size_t>(i - 1)];
}

ControlPtr ControlCollection::Find(const std::string& name, int32_t index) const {
    for (const ControlPtr& c : controls_) {
        // Index and name must both match, and letter case counts in the name.
        if (c->Index() == index && c->Name() == name) return c;
    }
    return nullptr;
}

void ControlCollection::RaiseMissing(const std::string& name, int32_t index) {
    // Index 2 of "Label" reads "Label(2)"; a negative index leaves the plain name.
    std::string id = index >= 0 ? name + "(" + std::to_string(index) + ")" : name;
    Raise(ErrorNumbers::kObjectNotSet, "The form has no control " + id + " of the expected kind");
}

}  // namespace zuno
