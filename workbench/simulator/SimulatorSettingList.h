#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "workbench/simulator/SampleModel.h"
#include "workbench/simulator/SimulatedInstrument.h"

// Every setting of the simulated instrument, once: its member, its name and help in text, and the
// values it may take. The wire's settings codec, the settings text (command line, scripts, the
// server program) and the help all walk this list, so a new setting is added here and nowhere
// else. The order is the order on the wire: a setting added, removed or moved changes the
// monitor's payload and raises WireProtocol::kVersion.
namespace zuno::workbench::SimulatorSettingList {

// How a setting is written: NAME=VALUE, what it sets, and the heading of the help's section that
// it begins, if it begins one.
struct Name {
    const char* name;
    const char* value;
    const char* help;
    const char* heading = nullptr;
};

// The values a setting may take.
struct Within {  // a number from low to high
    double low, high;
};
struct Positive {  // a number above 0, up to high
    double high;
};
struct Count {};  // a whole number not below 0
struct Whole {};  // any whole number not below 0 of 64 bits
struct Switch {   // one of two words
    const char* on;
    const char* off;
};
template <class E>
struct Choice {  // one of the enumeration's words, from 0 to last
    E last;
    const char* what;   // on the wire, for a value out of range: "melt kind"
    const char* words;  // "logistic|mono|duplex|self"
    bool (*parse)(const std::string& word, E& value);
    const char* (*word)(E value);
};
// Booleans set together by one list of their words ("fault-kinds=error,failed").
template <class B>
struct Flags {
    std::vector<std::pair<const char*, B*>> flags;
};

// Calls visit(Name, member, rule) for every setting of `s` (SimulatorSettings, const or not),
// in the order on the wire; for Flags the member is the Flags itself.
template <class Settings, class Visitor>
void Visit(Settings& s, Visitor&& visit) {
    using B = std::conditional_t<std::is_const_v<Settings>, const bool, bool>;
    visit(Name{"temp-rate", "C/MIN", "the cell holder's ramp"}, s.tempRate, Positive{100});
    visit(Name{"temp-lag", "S", "the sample's lag behind the block"}, s.tempLag, Within{0, 3600});
    visit(Name{"temp-noise", "C", "noise of the temperature reading, read to the sensor's 0.1 C"},
          s.tempNoise, Within{0, 5});
    visit(Name{"ambient", "C", "the temperature at power-on"}, s.ambient, Within{-20, 60});
    visit(Name{"simulation", "on|off", "what the server says of simulation"}, s.simulation,
          Switch{"on", "off"});
    visit(Name{"seed", "N", "the seed of noise, bursts and faults"}, s.seed, Whole{});
    visit(Name{"mono-speed", "NM/MIN", "how fast the monochromator moves"}, s.monochromatorSpeed,
          Positive{100000});
    visit(Name{"ordinate-noise", "A", "ordinate noise at 1 s integration"}, s.ordinateNoise,
          Within{0, 1});
    visit(Name{"temp-overshoot", "FRACTION",
               "the controller swings past a new set point by this part of the step"},
          s.tempOvershoot, Within{0, 1});
    visit(Name{"temp-settle", "S", "how fast the swing dies away"}, s.tempSettle, Within{0, 3600});
    visit(Name{"scan-bursts", "N",
               "up to N reads in a row deliver no scan values, the next all at once"},
          s.scanBurstPolls, Count{});
    visit(Name{"fault-every", "N", "about one server call in N meets a fault"}, s.faultEvery,
          Count{});
    Flags<B> kinds{{{"error", &s.faultErrorAnswer},
                    {"garbage", &s.faultGarbage},
                    {"failed", &s.faultFailedCall}}};
    visit(Name{"fault-kinds", "error,garbage,failed", "which faults"}, kinds, kinds);
    visit(Name{"stop-delay", "S", "a stop takes S seconds to act"}, s.stopDelay, Within{0, 3600});
    visit(Name{"ignore-stop", "on|off", "the server ignores stop"}, s.ignoreStop,
          Switch{"on", "off"});
    visit(Name{"resolution", "strict|any", "refuse values finer than the instrument carries"},
          s.strictResolution, Switch{"strict", "any"});
    visit(Name{"melt", "logistic|mono|duplex|self",
               "how the 260 nm band melts: a sigmoid in C of melt-width, or a two-state "
               "equilibrium of one strand, two strands, or a self-complementary strand",
               "The samples' truth:"},
          s.sample.melt,
          Choice<SampleModel::Melt>{SampleModel::Melt::SelfComplementary, "melt kind",
                                    "logistic|mono|duplex|self", SampleModel::ParseMelt,
                                    SampleModel::MeltName});
    visit(Name{"melt-tm", "C", "melting point at melt-ct"}, s.sample.meltingPoint,
          Within{-20, 150});
    visit(Name{"melt-width", "C", "width of the logistic melt"}, s.sample.width, Positive{100});
    visit(Name{"melt-dh", "KJ/MOL", "van 't Hoff enthalpy of the two-state melts"},
          s.sample.enthalpy, Within{20, 5000});
    visit(Name{"melt-ct", "MOLAR",
               "total strand concentration at simulation factor 1; a duplex's Tm moves with "
               "the factor"},
          s.sample.concentration, Positive{1});
    visit(Name{"melt-gain", "FRACTION", "hyperchromicity of the 260 nm band"},
          s.sample.hyperchromicity, Within{0, 10});
    visit(Name{"melt-lower-slope", "A/C", "slope of the band's lower baseline"},
          s.sample.lowerSlope, Within{-1, 1});
    visit(Name{"melt-upper-slope", "A/C", "slope of the band's upper baseline"},
          s.sample.upperSlope, Within{-1, 1});
    visit(Name{"kinetics-rate", "1/MIN", "rate constant of the conversion"}, s.sample.rate,
          Positive{1e4});
    visit(Name{"kinetics-end", "NM", "the band the conversion ends in"}, s.sample.productBand,
          Within{190, 1100});
    visit(Name{"isosbestic", "NM", "where reactant and product bands cross"}, s.sample.isosbestic,
          Within{190, 1100});
}

}  // namespace zuno::workbench::SimulatorSettingList
