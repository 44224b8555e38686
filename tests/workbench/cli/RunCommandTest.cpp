// `zuno-workbench run` as a lab user meets it: the method that runs, the run folders, the
// messages for values that cannot be right, and what ends up on the terminal.

#include <sys/file.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/workbench/cli/WorkbenchRun.h"
#include "workbench/objects/HostObjects.h"
#include "workbench/refhost/RunFolder.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"
#include "workbench/storage/RunFiles.h"

namespace zuno::workbench {
namespace {

namespace fs = std::filesystem;

// Three spectra ten seconds apart: a 3D run that is quick even in real time.
const std::vector<std::string> kQuick3D = {"run",      "ZUNOScan3D", "--set", "QVETimeUnit=sec",
                                           "--region", "0,20,10"};

class RunCommand : public WorkbenchRun {
  protected:
    void SetUp() override {
        WorkbenchRun::SetUp();
        RegisterHostObjectClasses();
    }

    Result RunInto(std::vector<std::string> args, const std::string& out) const {
        args.push_back("--out");
        args.push_back(out);
        return Run(args);
    }

    static std::shared_ptr<HostMethodImpl> MethodOf(const std::string& runFolder,
                                                    const std::string& module) {
        return MethodFile::Load(runFolder + "/" + module + "-method.json");
    }
};

TEST_F(RunCommand, ALoadedMethodRunsAsStored) {
    const Result first = RunInto({"run", "ZUNOTempScan"}, Path("first"));
    ASSERT_EQ(first.status, 0) << first.All();
    auto method = MethodOf(OnlyRunFolder(Path("first"), "ZUNOTempScan"), "ZUNOTempScan");
    method->SetParam("TempStart", ValueType::Number, 30.0);
    method->SetParam("TempEnd", ValueType::Number, 40.0);
    method->SetParam("TempStep", ValueType::Number, 2.0);
    MethodFile::Save(*method, Path("edited.json"));

    const Result loaded =
        RunInto({"run", "ZUNOTempScan", "--method", Path("edited.json")}, Path("loaded"));
    ASSERT_EQ(loaded.status, 0) << loaded.All();
    EXPECT_FALSE(Contains(loaded.out, "edit QVETempStart")) << loaded.out;
    const std::string folder = OnlyRunFolder(Path("loaded"), "ZUNOTempScan");
    auto ran = MethodOf(folder, "ZUNOTempScan");
    EXPECT_EQ(ran->GetParam("TempStart", {}), Variant(30.0));
    EXPECT_EQ(ran->GetParam("TempEnd", {}), Variant(40.0));
    EXPECT_EQ(ran->GetParam("TempStep", {}), Variant(2.0));
    auto data = DataStore::Open(folder + "/ZUNOTempScan-data.sqlite");
    EXPECT_EQ(data->DimLength(1), 6) << "30 to 40 in steps of 2";
}

// The page's edit reaches the stored method even though the method came from a file (whose
// parameters the instrument panel must not take over and write back).
TEST_F(RunCommand, SetEditsApplyOnTopOfALoadedMethod) {
    const Result first = RunInto({"run", "ZUNOTempScan"}, Path("first"));
    ASSERT_EQ(first.status, 0) << first.All();
    auto method = MethodOf(OnlyRunFolder(Path("first"), "ZUNOTempScan"), "ZUNOTempScan");
    method->SetParam("TempStart", ValueType::Number, 30.0);
    MethodFile::Save(*method, Path("edited.json"));
    const Result edited =
        RunInto({"run", "ZUNOTempScan", "--method", Path("edited.json"), "--set", "QVETempEnd=36"},
                Path("edited"));
    ASSERT_EQ(edited.status, 0) << edited.All();
    auto editedMethod = MethodOf(OnlyRunFolder(Path("edited"), "ZUNOTempScan"), "ZUNOTempScan");
    EXPECT_EQ(editedMethod->GetParam("TempStart", {}), Variant(30.0));
    EXPECT_EQ(editedMethod->GetParam("TempEnd", {}), Variant(36.0));
    EXPECT_EQ(editedMethod->GetParam("Wl", {}), Variant(260.0)) << "the panel's own setting";
}

TEST_F(RunCommand, The3DModuleRunsItsOwnStoredMethodAgain) {
    const Result first = RunInto(kQuick3D, Path("first"));
    ASSERT_EQ(first.status, 0) << first.All();
    const std::string methodPath =
        OnlyRunFolder(Path("first"), "ZUNOScan3D") + "/ZUNOScan3D-method.json";

    const Result again = RunInto({"run", "ZUNOScan3D", "--method", methodPath}, Path("again"));
    ASSERT_EQ(again.status, 0) << again.All();
    EXPECT_TRUE(Contains(again.out, "MeasureCorrection code 0")) << again.out;
    const std::string folder = OnlyRunFolder(Path("again"), "ZUNOScan3D");
    auto data = DataStore::Open(folder + "/ZUNOScan3D-data.sqlite");
    EXPECT_EQ(data->DimLength(2), 3) << "the stored region: 0 to 20 s in steps of 10";
}

// A data file copied without the method beside it is shown with the method it keeps itself:
// absorbance stays absorbance. The trace names the copy as the terminal shows it, escaped once
// (a folder name may hold a backslash).
TEST_F(RunCommand, ShowDataOfACopiedDataFileAloneUsesTheMethodItStores) {
    const Result run = RunInto({"run", "ZUNOTempScan", "--no-analysis"}, Path("run"));
    ASSERT_EQ(run.status, 0) << run.All();
    const std::string folder = OnlyRunFolder(Path("run"), "ZUNOTempScan");
    fs::create_directories(Path("copy\\of"));
    const std::string copy = Path("copy\\of/melt.sqlite");
    fs::copy_file(folder + "/ZUNOTempScan-data.sqlite", copy);

    const Result shown = RunInto({"show-data", copy}, Path("shown"));
    ASSERT_EQ(shown.status, 0) << shown.All();
    EXPECT_TRUE(Contains(shown.out,
                         "LoadMethod the method stored in " + Path("copy\\\\of/melt.sqlite") + " "))
        << shown.out;
    const std::string graph =
        Read(OnlyRunFolder(Path("shown"), "ZUNOTempScan") + "/ZUNOTempScan-graph.svg");
    EXPECT_TRUE(Contains(graph, "Absorbance")) << "the ordinate the data was measured in";
    EXPECT_FALSE(Contains(graph, "Transmittance"));
}

// Two runs into one --out at the same time: each has a folder of its own and keeps its data.
TEST_F(RunCommand, RunsIntoOneFolderNeverShareARunFolder) {
    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            const Result r = RunInto(kQuick3D, Path("runs"));
            _exit(r.status);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> folders = RunFolders(Path("runs"));
    ASSERT_EQ(folders.size(), 3u);
    const std::regex name(R"(\d{4}-\d{2}-\d{2}_\d{6}_ZUNOScan3D(-\d+)?)");
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(std::regex_match(fs::path(folder).filename().string(), name));
        auto data = DataStore::Open(folder + "/ZUNOScan3D-data.sqlite");
        EXPECT_EQ(data->ResultCount(1), 2) << "both samples";
        EXPECT_FALSE(fs::exists(folder + "/run.lock")) << "the lock goes with the run";
    }
}

TEST_F(RunCommand, ARunFolderIsLockedWhileItsRunWritesAndTakenNamesGetASuffix) {
    auto first = RunFolder::Claim(Path("runs"), "ZUNOTempScan");
    auto second = RunFolder::Claim(Path("runs"), "ZUNOTempScan");
    EXPECT_NE(first->Path(), second->Path());
    EXPECT_TRUE(RunFiles::StillWriting(first->Path()));
    const std::string path = first->Path();
    first.reset();
    EXPECT_FALSE(RunFiles::StillWriting(path));
    EXPECT_TRUE(fs::is_directory(path)) << "the folder stays, only the lock goes";
}

// Values that cannot be right are refused before anything is measured, naming the entry, the
// value and what the entry allows; no run folder is left behind.
TEST_F(RunCommand, CommandLineValuesAreCheckedAgainstTheirEntries) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> said;
        std::string module = "ZUNOScan3D";
    };
    const std::vector<Case> cases = {
        {{"--set", "QVETimeUnit=weeks"}, {"QVETimeUnit", "\"weeks\"", "sec, min, hour"}},
        {{"--set", "QVEWLHigh=2000"}, {"QVEWLHigh", "2000", "from 190 to 1100"}},
        {{"--set", "QVEWLSpeed=100"}, {"QVEWLSpeed (Speed)", "100", "one of 7.5, 15"}},
        {{"--set", "QVEWLLow=inf"}, {"QVEWLLow", "\"inf\"", "no number"}},
        {{"--set", "QVEWLLow=far"}, {"QVEWLLow", "\"far\"", "no number"}},
        {{"--set", "QVENoSuchEntry=1"}, {"QVENoSuchEntry"}},
        {{"--set", "QVEWLLow"}, {"CONTROL=VALUE", "QVEWLLow"}},
        {{"--region", "0,10"}, {"--region 0,10", "3 or 4 numbers"}},
        {{"--region", "0,10,nan"}, {"0,10,nan", "Not a number"}},
        {{"--sample", ":50"}, {"--sample :50", "needs a name"}},
        {{"--sample", "A:-5"}, {"--sample A:-5", "0 % or more"}},
        {{"--sample", "A:50:7"}, {"--sample A:50:7", "1 (standard) or 3 (sample)"}},
        {{"--set", "QVEEquilTime=1e8"}, {"QVEEquilTime", "from 0 to 21474836"}, "ZUNOTempScan"},
        {{"--set", "QVEEquilTime=-5"}, {"QVEEquilTime", "-5"}, "ZUNOTempScan"},
        {{"--set", "QVEWLLow=300"},
         {"Unknown module 'ZUNOFoo'", "(known: ZUNOScan3D, ZUNOTempScan)"},
         "ZUNOFoo"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"run", c.module};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.back());
        const Result r = RunInto(args, Path("runs"));
        EXPECT_EQ(r.status, 1) << r.All();
        for (const std::string& part : c.said) EXPECT_TRUE(Contains(r.err, part)) << r.err;
        EXPECT_TRUE(RunFolders(Path("runs")).empty());
    }
}

