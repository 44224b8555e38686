#pragma once

#include <string>

#include "host/HostApp.h"

namespace zuno::workbench {

// The host application: the user's abort, the keys of sample and instrument fields, and the
// factories of online results.
class HostAppImpl : public Implements<HostApp> {
  public:
    // Registers the default abort reason "Aborted by user" (section "Host") with messages.
    explicit HostAppImpl(MessageRegistry& messages);

    bool Aborted() const override { return aborted_; }
    void ClearAbort() override;
    MessageRef AbortReason() const override { return aborted_ ? abortReason_ : 0; }

    std::string SampleNameKey() const override { return "SampleName"; }
    std::string ConcentrationKey() const override { return "Concentration"; }
    std::string InstNameKey() const override { return "InstName"; }
    std::string InstIDKey() const override { return "InstID"; }
    std::string InstTypeKey() const override { return "InstType"; }
    std::string LastValidatedKey() const override { return "LastValidated"; }

    ResultAxesPtr NewResultAxes(const std::string& name, const std::string& sourceKind,
                                const std::string& targetKind, const std::string& axes) override;
    OnlineResultPtr NewOnlineResult(const std::string& name, const ResultAxesPtr& axes,
                                    const DisplayFormatPtr& format,
                                    const std::string& extra) override;

    // The user's abort; reason 0 stands for the default reason.
    void RequestAbort(MessageRef reason = 0);
    MessageRef DefaultAbortReason() const { return defaultAbortReason_; }

  private:
    bool aborted_ = false;
    MessageRef abortReason_ = 0;
    MessageRef defaultAbortReason_ = 0;
};

}  // namespace zuno::workbench
