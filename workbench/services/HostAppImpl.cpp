/*
 * Holds the user's abort as a flag with a reason code, and makes the objects for online results.
 * RequestAbort sets the flag, which stays set until ClearAbort.
 */
#include "workbench/services/HostAppImpl.h"

#include <memory>

#include "workbench/services/OnlineResultImpl.h"
#include "workbench/services/ResultAxesImpl.h"

namespace zuno::workbench {

// The code is fetched once here, so messages is needed only during construction.
HostAppImpl::HostAppImpl(MessageRegistry& messages) {
    defaultAbortReason_ = messages.RegisterMessage("Host", "AbortByUser", "Aborted by user", 0);
}

void HostAppImpl::ClearAbort() {
    aborted_ = false;
    abortReason_ = 0;
}

void HostAppImpl::RequestAbort(MessageRef reason) {
    aborted_ = true;
    // A later request replaces the reason of an earlier one. Zero is never stored while aborted
    // unless the default itself is zero.
    abortReason_ = reason != 0 ? reason : defaultAbortReason_;
}

ResultAxesPtr HostAppImpl::NewResultAxes(const std::string& name, const std::string& sourceKind,
                                         const std::string& targetKind, const std::string& axes) {
    return std::make_shared<ResultAxesImpl>(name, sourceKind, targetKind, axes);
}

OnlineResultPtr HostAppImpl::NewOnlineResult(const std::string& name, const ResultAxesPtr& axes,
                                             const DisplayFormatPtr& format,
                                             const std::string& extra) {
    return std::make_shared<OnlineResultImpl>(name, axes, format, extra);
}

}  // namespace zuno::workbench