// A method the module refuses: each entry at fault is named with its value and range, and the
// run stops before InitMeasurement, saying so.
TEST_F(RunCommand, ARefusedMethodNamesItsEntriesAndMeasuresNothing) {
    const Result first = RunInto(kQuick3D, Path("first"));
    ASSERT_EQ(first.status, 0) << first.All();
    auto method = MethodOf(OnlyRunFolder(Path("first"), "ZUNOScan3D"), "ZUNOScan3D");
    method->SetParam("WLStep", ValueType::Number, 20.0);
    method->SetParam("Slit", ValueType::Number, 3.0);
    MethodFile::Save(*method, Path("bad.json"));

    const Result r = RunInto({"run", "ZUNOScan3D", "--method", Path("bad.json")}, Path("runs"));
    EXPECT_EQ(r.status, 2) << r.All();
    EXPECT_TRUE(
        Contains(r.out, "invalid QVEWLStep (Step): 20 is not allowed (allowed from 0.1 to 10)"))
        << r.out;
    EXPECT_TRUE(
        Contains(r.out, "invalid QVESlit (Slit): 3 is not allowed (allowed: one of 0.5, 1, 2, 4)"))
        << r.out;
    EXPECT_TRUE(Contains(r.out, "parameter Slit (Slit Width): 3 is not allowed")) << r.out;
    EXPECT_TRUE(Contains(r.out, "ZUNOScan3D: nothing was measured")) << r.out;
    EXPECT_FALSE(Contains(r.out, "InitMeasurement")) << r.out;
    EXPECT_FALSE(Contains(r.out, "results in")) << r.out;
    EXPECT_TRUE(RunFolders(Path("runs")).empty());

    // Regions are refused together (this one runs backwards): they are shown as entered.
    const Result backwards = RunInto({"run", "ZUNOScan3D", "--region", "10,0,5"}, Path("runs"));
    EXPECT_EQ(backwards.status, 2) << backwards.All();
    EXPECT_TRUE(Contains(backwards.out, "region 1: Start [min] 10, End [min] 0, Step [min] 5"))
        << backwards.out;
    EXPECT_TRUE(Contains(backwards.out, "ZUNOScan3D: nothing was measured")) << backwards.out;
    EXPECT_TRUE(RunFolders(Path("runs")).empty());
}

