#include "workbench/simulator/SimulatorSettingText.h"

#include <initializer_list>
#include <utility>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"

namespace zuno::workbench::SimulatorSettingText {
namespace {

int32_t Count(const std::string& name, const std::string& text) {
    const std::optional<int32_t> value = NumberText::WholeInteger<int32_t>(text);
    if (!value || *value < 0)
        Refuse(name + " needs a whole number not below 0, not '" + text + "'",
               "e.g. " + name + "=3");
    return *value;
}

double SignedNumber(const std::string& name, const std::string& text) {
    const std::optional<double> value = NumberText::Whole(text);
    if (!value) Refuse(name + " needs a number, not '" + text + "'", "e.g. " + name + "=20");
    return *value;
}

// A number in [low; high]: what the simulated instrument and its samples can physically be. A
// value outside would make a wait that never ends or readings that mean nothing.
double Within(const std::string& name, const std::string& text, double low, double high) {
    const double value = SignedNumber(name, text);
    if (!(value >= low && value <= high))
        Refuse(name + "=" + text + " is out of range",
               name + " from " + NumberText::Shortest(low) + " to " + NumberText::Shortest(high));
    return value;
}

// A positive number up to high.
double Positive(const std::string& name, const std::string& text, double high) {
    const double value = SignedNumber(name, text);
    if (!(value > 0 && value <= high))
        Refuse(name + "=" + text + " is out of range",
               name + " above 0, up to " + NumberText::Shortest(high));
    return value;
}

}  // namespace

[[noreturn]] void Refuse(const std::string& what, const std::string& allowed) {
    Raise(ErrorNumbers::kInvalidProcedureCall, what + " (" + allowed + ")");
}

void Apply(SimulatorSettings& s, const std::string& name, const std::string& value) {
    if (name == "temp-noise") {
        s.tempNoise = Within(name, value, 0, 5);
    } else if (name == "temp-rate") {
        s.tempRate = Positive(name, value, 100);
    } else if (name == "temp-lag") {
        s.tempLag = Within(name, value, 0, 3600);
    } else if (name == "ambient") {
        s.ambient = Within(name, value, -20, 60);
    } else if (name == "simulation") {
        s.simulation = Pick<bool>(name, value, {{"on", true}, {"off", false}});
    } else if (name == "mono-speed") {
        s.monochromatorSpeed = Positive(name, value, 100000);
    } else if (name == "ordinate-noise") {
        s.ordinateNoise = Within(name, value, 0, 1);
    } else if (name == "temp-overshoot") {
        s.tempOvershoot = Within(name, value, 0, 1);
    } else if (name == "temp-settle") {
        s.tempSettle = Within(name, value, 0, 3600);
    } else if (name == "scan-bursts") {
        s.scanBurstPolls = Count(name, value);
    } else if (name == "fault-every") {
        s.faultEvery = Count(name, value);
    } else if (name == "fault-kinds") {
        s.faultErrorAnswer = s.faultGarbage = s.faultFailedCall = false;
        size_t start = 0;
        while (start <= value.size()) {
            const size_t comma = value.find(',', start);
            const std::string kind = value.substr(start, comma - start);
            if (kind == "error")
                s.faultErrorAnswer = true;
            else if (kind == "garbage")
                s.faultGarbage = true;
            else if (kind == "failed")
                s.faultFailedCall = true;
            else
                Refuse("fault-kinds=" + value, "fault-kinds=error,garbage,failed or some of them");
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else if (name == "seed") {
        const std::optional<uint64_t> seed = NumberText::WholeInteger<uint64_t>(value);
        if (!seed) Refuse("seed=" + value, "seed=a whole number");
        s.seed = *seed;
    } else if (name == "stop-delay") {
        s.stopDelay = Within(name, value, 0, 3600);
    } else if (name == "ignore-stop") {
        s.ignoreStop = Pick<bool>(name, value, {{"on", true}, {"off", false}});
    } else if (name == "resolution") {
        s.strictResolution = Pick<bool>(name, value, {{"strict", true}, {"any", false}});
    } else if (name == "melt") {
        if (!SampleModel::ParseMelt(value, s.sample.melt))
            Refuse("melt=" + value, "melt=logistic|mono|duplex|self");
    } else if (name == "melt-tm") {
        s.sample.meltingPoint = Within(name, value, -20, 150);
    } else if (name == "melt-width") {
        s.sample.width = Positive(name, value, 100);
    } else if (name == "melt-dh") {
        s.sample.enthalpy = Within(name, value, 20, 5000);
    } else if (name == "melt-ct") {
        s.sample.concentration = Positive(name, value, 1);
    } else if (name == "melt-gain") {
        s.sample.hyperchromicity = Within(name, value, 0, 10);
    } else if (name == "melt-lower-slope") {
        s.sample.lowerSlope = Within(name, value, -1, 1);
    } else if (name == "melt-upper-slope") {
        s.sample.upperSlope = Within(name, value, -1, 1);
    } else if (name == "kinetics-rate") {
        s.sample.rate = Positive(name, value, 1e4);
    } else if (name == "kinetics-end") {
        s.sample.productBand = Within(name, value, 190, 1100);
    } else if (name == "isosbestic") {
        s.sample.isosbestic = Within(name, value, 190, 1100);
    } else {
        Refuse(
            "Unknown instrument setting '" + name + "'",
            "temp-noise, temp-rate, temp-lag, ambient, simulation, mono-speed, ordinate-noise, "
            "temp-overshoot, temp-settle, scan-bursts, "
            "fault-every, fault-kinds, seed, stop-delay, ignore-stop, resolution, melt, melt-tm, "
            "melt-width, melt-dh, melt-ct, melt-gain, melt-lower-slope, melt-upper-slope, "
            "kinetics-rate, kinetics-end, isosbestic");
    }
}

std::string Help() {
    return "Instrument behaviours (NAME=VALUE):\n"
           "  temp-noise=C               noise of the temperature reading (default 0.02, up to 5;\n"
           "                             read to the sensor's 0.1 C)\n"
           "  temp-rate=C/MIN            the cell holder's ramp (default 10, above 0 to 100)\n"
           "  temp-lag=S                 the sample's lag behind the block (default 10, up to "
           "3600)\n"
           "  ambient=C                  the temperature at power-on (default 22, -20 to 60)\n"
           "  simulation=on|off          what the server says of simulation (default on)\n"
           "  mono-speed=NM/MIN          how fast the monochromator moves (default 5000,\n"
           "                             above 0 to 100000)\n"
           "  ordinate-noise=A           ordinate noise at 1 s integration (default 0.0002,\n"
           "                             up to 1)\n"
           "  temp-overshoot=FRACTION    the controller swings past a new set point by this part\n"
           "                             of the step (default 0, up to 1)\n"
           "  temp-settle=S              how fast the swing dies away (default 20, up to 3600)\n"
           "  scan-bursts=N              up to N reads in a row deliver no scan values, the next\n"
           "                             all at once (default 0)\n"
           "  fault-every=N              about one server call in N meets a fault (default 0)\n"
           "  fault-kinds=error,garbage,failed  which faults (default all three)\n"
           "  seed=N                     the seed of noise, bursts and faults\n"
           "  stop-delay=S               a stop takes S seconds to act (default 0, up to 3600)\n"
           "  ignore-stop=on|off         the server ignores stop (default off)\n"
           "  resolution=strict|any      refuse values finer than the instrument carries\n"
           "                             (default any)\n"
           "The samples' truth:\n"
           "  melt=logistic|mono|duplex|self  how the 260 nm band melts: a sigmoid in C of\n"
           "                             melt-width (default), or a two-state equilibrium of\n"
           "                             one strand, two strands, or a self-complementary strand\n"
           "  melt-tm=C                  melting point at melt-ct (default 65)\n"
           "  melt-width=C               width of the logistic melt (default 2.5)\n"
           "  melt-dh=KJ/MOL             van 't Hoff enthalpy of the two-state melts (default "
           "380)\n"
           "  melt-ct=MOLAR              total strand concentration at simulation factor 1\n"
           "                             (default 4e-6); a duplex's Tm moves with the factor\n"
           "  melt-gain=FRACTION         hyperchromicity of the 260 nm band (default 0.3)\n"
           "  melt-lower-slope=A/C       slope of the band's lower baseline (default 0)\n"
           "  melt-upper-slope=A/C       slope of the band's upper baseline (default 0)\n"
           "  kinetics-rate=1/MIN        rate constant of the conversion (default 0.1)\n"
           "  kinetics-end=NM            the band the conversion ends in (default 420)\n"
           "  isosbestic=NM              where reactant and product bands cross (default 385)\n";
}

}  // namespace zuno::workbench::SimulatorSettingText
