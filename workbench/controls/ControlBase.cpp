#include "workbench/controls/ControlBase.h"

#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "workbench/controls/ControlText.h"

namespace zuno::workbench {
namespace {

void CheckSize(int32_t v, const char* what) {
    if (v < 0) RaiseAbout(ErrorNumbers::kInvalidPropertyValue, what + (" " + std::to_string(v)));
}

}  // namespace

const ControlPropertyTable& ControlBase::Table() {
    using C = ControlBase;
    const auto readOnly = [](const char* key) {
        return [key](C&, const Variant&) {
            Raise(ErrorNumbers::kReadOnlyProperty,
                  std::string("Can't set read-only property '") + key + "'");
        };
    };
    static const ControlPropertyTable table(
        nullptr,
        {
            PropertyOf<C>(
                "Name", [](const C& c) { return c.name_; }, readOnly("name")),
            PropertyOf<C>(
                "Index", [](const C& c) { return c.index_; }, readOnly("index")),
            PropertyOf<C>(
                "Left", [](const C& c) { return c.left_; },
                [](C& c, const Variant& v) { c.SetLeft(v.AsLong()); }),
            PropertyOf<C>(
                "Top", [](const C& c) { return c.top_; },
                [](C& c, const Variant& v) { c.SetTop(v.AsLong()); }),
            PropertyOf<C>(
                "Width", [](const C& c) { return c.width_; },
                [](C& c, const Variant& v) { c.SetWidth(v.AsLong()); }),
            PropertyOf<C>(
                "Height", [](const C& c) { return c.height_; },
                [](C& c, const Variant& v) { c.SetHeight(v.AsLong()); }),
            PropertyOf<C>(
                "Visible", [](const C& c) { return c.visible_; },
                [](C& c, const Variant& v) { c.SetVisible(v.AsBool()); }),
            PropertyOf<C>(
                "Enabled", [](const C& c) { return c.enabled_; },
                [](C& c, const Variant& v) { c.SetEnabled(v.AsBool()); }),
            PropertyOf<C>(
                "BackColor", [](const C& c) { return c.backColor_; },
                [](C& c, const Variant& v) {
                    c.backColor_ = v.AsLong();
                    c.OnChanged();
                }),
        },
        {"font", "forecolor", "tooltiptext", "tabindex", "tabstop", "tag", "appearance",
         "borderstyle", "border", "mousepointer", "helpcontextid", "whatsthishelpid", "dragmode",
         "dragicon", "causesvalidation"});
    return table;
}

ControlBase::ControlBase() : ControlBase(Table()) {}
ControlBase::ControlBase(const ControlPropertyTable& table) : table_(table) {}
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
    if (!refused_.empty() && key == ToLowerAscii(refused_))
        RaiseAbout(ErrorNumbers::kNoSuchMember, "'" + name + "'");
    switch (kind) {
        case CallKind::Method:
            if (CallMethod(key, args, out)) return out;
            break;
        case CallKind::PropertyGet:
            if (table_.Get(*this, key, args, out)) return out;
            if (table_.IsDesignFamily(key)) return bag_.Get(name);
            break;
        case CallKind::PropertyPut: {
            if (args.empty())
                Raise(ErrorNumbers::kInvalidProcedureCall, "No value given for '" + name + "'");
            std::vector<Variant> indexes(args.begin(), args.end() - 1);
            if (table_.Set(*this, key, indexes, args.back())) return {};
            if (table_.IsDesignFamily(key)) {
                bag_.Set(name, args.back());
                OnChanged();
                return {};
            }
            break;
        }
    }
    RaiseAbout(ErrorNumbers::kNoSuchMember, "'" + name + "'");
}

bool ControlBase::CallMethod(const std::string& key, const std::vector<Variant>&, Variant&) {
    if (key == "releaseextender") {
        ReleaseExtender();
        return true;
    }
    return false;
}

std::vector<std::pair<std::string, Variant>> ControlBase::Properties() const {
    std::vector<std::pair<std::string, Variant>> out;
    for (const std::string& name : table_.Names(*this)) {
        Variant v;
        if (table_.Get(*this, ToLowerAscii(name), {}, v)) out.emplace_back(name, v);
    }
    for (const auto& item : bag_.Items()) out.push_back(item);
    return out;
}

void ControlBase::RequireArgs(const std::vector<Variant>& args, size_t count,
                              const std::string& name) {
    if (args.size() != count)
        Raise(ErrorNumbers::kInvalidProcedureCall, "'" + name + "' takes " + std::to_string(count) +
                                                       " argument(s), got " +
                                                       std::to_string(args.size()));
}

}  // namespace zuno::workbench