// A run the instrument refuses at its start (every call fails) stores nothing: it leaves no
// table, graph, page or evaluation, and no run folder.
TEST_F(RunCommand, ARunThatStoredNothingLeavesNoOutputs) {
    const Result r = RunInto({"run", "ZUNOTempScan", "--instrument", "fault-every=1",
                              "--instrument", "fault-kinds=failed"},
                             Path("runs"));
    EXPECT_EQ(r.status, 2) << r.All();
    EXPECT_TRUE(Contains(r.out, "ZUNOTempScan: nothing was measured")) << r.out;
    EXPECT_FALSE(Contains(r.out, "-table.txt")) << r.out;
    EXPECT_FALSE(Contains(r.out, "analysis of")) << r.out;
    EXPECT_TRUE(RunFolders(Path("runs")).empty());
}

// The data of a run that was killed (its lock file left behind) or is still going (its lock
// held) is evaluated and shown, but never as if the run were complete.
TEST_F(RunCommand, AnalyzeAndShowDataSayWhenARunDidNotEnd) {
    const Result first = RunInto({"run", "ZUNOTempScan", "--set", "QVETempEnd=30"}, Path("runs"));
    ASSERT_EQ(first.status, 0) << first.All();
    const std::string folder = OnlyRunFolder(Path("runs"), "ZUNOTempScan");
    const std::string data = folder + "/ZUNOTempScan-data.sqlite";
    const std::string lock = folder + "/run.lock";
    const auto both = [&] {
        return Run({"analyze", folder}).All() +
               Run({"show-data", data, "--out", Path("shown")}).All();
    };
    EXPECT_FALSE(Contains(both(), "run.lock"));

    const auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    std::ofstream(lock) << "12345\n";
    const std::string killed = both();
    EXPECT_EQ(count(killed, "ZUNOTempScan: the run did not end"), 2u) << killed;

    const int fd = open(lock.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const std::string going = both();
    close(fd);
    EXPECT_EQ(count(going, "ZUNOTempScan: the run is still measuring"), 2u) << going;
}

// In a run of both modules an option that fits one of them only is refused before either
// measures, naming the module it does not fit.
TEST_F(RunCommand, AnOptionThatFitsOneModuleOnlyIsRefusedBeforeAnythingIsMeasured) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Case& c : {
             Case{{"--set", "QVEWLHigh=500"}, "ZUNOTempScan has no entry QVEWLHigh"},
             Case{{"--set", "QVETempEnd=30"}, "ZUNOScan3D has no entry QVETempEnd"},
             Case{{"--region", "0,20,10"}, "--region: ZUNOTempScan has no regions"},
         }) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"run"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = RunInto(args, Path("runs"));
        EXPECT_EQ(r.status, 1) << r.All();
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        EXPECT_FALSE(Contains(r.out, "InitMeasurement")) << r.out;
        EXPECT_TRUE(RunFolders(Path("runs")).empty());
    }
}

