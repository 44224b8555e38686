#include "workbench/controls/ControlProperties.h"

#include "platform/AsciiText.h"
#include "platform/TextCase.h"

namespace zuno::workbench {

ControlPropertyTable::ControlPropertyTable(const ControlPropertyTable* base, std::vector<Row> rows,
                                           std::vector<std::string> designFamilies)
    : base_(base), rows_(std::move(rows)), designFamilies_(std::move(designFamilies)) {}

const ControlProperty* ControlPropertyTable::Find(const std::string& key) const {
    for (const Row& row : rows_) {
        const auto* p = std::get_if<ControlProperty>(&row);
        if (!p) continue;
        if (ToLowerAscii(p->name) == key) return p;
        for (const std::string& alias : p->aliases)
            if (alias == key) return p;
    }
    return nullptr;
}

bool ControlPropertyTable::Get(const ControlBase& control, const std::string& key,
                               const std::vector<Variant>& indexes, Variant& out) const {
    for (const Row& row : rows_) {
        const auto* family = std::get_if<IndexedProperties>(&row);
        if (family && family->get(control, key, out)) return true;
    }
    if (const ControlProperty* p = Find(key); p && p->get) {
        out = p->get(control, indexes);
        return true;
    }
    return base_ && base_->Get(control, key, indexes, out);
}

bool ControlPropertyTable::Set(ControlBase& control, const std::string& key,
                               const std::vector<Variant>& indexes, const Variant& value) const {
    for (const Row& row : rows_) {
        const auto* family = std::get_if<IndexedProperties>(&row);
        if (family && family->set(control, key, value)) return true;
    }
    if (const ControlProperty* p = Find(key); p && p->set) {
        p->set(control, indexes, value);
        return true;
    }
    return base_ && base_->Set(control, key, indexes, value);
}

bool ControlPropertyTable::IsDesignFamily(const std::string& key) const {
    for (const std::string& prefix : designFamilies_)
        if (AsciiText::StartsWithNoCase(key, prefix)) return true;
    return base_ && base_->IsDesignFamily(key);
}

std::vector<std::string> ControlPropertyTable::Names(const ControlBase& control) const {
    std::vector<std::string> names;
    if (base_) names = base_->Names(control);
    for (const Row& row : rows_) {
        if (const auto* p = std::get_if<ControlProperty>(&row)) {
            if (p->listed) names.push_back(p->name);
        } else {
            for (std::string& n : std::get<IndexedProperties>(row).names(control))
                names.push_back(std::move(n));
        }
    }
    return names;
}

}  // namespace zuno::workbench
