/*
 * Answers rights queries from a set of lower-cased pairs. Storing, removing and looking up must
 * fold case alike, or a stored pair would not be found again.
 */
#include "workbench/objects/RightsImpl.h"

#include "platform/TextCase.h"
#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {

bool RightsImpl::IsAllowed(const std::string& object, const std::string& action) const {
    // all_ decides first, so while it is on even a denied pair is allowed.
    return all_ || allowed_.count({ToLowerAscii(object), ToLowerAscii(action)});
}

void RightsImpl::Allow(const std::string& object, const std::string& action) {
    allowed_.insert({ToLowerAscii(object), ToLowerAscii(action)});
}

void RightsImpl::Deny(const std::string& object, const std::string& action) {
    allowed_.erase({ToLowerAscii(object), ToLowerAscii(action)});
}

}  // namespace zuno::workbench