// A method file runs with its own module when none is named, and is refused, naming both
// modules, when another one is.
TEST_F(RunCommand, AMethodFileRunsWithTheModuleItBelongsTo) {
    const Result first = RunInto({"run", "ZUNOTempScan", "--set", "QVETempEnd=30"}, Path("first"));
    ASSERT_EQ(first.status, 0) << first.All();
    const std::string method =
        OnlyRunFolder(Path("first"), "ZUNOTempScan") + "/ZUNOTempScan-method.json";

    const Result own = RunInto({"run", "--method", method}, Path("own"));
    EXPECT_EQ(own.status, 0) << own.All();
    EXPECT_FALSE(Contains(own.out, "ZUNOScan3D")) << own.out;
    OnlyRunFolder(Path("own"), "ZUNOTempScan");

    const Result other = RunInto({"run", "ZUNOScan3D", "--method", method}, Path("other"));
    EXPECT_EQ(other.status, 1) << other.All();
    EXPECT_TRUE(Contains(other.err, "is a method of ZUNOTempScan, not of ZUNOScan3D")) << other.err;
    EXPECT_TRUE(RunFolders(Path("other")).empty());
}

// An edit the page does not keep ends the run before it measures; a wavelength typed on the
// page is the one measured at, not the demonstration's panel setting.
TEST_F(RunCommand, AnEditThePageDoesNotKeepIsAnError) {
    const Result turned =
        RunInto({"run", "ZUNOTempScan", "--set", "QVETempDown=true", "--set", "QVETempUp=false"},
                Path("turned"));
    EXPECT_EQ(turned.status, 1) << turned.All();
    EXPECT_TRUE(Contains(turned.err, "QVETempUp (Increasing): the page did not keep False"))
        << turned.err;
    EXPECT_TRUE(RunFolders(Path("turned")).empty());

    const Result typed = RunInto(
        {"run", "ZUNOTempScan", "--set", "QVEWL=230", "--set", "QVETempEnd=30"}, Path("typed"));
    ASSERT_EQ(typed.status, 0) << typed.All();
    auto method = MethodOf(OnlyRunFolder(Path("typed"), "ZUNOTempScan"), "ZUNOTempScan");
    EXPECT_EQ(method->GetParam("Wl", {}), Variant(230.0));
}

