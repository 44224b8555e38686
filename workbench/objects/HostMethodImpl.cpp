/*
 * Keeps a method's settings in several separate stores and guards access by position with range
 * checks. Parameters can be reached by key or by position, and both ways lead to the same property
 * list, which is also handed out as the instrument setup; a change made through one shows in the
 * others. Display settings live apart from it, in a vector with a map from lower-case key to
 * index. Online results and instrument records are plain lists whose count is set before their
 * items.
 */
#include "workbench/objects/HostMethodImpl.h"

#include "platform/TextCase.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {
namespace {
constexpr const char* kParams = "the method's parameters";
}  // namespace

HostMethodImpl::HostMethodImpl()
    : setup_(std::make_shared<PropertyListImpl>()),
      resultDefs_(std::make_shared<ResultDefListImpl>()) {}

int32_t HostMethodImpl::ParamIndex(const std::string& key) const { return setup_->IndexOf(key); }

// The default is returned only when the key is missing; a stored empty value is returned as it is.
Variant HostMethodImpl::GetParam(const std::string& key, const Variant& defaultValue) const {
    int32_t k = ParamIndex(key);
    return k > 0 ? setup_->ItemValue(k) : defaultValue;
}

void HostMethodImpl::SetParam(const std::string& key, ValueType type, const Variant& value) {
    int32_t k = ParamIndex(key);
    if (k > 0) {
        // For a known key only the value is passed on; the type argument matters just when the
        // parameter is new.
        setup_->SetItemValue(k, value);
        return;
    }
    // The key serves as both ID and name of the new descriptor.
    setup_->AddField(FieldDescImpl::Make(key, type, key), value);
}

Variant HostMethodImpl::GetDisplayValue(const std::string& key, const Variant& defaultValue) const {
    auto found = displayIndex_.find(ToLowerAscii(key));
    return found == displayIndex_.end() ? defaultValue : display_[found->second].value;
}

void HostMethodImpl::SetDisplayValue(const std::string& key, ValueType type, const Variant& value) {
    // The current size is the index the new entry will get: with 3 settings stored, a new key maps
    // to 3. Entries are not removed, so stored indexes stay valid. For a known key the map is left
    // unchanged.
    auto [found, added] = displayIndex_.try_emplace(ToLowerAscii(key), display_.size());
    if (added) {
        // The first spelling of the key is kept; later writes in another case update only type and
        // value.
        display_.push_back({key, type, value});
        return;
    }
    DisplayValue& d = display_[found->second];
    d.type = type;
    d.value = value;
}

void HostMethodImpl::SetParamCount(int32_t count) {
    ObjectChecks::CheckCount(count, kParams);
    setup_->SetCount(count);
}

FieldDescPtr HostMethodImpl::ParamDesc(int32_t k) const {
    ObjectChecks::CheckPosition(k, ParamCount(), kParams);
    return setup_->Desc(k);
}

void HostMethodImpl::SetParamDesc(int32_t k, const FieldDescPtr& desc) {
    ObjectChecks::CheckPosition(k, ParamCount(), kParams);
    ObjectChecks::CheckObject(desc.get(), "descriptor of parameter " + std::to_string(k));
    // The descriptor is passed on as a pointer, not copied here.
    setup_->SetDesc(k, desc);
}

Variant HostMethodImpl::ParamValue(int32_t k) const {
    ObjectChecks::CheckPosition(k, ParamCount(), kParams);
    return setup_->ItemValue(k);
}

void HostMethodImpl::SetParamValue(int32_t k, const Variant& value) {
    ObjectChecks::CheckPosition(k, ParamCount(), kParams);
    setup_->SetItemValue(k, value);
}

void HostMethodImpl::SetOnlineResultCount(int32_t count) {
    ObjectChecks::CheckCount(count, "the method's online results");
    // Added slots hold null until SetOnlineResult fills them, so GetOnlineResult may return null.
    onlineResults_.resize(static_cast<size_t>(count));
}

OnlineResultPtr HostMethodImpl::GetOnlineResult(int32_t i) const {
    ObjectChecks::CheckPosition(i, OnlineResultCount(), "the method's online results");
    return onlineResults_[static_cast<size_t>(i - 1)];
}

void HostMethodImpl::SetOnlineResult(int32_t i, const OnlineResultPtr& result) {
    ObjectChecks::CheckPosition(i, OnlineResultCount(), "the method's online results");
    onlineResults_[static_cast<size_t>(i - 1)] = result;
}

void HostMethodImpl::SetInstrumentCount(int32_t count) {
    ObjectChecks::CheckCount(count, "the method's instruments");
    size_t n = static_cast<size_t>(count);
    // Used for shrinking only, since growing this way would add null pointers; the loop below adds
    // real empty lists instead.
    if (n < instruments_.size()) instruments_.resize(n);
    while (instruments_.size() < n) instruments_.push_back(std::make_shared<PropertyListImpl>());
}

PropertyListPtr HostMethodImpl::Instrument(int32_t i) const {
    ObjectChecks::CheckPosition(i, InstrumentCount(), "the method's instruments");
    // This is the stored record, not a copy, so edits through it change the method.
    return instruments_[static_cast<size_t>(i - 1)];
}

void HostMethodImpl::SetInstrument(int32_t i, const PropertyListPtr& record) {
    ObjectChecks::CheckPosition(i, InstrumentCount(), "the method's instruments");
    ObjectChecks::CheckObject(record.get(), "instrument record " + std::to_string(i));
    auto copy = std::make_shared<PropertyListImpl>();
    // The copy is completed before the slot changes, so an error while copying leaves the old
    // record in place.
    copy->Assign(*record);
    instruments_[static_cast<size_t>(i - 1)] = copy;
}

}  // namespace zuno::workbench
