/*
 * Gives registry tests an entry whose behaviour is set through public members: the interface
 * methods read those members, count calls, or raise the error number the test has chosen.
 */
#include "tests/support/framework/FakeEntry.h"

#include "host/ProgIds.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::testing {

std::shared_ptr<FakeEntry> FakeEntry::Make(const std::string& id, const Variant& value) {
    auto entry = std::make_shared<FakeEntry>();
    entry->paramId = id;
    entry->value = value;
    return entry;
}

void* FakeEntry::QueryInterface(const InterfaceId& iid) {
    // Control and Dispatch are answered here, and every other id is left to the base.
    if (iid == Control::kIID) return static_cast<Control*>(this);
    if (iid == Dispatch::kIID) return static_cast<Dispatch*>(this);
    return Implements<QVEntry>::QueryInterface(iid);
}

Variant FakeEntry::Value() const {
    if (failValueGet != 0) Raise(failValueGet, "fake entry '" + paramId + "' fails reading");
    return value;
}

void FakeEntry::SetValue(const Variant& v) {
    // Counted before the failure check, so a refused set still counts while the old value stays.
    ++setValueCalls;
    if (failValueSet != 0) Raise(failValueSet, "fake entry '" + paramId + "' fails setting");
    value = v;
}

FieldDescPtr FakeEntry::FieldDescriptor() const {
    if (failDescriptor != 0) Raise(failDescriptor, "fake entry '" + paramId + "' has no field");
    FieldDescPtr desc = New<FieldDesc>(ProgIds::kFieldDesc);
    desc->SetID(paramId);
    desc->SetName(paramId);
    desc->SetRangeText(range);
    // Reads the member directly, so failValueGet does not make the descriptor fail.
    desc->SetType(value.Type());
    return desc;
}

bool FakeEntry::IsValid() const {
    ++isValidCalls;
    return valid;
}

void FakeEntry::SetIdentity(const std::string& name, int32_t index) {
    name_ = name;
    index_ = index;
}

Variant FakeEntry::InvokeByName(const std::string& name, CallKind, const std::vector<Variant>&) {
    Raise(ErrorNumbers::kNoSuchMember, "fake entry has no member '" + name + "'");
}

}  // namespace zuno::testing
