// The scenario language's checks: every malformed line is refused before anything runs, with
// the file, the line and the problem; well-formed lines come out as words.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Error.h"
#include "workbench/refhost/HostOptions.h"
#include "workbench/script/RunScenario.h"
#include "workbench/script/ScriptParser.h"
#include "workbench/script/ScriptVerbs.h"
#include "workbench/simulator/SimulatorSettingText.h"

namespace zuno::workbench {
namespace {

// The error Parse raises for a script of two good lines and `line` as its third.
std::string ErrorOnThirdLine(const std::string& line) {
    // The comment counts as a line, so the line under test is number 3. A good line follows it, so
    // the problem is not tied to the end of the text.
    const std::string text = "# a comment\nwait 1\n" + line + "\nwait 2\n";
    try {
        ScriptParser::Parse(text, "t.zs");
    } catch (const RuntimeError& e) {
        // ASSERT would not compile in a function that returns a value. The text is returned even
        // when the number is wrong, so the caller's checks still run.
        EXPECT_EQ(e.Number(), ErrorNumbers::kBadFileFormat) << line;
        return e.Text();
    }
    // This text lacks the file and line prefix, so a malformed line that gets accepted fails the
    // caller's check and is named in its message.
    return "(accepted)";
}

TEST(ScriptParser, MalformedLinesNameFileLineAndProblem) {
    struct Case {
        const char* line;
        // A fragment of the message, not all of it, so the wording around it may change.
        const char* problem;
    };
    // Values of host and instrument settings are checked while parsing too, before a run could
    // begin. The word nan is refused for wait although the C library's number readers accept it. A
    // lower bound may belong to the range or not: temp-lag may be 0, but temp-rate must be above
    // 0.
    const Case cases[] = {
        {"frobnicate x", "unknown command 'frobnicate'"},
        {"\"wait\" 1", "a command must not be quoted"},
        {"module", "module: missing NAME"},
        {"module ZUNOFoo", "unknown module 'ZUNOFoo'"},
        {"call", "call: missing OPERATION"},
        {"call Measure m1", "unknown operation 'Measure'"},
        {"call UpdateMethod", "call UpdateMethod: missing METHOD"},
        {"call UpdateMethod m1 m2", "too many arguments from 'm2'"},
        {"call DisplayPage 1 maybe", "LOCK must be one of locked|unlocked, got 'maybe'"},
        {"call MeasureSample m1 three 1 s1", "RESTYPE must be an integer, got 'three'"},
        {"call SetupModule admin", "unknown option 'admin'"},
        {"setup size 100", "option 'size' needs H"},
        {"setup locked locked", "option 'locked' given twice"},
        {"edit QVEWLHigh", "edit: missing VALUE"},
        {"click QVPModScan(x)", "CONTROL must be a control name or NAME(INDEX)"},
        {"click QVPModScan(-1)", "CONTROL must be a control name or NAME(INDEX)"},
        {"select-row QVSScan 1.5", "ROW must be an integer"},
        {"view chart", "VIEW must be one of table|graph"},
        {"mouse PnlSetupScan1 2 300", "mouse: missing Y"},
        {"answer maybe", "ANSWER must be one of yes|no"},
        {"at -5 stop", "SECONDS must not be negative"},
        {"at 10 pause", "ACTION must be one of stop|abort"},
        {"wait soon", "SECONDS must be a number, got 'soon'"},
        {"wait nan", "SECONDS must be a number"},
        {"start-tick -1", "TICK must be an integer from 0 to 4294967295"},
        {"fault", "fault: missing KIND"},
        {"fault explode Run", "unknown kind 'explode'"},
        {"fault fail \"Get Wl\"", "fault fail: missing STATUS"},
        {"fault raise ReadSetupDesc x boom", "NUMBER must be an integer"},
        {"fault busy \"Run Scan\" until", "option 'until' needs SECONDS"},
        {"fault garbage \"Get Wl\" xyz times 0 once twice", "unknown option 'twice'"},
        {"new", "usage: new method|data|sample"},
        {"new widget w1", "unknown kind 'widget'"},
        {"new data d1 m1", "usage: new data NAME from METHOD"},
        {"new sample s1 conc lots", "PERCENT must be a number"},
        {"new data d1 from m1 samples", "option 'samples' needs SAMPLE"},
        {"print", "print: missing what to show"},
        {"print weather", "cannot show 'weather'"},
        {"print cell QVSResult 1", "print cell: missing ROW"},
        {"expect entry QVEWLHigh 600", "expect: missing '= VALUE'"},
        {"expect entry QVEWLHigh = 600 700", "exactly one VALUE must follow '='"},
        {"expect page = 1", "'page' can only be printed"},
        {"trace events on", "WHAT must be one of commands|status"},
        {"edit QVEWLHigh \"600", "unterminated quoted text"},
        {"edit QVEWLHigh \"6\\q\"", "unknown escape '\\q'"},
        {"edit QVEWLHigh \"600\"x", "quoted text must be followed by a blank"},
        {"edit QVE\"WLHigh\" 600", "a quote inside a word"},
        {"host reload", "host: missing VALUE"},
        {"host reload sometimes", "reload=off|every|between"},
        {"host curve-names short", "curve-names=full|base"},
        {"host colour red", "Unknown host setting 'colour'"},
        {"host lack-property BackColor", "lack-property=PROGID.PROPERTY"},
        {"instrument fault-every -3", "fault-every needs a whole number"},
        {"instrument fault-kinds error,smoke", "fault-kinds=error,garbage,failed"},
        {"instrument temp-noise loud", "temp-noise needs a number"},
        // Values the instrument cannot physically have are refused with their range.
        {"instrument temp-noise 1e6", "temp-noise=1e6 is out of range (temp-noise from 0 to 5)"},
        {"instrument temp-lag 1e9", "temp-lag from 0 to 3600"},
        {"instrument temp-rate 0", "temp-rate above 0, up to 100"},
        {"instrument mono-speed 0", "mono-speed above 0"},
        {"instrument ambient -300", "ambient from -20 to 60"},
        {"instrument ordinate-noise 7", "ordinate-noise from 0 to 1"},
        {"instrument ignore-stop yes", "ignore-stop=on|off"},
        {"instrument warp 9", "Unknown instrument setting 'warp'"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOnThirdLine(c.line);
        EXPECT_EQ(error.rfind("t.zs:3: ", 0), 0u) << c.line << " -> " << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.line << " -> " << error;
    }
}

TEST(ScriptParser, EveryVerbHasAHelpLineAndIsDocumented) {
    std::ifstream in(std::string(ZUNO_DOCS_DIR) + "/scenario-scripts.md");
    ASSERT_TRUE(in);
    std::ostringstream docs;
    docs << in.rdbuf();
    for (const ScriptVerb& verb : ScriptVerbs()) {
        EXPECT_FALSE(verb.help.empty()) << verb.name;
        EXPECT_TRUE(verb.run) << verb.name;
        // For wait the search text is a backquote, wait and a blank, so the document must show the
        // command with something after its name. The mark and the blank also keep a name from
        // matching inside a longer one or in running prose.
        EXPECT_NE(docs.str().find("`" + verb.name + " "), std::string::npos)
            << verb.name << " is not in docs/scenario-scripts.md";
    }
}

TEST(ScriptParser, HostAndInstrumentSettingsReachTheirFields) {
    HostOptions host;
    // A class name has a dot of its own, so the value is split at its last dot:
    // Forms.Panel.BackColor gives Forms.Panel and BackColor.
    HostSettings::ApplyHost(host, "lack-property", "Forms.Panel.BackColor");
    EXPECT_EQ(host.controls.missingPropertyClass, "Forms.Panel");
    EXPECT_EQ(host.controls.missingProperty, "BackColor");
    HostSettings::ApplyHost(host, "reload", "between");
    EXPECT_EQ(host.reload, HostOptions::Reload::BetweenSamples);
    SimulatorSettings instrument;
    // The list names the kinds wanted; error is not in it, so its flag has to be off.
    SimulatorSettingText::Apply(instrument, "fault-kinds", "garbage,failed");
    EXPECT_FALSE(instrument.faultErrorAnswer);
    EXPECT_TRUE(instrument.faultGarbage && instrument.faultFailedCall);
    SimulatorSettingText::Apply(instrument, "stop-delay", "2.5");
    EXPECT_EQ(instrument.stopDelay, 2.5);
    EXPECT_EQ(HostSettings::Split("seed=7"), std::make_pair(std::string("seed"), std::string("7")));
}

TEST(ScriptParser, WordsQuotesCommentsAndLineNumbers) {
    // Five lines go in and three come out: the blank one and the comment yield nothing but still
    // count, so the first entry is number 3. The file line ends in CRLF, and the carriage return
    // must not be taken for text stuck to the closing quote.
    const auto lines = ScriptParser::Parse(
        "\n  # only a comment\nedit QVEWLHigh 600   # trailing comment\n"
        "file \"out dir/table #1.txt\"\r\ncell QVSScan 2 1 \"say \\\"hi\\\"\\n\"\n",
        "t.zs");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].verb, "edit");
    ASSERT_EQ(lines[0].args.size(), 2u);
    EXPECT_EQ(lines[0].args[1].text, "600");
    EXPECT_FALSE(lines[0].args[1].quoted);
    EXPECT_EQ(lines[1].number, 4);
    EXPECT_EQ(lines[1].args[0].text, "out dir/table #1.txt");
    EXPECT_TRUE(lines[1].args[0].quoted);
    // Backslash escapes arrive resolved, so the text holds two bare quotes and a line break, nine
    // characters in all.
    EXPECT_EQ(lines[2].args[3].text, "say \"hi\"\n");
}

TEST(ScriptParser, ValuesKeepTheirKinds) {
    using ScriptParser::ReadValue;
    EXPECT_EQ(ReadValue({"600", false}), Variant(600.0));
    EXPECT_EQ(ReadValue({"-0.5", false}), Variant(-0.5));
    EXPECT_EQ(ReadValue({"600", true}), Variant("600"));  // quoted stays text
    EXPECT_EQ(ReadValue({"true", false}), Variant(true));
    EXPECT_EQ(ReadValue({"Time", false}), Variant("Time"));
    EXPECT_EQ(ReadValue({"1,5", false}), Variant("1,5"));  // never the locale's comma
    EXPECT_EQ(ReadValue({"+-1", false}), Variant("+-1"));  // one sign at most
    EXPECT_EQ(ReadValue({"inf", false}), Variant("inf"));
    std::string name;
    int32_t index = 0;
    ASSERT_TRUE(ScriptParser::ReadControl("QVPModScan(2)", name, index));
    EXPECT_EQ(name, "QVPModScan");
    EXPECT_EQ(index, 2);
    ASSERT_TRUE(ScriptParser::ReadControl("QVEWLHigh", name, index));
    // The variable still holds 2 from the call before, so this also shows that ReadControl sets it
    // to -1 when the name has no parentheses.
    EXPECT_EQ(index, -1);
    // 12.345 s are 1234.5 hundredths of a second; the even neighbour is 1234, while rounding
    // halves up would give 1235.
    EXPECT_EQ(ScriptParser::SecondsToTicks(12.345), 1234);  // to the nearest, halves to even
}

// Faults of a script found while it runs end it with the line and a non-zero result. These
// need no module.
TEST(RunScenario, ScriptFaultsAtRunTimeEndTheRunWithTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    // These scripts are well formed, so they get past the parser and fail only when a line is
    // carried out. Samples and methods share one set of names, so s1 cannot be used for both. The
    // path tables/../../x.txt starts inside the work folder but ends one level above it, so it has
    // to be judged as a whole and not by its first part.
    const Case cases[] = {
        {"wait 5\nexpect time = 4\nwait 1\n", "t.zs:2: expected time = 4, got 5"},
        {"print param nosuch Wl\n", "t.zs:1: no method 'nosuch'"},
        {"edit QVEWLHigh 600\n", "t.zs:1: no module loaded"},
        {"use ZUNOScan3D\n", "t.zs:1: module 'ZUNOScan3D' is not loaded"},
        {"new sample s1\nnew method s1\n", "t.zs:2: the name 's1' is already taken"},
        {"expect result = 0\n", "t.zs:1: expected result = 0, got \"none\""},
        // Dialog answers are relative to the work folder and stay in it.
        {"file \"../../x\"\n", "t.zs:1: the file \"../../x\" lies outside the work folder"},
        {"file tables/../../x.txt\n",
         "t.zs:1: the file \"tables/../../x.txt\" lies outside the work folder"},
    };
    const std::string path = ::testing::TempDir() + "t.zs";
    for (const Case& c : cases) {
        {
            // Each case overwrites the same file. The inner block closes the stream, so the script
            // is on disk before RunScenario reads it.
            std::ofstream out(path);
            out << c.script;
        }
        std::ostringstream trace;
        EXPECT_EQ(RunScenario(path, trace, {}), 1) << c.script;
        const std::string text = trace.str();
        // Only the text from the last error marker onwards is searched. If the trace has no
        // marker, rfind gives npos and substr throws, which fails the test as well.
        const std::string last = text.substr(text.rfind("script error: "));
        EXPECT_NE(last.find(c.error), std::string::npos) << c.script << "\n" << text;
        EXPECT_EQ(text.find("@3 "), std::string::npos) << "ran past the failure:\n" << text;
    }
}

TEST(RunScenario, AMissingScriptIsAClearError) {
    std::ostringstream trace;
    // A script that cannot be opened gives the same result 1 as a fault in one, and the problem
    // goes to the trace instead of being thrown to the caller.
    EXPECT_EQ(RunScenario("/nonexistent/x.zs", trace, {}), 1);
    EXPECT_NE(trace.str().find("/nonexistent/x.zs: cannot open the script"), std::string::npos);
}

TEST(RunScenario, TraceShowsTimeQuotedTextsAndPassingExpectations) {
    const std::string path = ::testing::TempDir() + "ok.zs";
    {
        std::ofstream out(path);
        out << "wait 12.5\nexpect time = 12.5\nprint clipboard\n";
    }
    std::ostringstream trace;
    ASSERT_EQ(RunScenario(path, trace, {}), 0) << trace.str();
    // The whole trace is compared, so a changed format or an extra line fails. A line is echoed
    // with the time before it runs, which is why wait 12.5 stands at 0.00 and the next line at
    // 12.50. Lines without @ are results, and an empty clipboard still shows its quotes.
    EXPECT_EQ(trace.str(),
              "[     0.00] @1 wait 12.5\n"
              "[    12.50] @2 expect time = 12.5\n"
              "[    12.50] expect time = 12.5: ok\n"
              "[    12.50] @3 print clipboard\n"
              "[    12.50] clipboard = \"\"\n");
}

}  // namespace
}  // namespace zuno::workbench
