#pragma once

#include <set>
#include <string>
#include <utility>

#include "host/UserObjects.h"

namespace zuno::workbench {

// The user's rights: a set of allowed (object, action) pairs, compared without regard to case.
class RightsImpl : public Implements<Rights> {
  public:
    bool IsAllowed(const std::string& object, const std::string& action) const override;

    void Allow(const std::string& object, const std::string& action);
    void Deny(const std::string& object, const std::string& action);
    void AllowAll(bool on) { all_ = on; }  // every pair allowed, as for an administrator

  private:
    std::set<std::pair<std::string, std::string>> allowed_;
    bool all_ = false;
};

}  // namespace zuno::workbench