// Careless commands get a message that names what is wrong and a failing status.
TEST_F(RunCommand, CarelessCommandsAreRefusedInWords) {
    const std::string library =
        std::string(ZUNO_WORKBENCH).substr(0, std::string(ZUNO_WORKBENCH).rfind("/workbench/")) +
        "/modules/libZUNOTempScan.so";
    const Result first = RunInto({"run", "ZUNOTempScan", "--set", "QVETempEnd=30"}, Path("runs"));
    ASSERT_EQ(first.status, 0) << first.All();
    const std::string run = OnlyRunFolder(Path("runs"), "ZUNOTempScan");
    ASSERT_EQ(Run({"register", library}).status, 0);
    ASSERT_EQ(Run({"unregister", library}).status, 0);
    fs::create_directories(Path("folder"));
    std::ofstream(Path("bytes.zs")) << "edit QVE\x1b[31mX 5\n";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Case& c : {
             Case{{"unregister", library}, "not registered in " + registry_},
             Case{{"script", Path("folder")}, "a folder, not a script file"},
             Case{{"script", Path("bytes.zs")}, "edit QVE\\x1b[31mX 5"},
             Case{{"analyze", run, "--language", "fr"}, "--language fr: not a language"},
             Case{{"run", "ZUNOTempScan", "--language", "fr"}, "--language fr: not a language"},
             Case{{"analyze", run, "--out", "/proc/zuno"}, "/proc/zuno: No such file or directory"},
         }) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 1) << r.All();
        EXPECT_TRUE(Contains(r.All(), c.message)) << r.All();
        EXPECT_FALSE(Contains(r.All(), "\x1b")) << "a raw control byte";
    }
}

// A temperature programme the module refuses as a whole is named with its values and the rule
// it breaks; a page that could not be built is reported as such, not as a missing entry.
TEST_F(RunCommand, ARefusedProgrammeOrPageIsNamedWithItsReason) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    for (const Case& c : {
             Case{{"--set", "QVETempStart=200"},
                  2,
                  "refused: Start 200, End 95, Step 1 (increasing): The temperature programme "
                  "has no point"},
             Case{{"--set", "QVETempStep=0"}, 2, "Step 0 (increasing): Step must not be 0"},
             Case{{"--host", "lack-class=QVControls.QVEntry"},
                  1,
                  "ZUNOTempScan could not be set up (UpdateConfigDisplay code 429"},
         }) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"run", "ZUNOTempScan"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = RunInto(args, Path("runs"));
        EXPECT_EQ(r.status, c.status) << r.All();
        EXPECT_TRUE(Contains(r.All(), c.message)) << r.All();
        EXPECT_FALSE(Contains(r.All(), "refused the values together")) << r.All();
        EXPECT_TRUE(RunFolders(Path("runs")).empty());
    }
}

