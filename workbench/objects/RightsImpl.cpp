#include "workbench/objects/RightsImpl.h"

#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {

bool RightsImpl::IsAllowed(const std::string& object, const std::string& action) const {
    return all_ || allowed_.count({ObjectChecks::LowerKey(object), ObjectChecks::LowerKey(action)});
}

void RightsImpl::Allow(const std::string& object, const std::string& action) {
    allowed_.insert({ObjectChecks::LowerKey(object), ObjectChecks::LowerKey(action)});
}

void RightsImpl::Deny(const std::string& object, const std::string& action) {
    allowed_.erase({ObjectChecks::LowerKey(object), ObjectChecks::LowerKey(action)});
}

}  // namespace zuno::workbench
