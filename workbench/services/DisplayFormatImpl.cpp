/*
 * Keeps the settings of a display format as a list of pairs, where Set and Get search from the
 * front and Describe joins the pairs in list order.
 */
#include "workbench/services/DisplayFormatImpl.h"

#include "platform/TextCase.h"

namespace zuno::workbench {
namespace {

bool SameName(const std::string& a, const std::string& b) { return EqualsNoCase(a, b); }

}  // namespace

std::string DisplayFormatImpl::Describe() const {
    std::string text;
    for (const auto& [name, value] : settings_) {
        if (!text.empty()) text += ';';
        text += name + '=' + value;
    }
    return text;
}

void DisplayFormatImpl::Set(const std::string& name, const std::string& value) {
    for (auto& setting : settings_) {
        if (SameName(setting.first, name)) {
            // Only the value changes; place and first spelling stay. Setting "Unit" to "nm", then
            // "UNIT" to "s", describes as "Unit=s".
            setting.second = value;
            return;
        }
    }
    settings_.emplace_back(name, value);
}

std::string DisplayFormatImpl::Get(const std::string& name) const {
    for (const auto& setting : settings_) {
        if (SameName(setting.first, name)) return setting.second;
    }
    return {};
}

}  // namespace zuno::workbench
