#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/Control.h"
#include "workbench/controls/ControlProperties.h"
#include "workbench/controls/PropertyBag.h"

namespace zuno::workbench {

// The part every headless control shares: identity, placement, visibility, container and late
// binding. Properties are reached by name ignoring case through the control class's property
// table, which answers its own names first and hands the rest to the table of the class it
// extends. Design keys of the documented families that a control
// does not act on are kept in a property bag, so nothing the modules set is lost; any other
// name raises 438.
class ControlBase : public virtual Control {
  public:
    ControlBase();
    // A control class passes its own table, built on ControlBase::Table().
    explicit ControlBase(const ControlPropertyTable& table);
    ~ControlBase() override;

    void* QueryInterface(const InterfaceId& iid) override;
    Variant InvokeByName(const std::string& name, CallKind kind,
                         const std::vector<Variant>& args) override;

    std::string Name() const override { return name_; }
    int32_t Index() const override { return index_; }
    void SetIdentity(const std::string& name, int32_t index) override;

    int32_t Left() const override { return left_; }
    void SetLeft(int32_t v) override;
    int32_t Top() const override { return top_; }
    void SetTop(int32_t v) override;
    int32_t Width() const override { return width_; }
    void SetWidth(int32_t v) override;  // negative raises 380
    int32_t Height() const override { return height_; }
    void SetHeight(int32_t v) override;  // negative raises 380
    bool Visible() const override { return visible_; }
    void SetVisible(bool v) override;
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool v) override;

    std::shared_ptr<Control> Container() const override { return container_; }
    void SetContainer(const std::shared_ptr<Control>& container) override;
    void ReleaseExtender() override;

    bool Released() const { return released_; }
    // Whether a user could act on the control: it and every container it sits in are visible
    // and enabled.
    bool UserCanReach() const;
    // Every property by name with its value, the bag's last; for page pictures and traces.
    std::vector<std::pair<std::string, Variant>> Properties() const;
    const PropertyBag& Bag() const { return bag_; }
    // A control library that lacks the property: reaching it by name raises 438, as for any
    // name the control does not know.
    void RefuseProperty(const std::string& name) { refused_ = name; }

  protected:
    // The properties every control has, the base of every class's table.
    static const ControlPropertyTable& Table();
    // Hook of late binding for methods; key is the lower-case name. Returns false for a name it
    // does not know, after asking the base.
    virtual bool CallMethod(const std::string& key, const std::vector<Variant>& args, Variant& out);
    // Called after any state change (redraw bookkeeping of the graph).
    virtual void OnChanged() {}
    // Called by ReleaseExtender: drop the notification handlers and host objects.
    virtual void OnReleaseExtender() {}

    static void RequireArgs(const std::vector<Variant>& args, size_t count,
                            const std::string& name);

    int32_t backColor_ = 16777215;

  private:
    const ControlPropertyTable& table_;
    std::string name_;
    int32_t index_ = -1;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t width_ = 1200;
    int32_t height_ = 300;
    bool visible_ = true;
    bool enabled_ = true;
    bool released_ = false;
    std::string refused_;
    std::shared_ptr<Control> container_;
    PropertyBag bag_;
};

}  // namespace zuno::workbench
