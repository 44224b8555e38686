#include "workbench/services/DisplayFormatImpl.h"

#include <algorithm>
#include <cctype>

namespace zuno::workbench {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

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
