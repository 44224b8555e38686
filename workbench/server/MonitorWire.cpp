#include "workbench/server/MonitorWire.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::workbench::MonitorWire {

void Put(WireWriter& out, const CommandRecord& record) {
    out.PutI64(record.tick);
    out.PutI32(record.client);
    out.PutText(record.command);
    out.PutText(record.status);
    out.PutText(record.answer);
    out.PutBool(record.asynchronous);
}

CommandRecord GetRecord(WireReader& in) {
    CommandRecord record;
    record.tick = in.GetI64();
    record.client = in.GetI32();
    record.command = in.GetText();
    record.status = in.GetText();
    record.answer = in.GetText();
    record.asynchronous = in.GetBool();
    return record;
}

void Put(WireWriter& out, const Fault& fault) {
    out.PutText(fault.target);
    out.PutBool(fault.prefix);
    out.PutBool(fault.anyCall);
    out.PutU8(static_cast<uint8_t>(fault.kind));
    out.PutText(fault.text);
    out.PutI32(fault.number);
    out.PutI64(fault.until);
    out.PutI32(fault.first);
    out.PutI32(fault.times);
}

Fault GetFault(WireReader& in) {
    Fault fault;
    fault.target = in.GetText();
    fault.prefix = in.GetBool();
    fault.anyCall = in.GetBool();
    const uint8_t kind = in.GetU8();
    if (kind > static_cast<uint8_t>(Fault::Kind::StayBusy))
        Raise(ErrorNumbers::kBadFileFormat, "unknown fault kind " + std::to_string(kind));
    fault.kind = static_cast<Fault::Kind>(kind);
    fault.text = in.GetText();
    fault.number = in.GetI32();
    fault.until = in.GetI64();
    fault.first = in.GetI32();
    fault.times = in.GetI32();
    return fault;
}

// Every setting has its place below; a setting added to the simulator needs one too.
static_assert(sizeof(SimulatorSettings) == 112 + sizeof(SampleModel::Truth),
              "a new simulator setting needs its place here");

void Put(WireWriter& out, const SimulatorSettings& s) {
    out.PutDouble(s.tempRate);
    out.PutDouble(s.tempLag);
    out.PutDouble(s.tempNoise);
    out.PutDouble(s.ambient);
    out.PutBool(s.simulation);
    out.PutI64(static_cast<int64_t>(s.seed));
    out.PutDouble(s.monochromatorSpeed);
    out.PutDouble(s.ordinateNoise);
    out.PutDouble(s.tempOvershoot);
    out.PutDouble(s.tempSettle);
    out.PutI32(s.scanBurstPolls);
    out.PutI32(s.faultEvery);
    out.PutBool(s.faultErrorAnswer);
    out.PutBool(s.faultGarbage);
    out.PutBool(s.faultFailedCall);
    out.PutDouble(s.stopDelay);
    out.PutBool(s.ignoreStop);
    out.PutBool(s.strictResolution);
    const SampleModel::Truth& t = s.sample;
    static_assert(sizeof(SampleModel::Truth) == 88, "a new sample truth needs its place here");
    out.PutU8(static_cast<uint8_t>(t.melt));
    for (double v : {t.meltingPoint, t.width, t.enthalpy, t.concentration, t.hyperchromicity,
                     t.lowerSlope, t.upperSlope, t.rate, t.productBand, t.isosbestic})
        out.PutDouble(v);
}

SimulatorSettings GetSettings(WireReader& in) {
    SimulatorSettings s;
    s.tempRate = in.GetDouble();
    s.tempLag = in.GetDouble();
    s.tempNoise = in.GetDouble();
    s.ambient = in.GetDouble();
    s.simulation = in.GetBool();
    s.seed = static_cast<uint64_t>(in.GetI64());
    s.monochromatorSpeed = in.GetDouble();
    s.ordinateNoise = in.GetDouble();
    s.tempOvershoot = in.GetDouble();
    s.tempSettle = in.GetDouble();
    s.scanBurstPolls = in.GetI32();
    s.faultEvery = in.GetI32();
    s.faultErrorAnswer = in.GetBool();
    s.faultGarbage = in.GetBool();
    s.faultFailedCall = in.GetBool();
    s.stopDelay = in.GetDouble();
    s.ignoreStop = in.GetBool();
    s.strictResolution = in.GetBool();
    SampleModel::Truth& t = s.sample;
    const uint8_t melt = in.GetU8();
    if (melt > static_cast<uint8_t>(SampleModel::Melt::SelfComplementary))
        Raise(ErrorNumbers::kBadFileFormat, "unknown melt kind " + std::to_string(melt));
    t.melt = static_cast<SampleModel::Melt>(melt);
    for (double* v : {&t.meltingPoint, &t.width, &t.enthalpy, &t.concentration, &t.hyperchromicity,
                      &t.lowerSlope, &t.upperSlope, &t.rate, &t.productBand, &t.isosbestic})
        *v = in.GetDouble();
    return s;
}

}  // namespace zuno::workbench::MonitorWire