// A file-size limit is a write error like a full disk: the run is not killed, it names the file
// and the reason, keeps what was committed and leaves no temporary or journal files.
TEST_F(RunCommand, AFileSizeLimitIsReportedAndWhatWasCommittedIsKept) {
    const std::vector<std::string> longRun = {
        "run", "ZUNOScan3D", "--set", "QVETimeUnit=sec", "--region", "0,600,10", "--no-analysis"};
    struct Case {
        rlim_t limit;
        int status;
    };
    for (const Case& c : {Case{40 << 10, 1}, Case{300 << 10, 2}}) {
        SCOPED_TRACE(c.limit);
        const std::string out = Path("runs-" + std::to_string(c.limit));
        fileSizeLimit_ = c.limit;
        const Result r = RunInto(longRun, out);
        fileSizeLimit_ = 0;
        EXPECT_EQ(r.status, c.status) << r.All();
        EXPECT_TRUE(Contains(r.All(), "ZUNOScan3D-data.sqlite")) << r.All();
        EXPECT_TRUE(Contains(r.All(), "(file too large: the file-size limit is")) << r.All();
        for (const std::string& folder : RunFolders(out))
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                EXPECT_EQ(name.find(".new-"), std::string::npos) << name;
                EXPECT_EQ(name.find("-wal"), std::string::npos) << name;
                EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
            }
        if (c.status == 1) {
            EXPECT_TRUE(RunFolders(out).empty()) << "no data file, no folder";
        }
        if (c.status == 2) {
            auto data =
                DataStore::Open(OnlyRunFolder(out, "ZUNOScan3D") + "/ZUNOScan3D-data.sqlite");
            EXPECT_GE(data->ResultCount(1), 1);
        }
    }
}

// What a user reaches for next: the entries --set takes, a run folder for show-data, a folder
// of runs for analyze, and a header above the printed points.
TEST_F(RunCommand, ShowDataAnalyzeAndShowServeRunFoldersAndSayWhatTheyTake) {
    const Result shown = Run({"show", "ZUNOScan3D"});
    ASSERT_EQ(shown.status, 0) << shown.All();
    EXPECT_TRUE(Contains(shown.out, "QVEWLHigh (High) = 500 nm (allowed from 190 to 1100)"))
        << shown.out;

    for (const std::string end : {"30", "32"}) {
        const Result r = RunInto({"run", "ZUNOTempScan", "--set", "QVETempEnd=" + end,
                                  "--no-analysis", "--print-points"},
                                 Path("runs"));
        ASSERT_EQ(r.status, 0) << r.All();
        const size_t header = r.out.find("point RESULT-TYPE SAMPLE POINT SCAN VALUE\n");
        ASSERT_NE(header, std::string::npos) << r.out;
        EXPECT_LT(header, r.out.find("\npoint 1 1 1")) << "the header comes first";
    }
    const std::vector<std::string> runs = RunFolders(Path("runs"));
    ASSERT_EQ(runs.size(), 2u);

    const Result folder = Run({"show-data", runs[0], "--out", Path("shown")});
    EXPECT_EQ(folder.status, 0) << folder.All();
    EXPECT_EQ(RunFolders(Path("shown")).size(), 1u);

    const Result all = Run({"analyze", Path("runs")});
    EXPECT_EQ(all.status, 0) << all.All();
    EXPECT_TRUE(Contains(all.out, "analyze: 2 of 2 run(s) in " + Path("runs") + " evaluated"))
        << all.out;
    for (const std::string& run : runs) EXPECT_TRUE(fs::exists(run + "/ZUNOTempScan-results.csv"));
}

// Without the right to edit methods the method runs as it is: nothing is typed on the page,
// and an edit asked for on the command line is refused before anything starts.
TEST_F(RunCommand, WithoutTheEditRightTheMethodRunsAsItIs) {
    const Result r = RunInto({"run", "ZUNOTempScan", "--no-edit-right"}, Path("runs"));
    ASSERT_EQ(r.status, 0) << r.All();
    EXPECT_FALSE(Contains(r.out, ": edit ")) << r.out;
    EXPECT_TRUE(Contains(r.out, "ExitMeasurement code 0")) << r.out;

    const Result edit =
        RunInto({"run", "ZUNOTempScan", "--no-edit-right", "--set", "QVETempEnd=30"}, Path("edit"));
    EXPECT_EQ(edit.status, 1) << edit.All();
    EXPECT_TRUE(Contains(edit.err, "--no-edit-right")) << edit.err;
    EXPECT_TRUE(RunFolders(Path("edit")).empty());
}

