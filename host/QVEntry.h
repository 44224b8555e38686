#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/Control.h"
#include "host/FieldDesc.h"

namespace zuno {

// Control types of an entry.
namespace EntryCtrlType {
inline constexpr int32_t kNumeric = 1;
inline constexpr int32_t kCheckBox = 3;
inline constexpr int32_t kDropDown = 5;
}  // namespace EntryCtrlType

// A labelled entry field. Design keys (set by name): id, range, interval, outformat, datatype,
// ctrltype, caption, unit, labelwidth. Setting the value from code raises no notification; a
// user's edit raises OnListChanged for list and check entries and OnValueChanged for typed ones.
class ZUNO_API QVEntry : public virtual Control {
public:
    static constexpr InterfaceId kIID{"QVEntry.1"};
    ~QVEntry() override;

    virtual Variant Value() const = 0;
    virtual void SetValue(const Variant& value) = 0;  // converted to the entry's data type
    // "[a;b]" a closed interval, "{x;y;...}" a list of allowed values; "" allows anything.
    virtual std::string RangeText() const = 0;
    virtual void SetRangeText(const std::string& range) = 0;
    virtual int32_t CtrlType() const = 0;
    virtual std::string ParamID() const = 0;
    virtual void SetParamID(const std::string& id) = 0;
    // The descriptor of the entry's value: ID, caption, unit, format, range and value type.
    virtual FieldDescPtr FieldDescriptor() const = 0;
    virtual bool IsValid() const = 0;

    virtual void SetOnListChanged(std::function<void()> handler) = 0;
    virtual void SetOnValueChanged(std::function<void()> handler) = 0;
};

using QVEntryPtr = std::shared_ptr<QVEntry>;

// A button with a picture and a caption; the click carries the control-array index.
class ZUNO_API QVPicButton : public virtual Control {
public:
    static constexpr InterfaceId kIID{"QVPicButton.1"};
    ~QVPicButton() override;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetOnClick(std::function<void(int32_t index)> handler) = 0;
};

using QVPicButtonPtr = std::shared_ptr<QVPicButton>;

}  // namespace zuno
