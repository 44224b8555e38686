/*
 * Wraps the module's run operations and adds the host's own calls around them as the options ask.
 * InitMeasurement remembers the data, MeasureSample marks the time a sample runs, and OnEvent uses
 * both to decide whether to react at once or leave a note in pending_ for when the sample has
 * returned. The host's own calls go through Own, which reports and records them and keeps them
 * from nesting.
 */
#include "workbench/refhost/HostReactions.h"

#include "platform/Error.h"
#include "workbench/refhost/WorkbenchHost.h"

namespace zuno::workbench {

HostReactions::HostReactions(AcqModule& module, HostServices& services, InstInfoPtr instInfo,
                             Report report)
    : module_(module),
      services_(services),
      instInfo_(std::move(instInfo)),
      report_(std::move(report)) {}

// Runs body as a call of the host's own. A RuntimeError ends here and is recorded with its number
// as the code, so a failed extra call does not break off the run it was added to.
void HostReactions::Own(const std::string& call, const std::function<int32_t()>& body) {
    // A call of the host's own that raises an event does not start another one.
    if (inside_) return;
    inside_ = true;
    OwnCall made{call};
    try {
        made.code = body();
        report_("host " + call + " " + DescribeCode(services_, made.code));
    } catch (const RuntimeError& e) {
        made.code = e.Number();
        made.raised = true;
        report_("host " + call + " raised " + std::to_string(e.Number()) + " (" + e.Text() + ")");
    }
    inside_ = false;
    own_.push_back(made);
}

void HostReactions::Reload(const char* why) {
    // Before the first InitMeasurement with data there is nothing to load.
    if (!data_) return;
    Own(std::string("LoadAcqData (") + why + ")", [&] { return module_.LoadAcqData(data_); });
}

int32_t HostReactions::InitMeasurement(const HostMethodPtr& method, const AcqDataPtr& data) {
    if (options_.unusualOrders) {
        Own("ClearAcqData", [&] {
            module_.ClearAcqData();
            return 0;
        });
    }
    const int32_t code = module_.InitMeasurement(method, data);
    // Taken over whatever code the module returned; a null data leaves the earlier one in place.
    if (data) data_ = data;
    pending_ = false;
    return code;
}

int32_t HostReactions::MeasureSample(const HostMethodPtr& method, ResType type, int32_t sampleNo,
                                     const PropertyListPtr& info) {
    measuring_ = true;
    const int32_t code = module_.MeasureSample(method, type, sampleNo, info);
    measuring_ = false;
    // The note is copied and cleared before the reload, so it cannot count for the next sample
    // too.
    const bool pending = pending_;
    pending_ = false;
    // With unusual orders the reload follows every sample, even one that raised no NewDataAvail.
    if ((pending && options_.reload == HostOptions::Reload::BetweenSamples) ||
        options_.unusualOrders)
        Reload("between samples");
    return code;
}

int32_t HostReactions::ExitMeasurement(const HostMethodPtr& method) {
    const int32_t code = module_.ExitMeasurement(method);
    if (options_.unusualOrders)
        Own("SetInstrument 1", [&] { return module_.SetInstrument(1, instInfo_); });
    return code;
}

void HostReactions::Displayed(int32_t page, bool locked) {
    page_ = page;
    locked_ = locked;
}

void HostReactions::BeforeEvent(const std::string& name) {
    if (name == "NewDataAvail" && beforeNewData_) beforeNewData_();
}

void HostReactions::OnEvent(const std::string& name) {
    // While a call of the host's own runs, its events are ignored; otherwise a LoadAcqData that
    // raises NewDataAvail would ask for another load.
    if (name != "NewDataAvail" || inside_) return;
    // Noted whatever the reload option is; MeasureSample decides later whether it matters.
    if (measuring_) pending_ = true;
    if (options_.reload == HostOptions::Reload::OnEveryEvent) Reload("on NewDataAvail");
    if (options_.unusualOrders && measuring_) {
        Own("DisplayPage " + std::to_string(page_) + (locked_ ? " locked" : " unlocked"), [&] {
            module_.DisplayPage(page_, locked_);
            return 0;
        });
    }
}

}  // namespace zuno::workbench
