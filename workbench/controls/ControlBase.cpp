/*
 * Holds the state the controls have in common and answers calls made by name. InvokeByName lowers
 * the name, turns down a refused one and asks the virtual hooks, whose base versions are here. A
 * design name that the property hooks do not know goes to the property bag, and whatever is left
 * raises. Puts by name use the same setters as direct calls, so the size checks and OnChanged
 * apply to both.
 */
#include "workbench/controls/ControlBase.h"

#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "workbench/controls/ControlText.h"

namespace zuno::workbench {
namespace {

// Raised when Name or Index is put by name; SetIdentity is the way to change them.
constexpr int32_t kReadOnlyProperty = 383;

// Zero is allowed. The setters call this before they store the value, so a refused size changes
// nothing.
void CheckSize(int32_t v, const char* what) {
    if (v < 0)
        Raise(ErrorNumbers::kInvalidPropertyValue,
              std::string("Invalid property value: ") + what + " " + std::to_string(v));
}

}  // namespace

ControlBase::ControlBase() = default;
ControlBase::~ControlBase() = default;

// Each cast picks the subobject of the interface asked for before the address becomes void*. These
// addresses can differ, so returning plain this could give a caller that casts back a wrong
// pointer. Null means that the interface is not offered here.
void* ControlBase::QueryInterface(const InterfaceId& iid) {
    if (iid == Unknown::kIID) return static_cast<Unknown*>(this);
    if (iid == Dispatch::kIID) return static_cast<Dispatch*>(this);
    if (iid == Control::kIID) return static_cast<Control*>(this);
    return nullptr;
}

void ControlBase::SetIdentity(const std::string& name, int32_t index) {
    name_ = name;
    index_ = index;
}

void ControlBase::SetLeft(int32_t v) {
    left_ = v;
    OnChanged();
}

void ControlBase::SetTop(int32_t v) {
    top_ = v;
    OnChanged();
}

void ControlBase::SetWidth(int32_t v) {
    CheckSize(v, "Width");
    width_ = v;
    OnChanged();
}

void ControlBase::SetHeight(int32_t v) {
    CheckSize(v, "Height");
    height_ = v;
    OnChanged();
}

void ControlBase::SetVisible(bool v) {
    visible_ = v;
    OnChanged();
}

void ControlBase::SetEnabled(bool v) {
    enabled_ = v;
    OnChanged();
}

void ControlBase::SetContainer(const std::shared_ptr<Control>& container) {
    // The shared pointer keeps the container alive until it is replaced or ReleaseExtender drops
    // it.
    container_ = container;
}

void ControlBase::ReleaseExtender() {
    container_.reset();
    released_ = true;
    // The hook runs last, so an override finds Container() empty and Released() true. A second
    // call runs it again.
    OnReleaseExtender();
}

bool ControlBase::UserCanReach() const {
    if (!visible_ || !enabled_) return false;
    // A depth limit keeps a container cycle set up by mistake from hanging the host.
    std::shared_ptr<Control> c = container_;
    // A ring of visible, enabled containers ends the loop after 64 steps, and the control then
    // counts as reachable.
    for (int depth = 0; c && depth < 64; ++depth) {
        if (!c->Visible() || !c->Enabled()) return false;
        c = c->Container();
    }
    return true;
}

Variant ControlBase::InvokeByName(const std::string& name, CallKind kind,
                                  const std::vector<Variant>& args) {
    const std::string key = ToLowerAscii(name);
    Variant out;
    // Tested ahead of the hooks, so the name is refused for methods, gets and puts alike, even
    // when the control implements it.
    if (!refused_.empty() && key == ToLowerAscii(refused_))
        Raise(ErrorNumbers::kNoSuchMember,
              "Object doesn't support this property or method: '" + name + "'");
    switch (kind) {
        case CallKind::Method:
            if (CallMethod(key, args, out)) return out;
            break;
        case CallKind::PropertyGet:
            if (GetProperty(key, args, out)) return out;
            // The hooks are given the lower-case key, the bag the caller's own spelling.
            if (IsDesignFamily(key)) return bag_.Get(name);
            break;
        case CallKind::PropertyPut: {
            if (args.empty())
                Raise(ErrorNumbers::kInvalidProcedureCall, "No value given for '" + name + "'");
            // The last argument is the value and those before it are indexes: (2, 5, "x") puts "x"
            // with indexes 2 and 5, and a single argument leaves the indexes empty.
            std::vector<Variant> indexes(args.begin(), args.end() - 1);
            if (PutProperty(key, indexes, args.back())) return {};
            if (IsDesignFamily(key)) {
                bag_.Set(name, args.back());
                // A value kept in the bag passes through no setter, so the change is announced
                // here; a hook that accepts a put has to do that itself.
                OnChanged();
                return {};
            }
            break;
        }
    }
    Raise(ErrorNumbers::kNoSuchMember,
          "Object doesn't support this property or method: '" + name + "'");
}

bool ControlBase::GetProperty(const std::string& key, const std::vector<Variant>&,
                              Variant& out) const {
    if (key == "name")
        out = Variant(name_);
    else if (key == "index")
        out = Variant(index_);
    else if (key == "left")
        out = Variant(left_);
    else if (key == "top")
        out = Variant(top_);
    else if (key == "width")
        out = Variant(width_);
    else if (key == "height")
        out = Variant(height_);
    else if (key == "visible")
        out = Variant(visible_);
    else if (key == "enabled")
        out = Variant(enabled_);
    else if (key == "backcolor")
        out = Variant(backColor_);
    else
        return false;
    return true;
}

bool ControlBase::PutProperty(const std::string& key, const std::vector<Variant>&,
                              const Variant& value) {
    if (key == "left")
        SetLeft(value.AsLong());
    else if (key == "top")
        SetTop(value.AsLong());
    else if (key == "width")
        SetWidth(value.AsLong());
    else if (key == "height")
        SetHeight(value.AsLong());
    else if (key == "visible")
        SetVisible(value.AsBool());
    else if (key == "enabled")
        SetEnabled(value.AsBool());
    else if (key == "backcolor") {
        backColor_ = value.AsLong();
        OnChanged();
    } else if (key == "name" || key == "index") {
        // Raising here, instead of returning false, keeps this error apart from the one for an
        // unknown name.
        Raise(kReadOnlyProperty, "Can't set read-only property '" + key + "'");
    } else {
        return false;
    }
    return true;
}

bool ControlBase::CallMethod(const std::string& key, const std::vector<Variant>&, Variant&) {
    if (key == "releaseextender") {
        ReleaseExtender();
        return true;
    }
    return false;
}

bool ControlBase::IsDesignFamily(const std::string& key) const {
    // These are prefixes: "font" also takes in "fontname" and "fontsize". The hooks are asked
    // first, so a property the control answers itself does not reach the bag.
    return HasPrefix(key, {"font", "forecolor", "tooltiptext", "tabindex", "tabstop", "tag",
                           "appearance", "borderstyle", "border", "mousepointer", "helpcontextid",
                           "whatsthishelpid", "dragmode", "dragicon", "causesvalidation"});
}

std::vector<std::string> ControlBase::PropertyNames() const {
    return {"Name", "Index", "Left", "Top", "Width", "Height", "Visible", "Enabled", "BackColor"};
}

std::vector<std::pair<std::string, Variant>> ControlBase::Properties() const {
    std::vector<std::pair<std::string, Variant>> out;
    for (const std::string& name : PropertyNames()) {
        Variant v;
        // A listed name that no hook answers is left out. The result keeps the display spelling,
        // which is lowered only for the hook.
        if (GetProperty(ToLowerAscii(name), {}, v)) out.emplace_back(name, v);
    }
    for (const auto& item : bag_.Items()) out.push_back(item);
    return out;
}

bool ControlBase::HasPrefix(const std::string& key, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (AsciiText::StartsWithNoCase(key, p)) return true;
    return false;
}

void ControlBase::RequireArgs(const std::vector<Variant>& args, size_t count,
                              const std::string& name) {
    if (args.size() != count)
        Raise(ErrorNumbers::kInvalidProcedureCall, "'" + name + "' takes " + std::to_string(count) +
                                                       " argument(s), got " +
                                                       std::to_string(args.size()));
}

}  // namespace zuno::workbench
