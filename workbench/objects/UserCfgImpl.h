#pragma once

#include <memory>

#include "host/UserObjects.h"
#include "workbench/objects/PropertyListImpl.h"

namespace zuno::workbench {

// The user's configuration; the settings start with "AutoClearResults" off.
class UserCfgImpl : public Implements<UserCfg> {
  public:
    UserCfgImpl();
    PropertyListPtr UserSettings() const override { return settings_; }
    void SetAutoClearResults(bool on);

  private:
    std::shared_ptr<PropertyListImpl> settings_;
};

}  // namespace zuno::workbench