// A wrong --out, a missing or foreign data file: every command ends with a message naming what
// is wrong and a non-zero status, never with an uncaught exception.
TEST_F(RunCommand, BadFoldersAndFilesEndEveryCommandWithAMessage) {
    const Result first = RunInto(kQuick3D, Path("first"));
    ASSERT_EQ(first.status, 0) << first.All();
    const std::string data = OnlyRunFolder(Path("first"), "ZUNOScan3D") + "/ZUNOScan3D-data.sqlite";
    const std::string file = Path("a-file.txt");
    std::ofstream(file) << "not a folder\n";
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"run", "ZUNOScan3D", "--out", file}, file + " is not a folder"},
        {{"run", "ZUNOScan3D", "--out", file + "/below"}, file + "/below is not a folder"},
        {{"run", "ZUNOScan3D", "--out", ""}, "--out names no folder"},
        {{"show-data", data, "--out", file}, file + " is not a folder"},
        {{"show-data", Path("missing.sqlite")}, "missing.sqlite"},
        {{"show-data", file}, "a-file.txt"},
        {{"run", "ZUNOScan3D", "--method", Path("missing.json")}, "missing.json"},
        {{"run", "ZUNOScan3D", "--method", file}, "a-file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 1) << r.All();
        EXPECT_TRUE(Contains(r.err, "zuno-workbench: error")) << r.err;
        EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
    }
}

// A registry file that cannot be read: every command that uses it says which file and line.
TEST_F(RunCommand, EveryCommandNamesTheFaultOfABrokenRegistry) {
    const Result first = RunInto(kQuick3D, Path("first"));
    ASSERT_EQ(first.status, 0) << first.All();
    const std::string data = OnlyRunFolder(Path("first"), "ZUNOScan3D") + "/ZUNOScan3D-data.sqlite";
    std::ofstream(registry_) << "garbage without tabs\n";
    const std::string library =
        std::string(ZUNO_WORKBENCH).substr(0, std::string(ZUNO_WORKBENCH).rfind("/workbench/")) +
        "/modules/libZUNOTempScan.so";
    const std::vector<std::vector<std::string>> commands = {
        {"list"},
        {"register", library},
        {"unregister", library},
        {"run", "ZUNOTempScan", "--out", Path("runs")},
        {"show", "ZUNOTempScan"},
        {"show-data", data, "--out", Path("shown")},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const Result r = Run(command);
        EXPECT_EQ(r.status, 1) << r.All();
        EXPECT_TRUE(Contains(r.err, registry_ + ": line 1")) << r.err;
    }
    EXPECT_TRUE(RunFolders(Path("runs")).empty());
}

// Whether python3's XML parser reads the file: a reader no one here wrote.
bool WellFormedXml(const std::string& path) {
    const std::string command =
        "python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' '" + path +
        "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Sample names holding an escape character, a line break, markup and a byte that is no UTF-8
// reach the data as they are, the terminal as visible escapes and the pictures as valid XML.
TEST_F(RunCommand, OddSampleNamesStayIntactInTheDataAndSafeOnTheTerminalAndInPictures) {
    const std::vector<std::string> names = {"Red\x1b[31m", "Two\nlines & <b>", "Bad\xff byte"};
    std::vector<std::string> args = {"run", "ZUNOTempScan", "--set", "QVETempEnd=27"};
    for (const std::string& name : names) {
        args.push_back("--sample");
        args.push_back(name);
    }
    const Result r = RunInto(args, Path("runs"));
    ASSERT_EQ(r.status, 0) << r.All();
    for (char c : r.out) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(byte >= 0x20 || c == '\n') << "a raw control character " << int(byte);
    }
    EXPECT_TRUE(Contains(r.out, "MeasureSample Red\\x1b[31m code 0")) << r.out;
    EXPECT_TRUE(Contains(r.out, "MeasureSample Two\\nlines & <b> code 0")) << r.out;

    const std::string folder = OnlyRunFolder(Path("runs"), "ZUNOTempScan");
    auto data = DataStore::Open(folder + "/ZUNOTempScan-data.sqlite");
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(data->ResultName(3, static_cast<int32_t>(i + 1)), names[i]);
    int pictures = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".svg") continue;
        ++pictures;
        EXPECT_TRUE(WellFormedXml(e.path().string())) << e.path();
    }
    EXPECT_GE(pictures, 2);
}

