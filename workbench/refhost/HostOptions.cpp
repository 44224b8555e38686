/*
 * Translates host settings given as text into the fields of HostOptions. Split takes a NAME=VALUE
 * argument apart, and ApplyHost then stores the value under its name, so that several settings
 * build up in one options object. Values from a fixed set go through Pick, while the two lack
 * settings take free text. A refusal leaves through Refuse, which raises, so the code after it can
 * count on a valid input.
 */
#include "workbench/refhost/HostOptions.h"

#include "workbench/simulator/SimulatorSettingText.h"

namespace zuno::workbench::HostSettings {

// Host settings are refused in the words of the instrument's.
using SimulatorSettingText::Pick;
using SimulatorSettingText::Refuse;

std::pair<std::string, std::string> Split(const std::string& assignment) {
    const size_t eq = assignment.find('=');
    // The first "=" divides, so a value may hold more of them: "a=b=c" gives "a" and "b=c". An
    // empty name is refused, an empty value is not.
    if (eq == std::string::npos || eq == 0)
        Refuse("A setting is NAME=VALUE, not '" + assignment + "'", "see --help");
    return {assignment.substr(0, eq), assignment.substr(eq + 1)};
}

// Each name sets its own fields and leaves the rest of options as they were, so a repeated name
// overrides its earlier value.
void ApplyHost(HostOptions& options, const std::string& name, const std::string& value) {
    using Reload = HostOptions::Reload;
    using CurveNames = ControlLibrarySettings::CurveNames;
    if (name == "reload") {
        options.reload = Pick<Reload>(name, value,
                                      {{"off", Reload::Never},
                                       {"every", Reload::OnEveryEvent},
                                       {"between", Reload::BetweenSamples}});
    } else if (name == "curve-names") {
        options.controls.curveNames =
            Pick<CurveNames>(name, value, {{"full", CurveNames::Full}, {"base", CurveNames::Base}});
    } else if (name == "orders") {
        options.unusualOrders = Pick<bool>(name, value, {{"usual", false}, {"unusual", true}});
    } else if (name == "lack-class") {
        // The class name is stored as given, without a check that such a class exists.
        options.controls.missingClass = value;
    } else if (name == "lack-property") {
        // A ProgID has dots of its own: the property is what follows the last one.
        const size_t dot = value.rfind('.');
        // An empty value takes back an earlier lack-property; class and property are cleared
        // together because they describe one thing.
        if (value.empty()) {
            options.controls.missingPropertyClass.clear();
            options.controls.missingProperty.clear();
            return;
        }
        // Both sides of the last dot must hold something: "BackColor", ".BackColor" and
        // "Forms.Panel." are refused.
        if (dot == std::string::npos || dot == 0 || dot + 1 == value.size())
            Refuse("lack-property=" + value,
                   "lack-property=PROGID.PROPERTY, e.g. Forms.Panel.BackColor");
        // "Forms.Panel.BackColor" has its last dot at 11, which gives the class "Forms.Panel" and
        // the property "BackColor".
        options.controls.missingPropertyClass = value.substr(0, dot);
        options.controls.missingProperty = value.substr(dot + 1);
    } else {
        Refuse("Unknown host setting '" + name + "'",
               "reload, curve-names, orders, lack-class, lack-property");
    }
}

// This text is written by hand, apart from the names and values in ApplyHost and the list in its
// last refusal; a new setting has to be added in all three places.
std::string HostHelp() {
    return "Host behaviours (NAME=VALUE):\n"
           "  reload=off|every|between   LoadAcqData on NewDataAvail: never (default), from\n"
           "                             inside every event, or once the sample has returned\n"
           "  curve-names=full|base      the graph hands back \"S1(10s)\" (default) or \"S1\"\n"
           "  orders=usual|unusual       unusual: ClearAcqData before InitMeasurement, "
           "DisplayPage\n"
           "                             from inside NewDataAvail, LoadAcqData between samples,\n"
           "                             a second SetInstrument after ExitMeasurement\n"
           "  lack-class=PROGID          the control library has no such class (e.g.\n"
           "                             QVControls.QVGraph): the form cannot be built\n"
           "  lack-property=PROGID.NAME  its controls lack a design property (e.g.\n"
           "                             Forms.Panel.BackColor)\n";
}

}  // namespace zuno::workbench::HostSettings
