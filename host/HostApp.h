#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/MessageRegistry.h"
#include "host/ResultDefList.h"

namespace zuno {

// The host application: the user's abort, the keys of sample and instrument fields, and the
// factories of online results.
class ZUNO_API HostApp : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"HostApp.1"};
    // Defined in host/HostInterfaces.cpp; an inline body here would move the vtable into the
    // including libraries.
    ~HostApp() override;

    // An abort can arrive during HostEnv::WaitUntil or Pause, so an answer obtained before a wait
    // may be outdated after it.
    virtual bool Aborted() const = 0;
    virtual void ClearAbort() = 0;
    // A reference, not a code: MessageRegistry::MessageCode turns it into the number that
    // CheckResult takes.
    virtual MessageRef AbortReason() const = 0;

    virtual std::string SampleNameKey() const = 0;
    virtual std::string ConcentrationKey() const = 0;
    virtual std::string InstNameKey() const = 0;
    virtual std::string InstIDKey() const = 0;
    virtual std::string InstTypeKey() const = 0;
    virtual std::string LastValidatedKey() const = 0;

    // Comes before NewOnlineResult, which takes the axes object as an argument.
    virtual ResultAxesPtr NewResultAxes(const std::string& name, const std::string& sourceKind,
                                        const std::string& targetKind,
                                        const std::string& axes) = 0;
    virtual OnlineResultPtr NewOnlineResult(const std::string& name, const ResultAxesPtr& axes,
                                            const DisplayFormatPtr& format,
                                            const std::string& extra) = 0;
};

using HostAppPtr = std::shared_ptr<HostApp>;

}  // namespace zuno