// The status lines of a log: never empty, the counter reaching its end with no time left, and
// the progress in the user's language.
TEST_F(RunCommand, TheProgressReachesItsEndInTheUsersLanguage) {
    struct Case {
        std::string language, last, toGo;
    };
    for (const Case& c : {Case{"en", "[sample 2/2, point 6/6 |", "00:00:00 to go]"},
                          Case{"de", "[Probe 2/2, Punkt 6/6 |", "00:00:00 verbleibend]"}}) {
        SCOPED_TRACE(c.language);
        const Result r = RunInto({"run", "ZUNOTempScan", "--set", "QVETempEnd=30", "--sample", "A",
                                  "--sample", "B", "--language", c.language},
                                 Path("runs-" + c.language));
        ASSERT_EQ(r.status, 0) << r.All();
        std::vector<std::string> statuses;
        size_t start = 0;
        while (start < r.out.size()) {
            const size_t end = r.out.find('\n', start);
            const std::string line = r.out.substr(start, end - start);
            if (line.rfind("status:", 0) == 0) statuses.push_back(line);
            start = end == std::string::npos ? r.out.size() : end + 1;
        }
        ASSERT_FALSE(statuses.empty()) << r.out;
        for (const std::string& line : statuses)
            EXPECT_FALSE(line.rfind("status: [", 0) == 0 || line.rfind("status:  ", 0) == 0)
                << line;
        EXPECT_TRUE(Contains(statuses.back(), c.last)) << statuses.back();
        EXPECT_TRUE(Contains(statuses.back(), c.toGo)) << statuses.back();
        const size_t at = statuses.back().find(" s real");
        ASSERT_NE(at, std::string::npos) << statuses.back();
        EXPECT_EQ(statuses.back()[at - 2], c.language == "de" ? ',' : '.') << statuses.back();
    }
}

// The graphs name the measured quantity and its unit, and the spectra of every sample are kept,
// not only the last sample's that the page shows.
TEST_F(RunCommand, GraphsNameTheOrdinateAndEverySampleOfSpectraHasOne) {
    const Result temp = RunInto({"run", "ZUNOTempScan", "--set", "QVETempEnd=30"}, Path("temp"));
    ASSERT_EQ(temp.status, 0) << temp.All();
    const std::string tempGraph =
        Read(OnlyRunFolder(Path("temp"), "ZUNOTempScan") + "/ZUNOTempScan-graph.svg");
    EXPECT_TRUE(Contains(tempGraph, ">Absorbance [A]<")) << tempGraph;
    EXPECT_FALSE(Contains(tempGraph, "[#]"));

    const Result scan = RunInto(kQuick3D, Path("scan"));
    ASSERT_EQ(scan.status, 0) << scan.All();
    const std::string folder = OnlyRunFolder(Path("scan"), "ZUNOScan3D");
    EXPECT_TRUE(Contains(Read(folder + "/ZUNOScan3D-graph.svg"), "last of 2 samples"));
    const std::vector<std::string> samples = {"Sample A", "Sample B"};
    for (size_t n = 0; n < samples.size(); ++n) {
        const std::string path = folder + "/ZUNOScan3D-sample-" + std::to_string(n + 1) + ".svg";
        SCOPED_TRACE(path);
        const std::string svg = Read(path);
        EXPECT_TRUE(Contains(svg, ": " + samples[n] + "<")) << "the title names the sample";
        EXPECT_TRUE(Contains(svg, ">" + samples[n] + "(20)<")) << "its last spectrum";
        EXPECT_TRUE(Contains(svg, ">Absorbance [A]<"));
        EXPECT_TRUE(WellFormedXml(path));
    }
}

}  // namespace
}  // namespace zuno::workbench
