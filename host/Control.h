#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Dispatch.h"
#include "platform/Services.h"

namespace zuno {

// What every control of a page has: its name and array index, its placement in twips inside its
// container, and late binding for the properties set by name (design properties, localised
// texts, ReleaseExtender). A size or position the control cannot take (a negative width or
// height) raises invalid property value (380) and leaves the old value.
class ZUNO_API Control : public virtual Dispatch {
public:
    static constexpr InterfaceId kIID{"Control.1"};
    ~Control() override;

    virtual std::string Name() const = 0;
    virtual int32_t Index() const = 0;  // -1 for a control that is not part of an array
    virtual void SetIdentity(const std::string& name, int32_t index) = 0;

    virtual int32_t Left() const = 0;
    virtual void SetLeft(int32_t v) = 0;
    virtual int32_t Top() const = 0;
    virtual void SetTop(int32_t v) = 0;
    virtual int32_t Width() const = 0;
    virtual void SetWidth(int32_t v) = 0;
    virtual int32_t Height() const = 0;
    virtual void SetHeight(int32_t v) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool v) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool v) = 0;

    // The container this control sits in (nullptr for one placed directly on the user control).
    virtual std::shared_ptr<Control> Container() const = 0;
    virtual void SetContainer(const std::shared_ptr<Control>& container) = 0;

    // Drops the control's references to its host (also reachable by name).
    virtual void ReleaseExtender() = 0;
};

using ControlPtr = std::shared_ptr<Control>;

// A panel or frame that holds other controls.
class ZUNO_API Panel : public virtual Control {
public:
    static constexpr InterfaceId kIID{"Panel.1"};
    ~Panel() override;
    virtual int32_t BackColor() const = 0;
    virtual void SetBackColor(int32_t color) = 0;
    // Mouse press on the panel: button 1 left, 2 right; x, y in twips.
    virtual void SetOnMouseDown(std::function<void(int32_t button, int32_t x, int32_t y)> h) = 0;
};

// A text label.
class ZUNO_API Label : public virtual Control {
public:
    static constexpr InterfaceId kIID{"Label.1"};
    ~Label() override;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
};

// A menu item; a top-level item with children pops up as a menu.
class ZUNO_API MenuItem : public virtual Control {
public:
    static constexpr InterfaceId kIID{"MenuItem.1"};
    ~MenuItem() override;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetOnClick(std::function<void()> handler) = 0;
    // Shows this menu as a popup at x, y (twips, in the user control); the host's user picks.
    virtual void PopupMenu(int32_t x, int32_t y) = 0;
};

}  // namespace zuno
