#pragma once

#include <functional>
#include <string>

#include "host/QVEntry.h"
#include "workbench/controls/ControlBase.h"

namespace zuno::workbench {

// Data types of an entry (the datatype design key).
namespace EntryDataType {
inline constexpr int32_t kBoolean = 1;
inline constexpr int32_t kNumber = 2;
inline constexpr int32_t kLong = 3;
inline constexpr int32_t kText = 4;
inline constexpr int32_t kDate = 5;
}  // namespace EntryDataType

// A headless labelled entry. The value is held converted to the entry's data type; validity
// follows the range text. Only UserEdit raises a notification.
class QVEntryControl : public ControlBase, public QVEntry {
  public:
    static constexpr InterfaceId kIID{"QVEntryControl.1"};
    QVEntryControl();
    ~QVEntryControl() override;

    void* QueryInterface(const InterfaceId& iid) override;

    Variant Value() const override { return value_; }
    void SetValue(const Variant& value) override;  // text that is no number for a number: 13
    std::string RangeText() const override { return range_; }
    void SetRangeText(const std::string& range) override { range_ = range; }
    int32_t CtrlType() const override { return ctrlType_; }
    std::string ParamID() const override { return paramId_; }
    void SetParamID(const std::string& id) override { paramId_ = id; }
    FieldDescPtr FieldDescriptor() const override;
    bool IsValid() const override;

    void SetOnListChanged(std::function<void()> handler) override;
    void SetOnValueChanged(std::function<void()> handler) override;

    int32_t DataType() const { return dataType_; }
    void SetDataType(int32_t type);  // 1, 2, 3, 4 or 5; anything else raises 380
    void SetCtrlType(int32_t type);  // 1, 3 or 5; anything else raises 380
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    std::string Unit() const { return unit_; }
    std::string OutFormat() const { return outFormat_; }
    // The value as the entry shows it: numbers in the output format, invariant.
    std::string DisplayText() const;

    // The user types or picks a value: it is converted (13 when it cannot be), stored, and the
    // notification of the entry's kind is raised. False, with nothing changed, when the entry
    // is hidden or disabled.
    bool UserEdit(const Variant& value);

  protected:
    bool CallMethod(const std::string& key, const std::vector<Variant>& args,
                    Variant& out) override;
    void OnReleaseExtender() override;

  private:
    static const ControlPropertyTable& Table();

    ValueType Type() const;

    Variant value_;
    std::string range_;
    std::string interval_;
    std::string outFormat_;
    std::string caption_;
    std::string unit_;
    std::string paramId_;
    int32_t dataType_ = EntryDataType::kNumber;
    int32_t ctrlType_ = EntryCtrlType::kNumeric;
    int32_t labelWidth_ = 0;
    bool captionBold_ = false;
    int32_t captionAlignment_ = 0;  // 0 left, 1 right, 2 centre
    std::function<void()> onListChanged_;
    std::function<void()> onValueChanged_;
};

}  // namespace zuno::workbench
