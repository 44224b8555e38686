#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/QVEntry.h"

namespace zuno::testing {

// An entry field for registry tests: it holds what it is given, counts the validity checks, and
// can be told to fail reading or setting its value with a given error number.
class FakeEntry : public Implements<QVEntry> {
  public:
    void* QueryInterface(const InterfaceId& iid) override;
    static std::shared_ptr<FakeEntry> Make(const std::string& id, const Variant& value = {});

    // Set by the test.
    Variant value;
    std::string range;
    int32_t ctrlType = EntryCtrlType::kNumeric;
    std::string paramId;
    bool valid = true;
    int32_t failValueGet = 0;    // raised by Value() when not 0
    int32_t failValueSet = 0;    // raised by SetValue() when not 0
    int32_t failDescriptor = 0;  // raised by FieldDescriptor() when not 0

    // Seen by the test.
    mutable int32_t isValidCalls = 0;
    int32_t setValueCalls = 0;

    Variant Value() const override;
    void SetValue(const Variant& v) override;
    std::string RangeText() const override { return range; }
    void SetRangeText(const std::string& r) override { range = r; }
    int32_t CtrlType() const override { return ctrlType; }
    std::string ParamID() const override { return paramId; }
    void SetParamID(const std::string& id) override { paramId = id; }
    // A new descriptor each time, as a host entry gives: ID, range and the value's type.
    FieldDescPtr FieldDescriptor() const override;
    bool IsValid() const override;
    void SetOnListChanged(std::function<void()>) override {}
    void SetOnValueChanged(std::function<void()>) override {}

    std::string Name() const override { return name_; }
    int32_t Index() const override { return index_; }
    void SetIdentity(const std::string& name, int32_t index) override;
    int32_t Left() const override { return 0; }
    void SetLeft(int32_t) override {}
    int32_t Top() const override { return 0; }
    void SetTop(int32_t) override {}
    int32_t Width() const override { return 0; }
    void SetWidth(int32_t) override {}
    int32_t Height() const override { return 0; }
    void SetHeight(int32_t) override {}
    bool Visible() const override { return true; }
    void SetVisible(bool) override {}
    bool Enabled() const override { return true; }
    void SetEnabled(bool) override {}
    ControlPtr Container() const override { return nullptr; }
    void SetContainer(const ControlPtr&) override {}
    void ReleaseExtender() override {}

    Variant InvokeByName(const std::string& name, CallKind kind,
                         const std::vector<Variant>& args) override;

  private:
    std::string name_;
    int32_t index_ = -1;
};

}  // namespace zuno::testing
