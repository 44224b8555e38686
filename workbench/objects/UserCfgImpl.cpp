/*
 * Keeps the settings as a property list and writes the first entry at construction, so a reader
 * finds its key from the start.
 */
#include "workbench/objects/UserCfgImpl.h"

namespace zuno::workbench {
namespace {
constexpr const char* kAutoClearResults = "AutoClearResults";
}  // namespace

UserCfgImpl::UserCfgImpl() : settings_(std::make_shared<PropertyListImpl>()) {
    SetAutoClearResults(false);
}

void UserCfgImpl::SetAutoClearResults(bool on) {
    settings_->Set(kAutoClearResults, on, ValueType::Boolean);
}

}  // namespace zuno::workbench
