#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/Control.h"
#include "platform/Variant.h"

namespace zuno {

// One child control of a user control as the designer placed it: its name and array index, the
// class that implements it, its container, its design position (twips, inside the container)
// and the design properties set on it by name.
struct FormControl {
    std::string name;
    int32_t index = -1;  // -1 for a control that is not part of an array
    const char* progId = nullptr;
    std::string container;  // "" for a control placed directly on the user control
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<std::pair<std::string, Variant>> properties;
};

// A user control's form, in design order. That order is the order of the control collection
// that LocalizeControl and ReleaseExtender walk.
using FormDescription = std::vector<FormControl>;

// The controls of one user control, built from its form description.
class ControlCollection {
  public:
    // Creates every control through the component runtime, in order, and applies its placement
    // and design properties. A control that cannot be created raises the runtime's error.
    static ControlCollection Build(const FormDescription& form);

    int32_t Count() const { return static_cast<int32_t>(controls_.size()); }
    const ControlPtr& At(int32_t i) const;                               // 1..Count
    ControlPtr Find(const std::string& name, int32_t index = -1) const;  // nullptr when absent
    // The control as interface T; raises 91 when the form has no such control or it lacks T.
    template <class T>
    std::shared_ptr<T> Get(const std::string& name, int32_t index = -1) const {
        auto typed = Query<T>(Find(name, index));
        if (!typed) RaiseMissing(name, index);
        return typed;
    }
    void Clear() { controls_.clear(); }

  private:
    [[noreturn]] static void RaiseMissing(const std::string& name, int32_t index);
    std::vector<ControlPtr> controls_;
};

}  // namespace zuno
