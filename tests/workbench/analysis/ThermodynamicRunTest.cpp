// The evaluations of a lab's melts on the simulator with truths of its own: the molecularity
// models, the concentration series, a melt exported by another program, the 3D series' melt
// and global kinetics; and SciPy fitting the same data again.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/workbench/analysis/WorkbenchRuns.h"
#include "workbench/analysis/CsvExport.h"
#include "workbench/analysis/RunData.h"
#include "workbench/simulator/SampleModel.h"

namespace zuno::workbench::analysis {
namespace {

namespace fs = std::filesystem;
// The gas constant is in J/(mol K) while enthalpies here are in kJ/mol, which is why the formulas
// below carry factors of 1000.
constexpr double R = 8.314462618, kKelvin = 273.15;

using endtoend::ReadText;

// One result row of a tidy results file.
struct Row {
    // NaN stands for an empty field. EXPECT_NEAR fails on NaN, so a value that was expected but
    // left empty cannot pass as correct.
    double value = NAN, low = NAN, high = NAN;
    std::string status;
    // Both ends count as inside. With a NaN bound the comparison is false, so a result without an
    // interval holds no truth.
    bool Holds(double truth) const { return truth >= low && truth <= high; }
};

// The rows of a results file by sample and result.
std::map<std::pair<std::string, std::string>, Row> Results(const fs::path& path) {
    std::map<std::pair<std::string, std::string>, Row> rows;
    std::istringstream in(ReadText(path));
    std::string line;
    // An empty field becomes NaN. Text that is not a number makes std::stod throw, so the value
    // and interval columns must be numeric or empty.
    const auto number = [](const std::string& s) { return s.empty() ? NAN : std::stod(s); };
    while (std::getline(in, line)) {
        // The files end their lines with \r\n and getline removes only the \n. A leftover \r would
        // stick to the last field and could spoil the comparison of a status with "ok".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only an unquoted # at the start of a line marks a comment. A sample name that begins
        // with # is written in quotes, so its row is kept.
        if (line.empty() || line[0] == '#') continue;
        // Starts with one empty field, and each comma outside quotes opens the next. The quotes
        // themselves are dropped, so "DNA, cut short",Tm gives the two fields DNA, cut short and
        // Tm. Lines are split before quotes are looked at, so a quoted line break is not
        // supported.
        std::vector<std::string> f(1);
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                f.emplace_back();
            else
                f.back() += c;
        }
        // Skips the header and any line too short to have a status, which is the ninth field and
        // the last one read below.
        if (f.size() < 9 || f[0] == "sample") continue;
        // Fields 4, 6 and 7 are the value and the low and high end of its interval, field 8 the
        // status. If a sample has several rows of the same result, the last one replaces the
        // others.
        rows[{f[0], f[1]}] = {number(f[4]), number(f[6]), number(f[7]), f[8]};
    }
    return rows;
}

using ResultRows = std::map<std::pair<std::string, std::string>, Row>;

// The row of a sample's result; a missing one fails the test naming it.
Row At(const ResultRows& rows, const std::string& sample, const std::string& result) {
    // Uses find rather than operator[], which would insert an empty row. The failure does not stop
    // the test: the caller gets a row of NaNs and an empty status, so its numeric checks fail too
    // instead of crashing.
    const auto it = rows.find({sample, result});
    if (it != rows.end()) return it->second;
    ADD_FAILURE() << "no row " << sample << ", " << result;
    return {};
}

// A truth of the simulator and what it says of ΔS and ΔG at the reference concentration.
struct Truth {
    // One of mono, duplex or self. The text is also part of the result names and, for duplex and
    // self, the name of the run's folder.
    std::string melt;
    // Tm in °C at the reference concentration, the melting enthalpy in kJ/mol (positive, as
    // melting takes up heat), and the reference strand concentration in mol/L.
    double tm, enthalpy, concentration = 4e-6;
    // At Tm half the strands are melted, which fixes ΔS = ΔH/Tm + R ln(ceff) in J/(mol K). The
    // effective concentration is C/4 for two different strands in equal amounts, C for a
    // self-complementary one, and 1 for a single strand, whose logarithm drops out. For kDuplex:
    // 350000/333.15 + R ln(1e-6) = 1050.6 - 114.9 = 935.7.
    double Entropy() const {
        const double ceff = melt == "duplex" ? concentration / 4
                            : melt == "self" ? concentration
                                             : 1.0;
        return enthalpy * 1000 / (tm + kKelvin) + R * std::log(ceff);
    }
    // 310.15 K is 37 °C, and the division brings the entropy to kJ. For kDuplex this is 350 -
    // 310.15 x 0.9357 = 59.8 kJ/mol.
    double FreeEnergy() const { return enthalpy - 310.15 * Entropy() / 1000; }
    // Tm of a sample at factor times the reference concentration.
    double TmAt(double factor) const {
        // A single strand folding on itself melts at the same temperature at every concentration.
        if (melt == "mono") return tm;
        // The van 't Hoff line, 1/Tm falling with ln C at slope R/ΔH. Only the ratio to the
        // reference enters, so the duplex's divisor of 4 cancels. For kDuplex a factor of 0.075
        // gives 53.3 °C and 2.4 gives 62.3 °C.
        return 1 / (1 / (tm + kKelvin) - R / (enthalpy * 1000) * std::log(factor)) - kKelvin;
    }
    // Begins with a space because callers append it straight to a command. The concentration is
    // not passed on, so the default of 4e-6 above must agree with the one the simulator uses by
    // itself.
    std::string Settings() const {
        return " --instrument melt=" + melt + " --instrument melt-tm=" + CsvExport::Number(tm) +
               " --instrument melt-dh=" + CsvExport::Number(enthalpy) +
               " --instrument melt-lower-slope=0.001 --instrument melt-upper-slope=0.0005"
               // The cuvette's second reaction ends at once, so that it does not drift under
               // the melt.
               " --instrument kinetics-rate=1000";
    }
};

// These three leave the concentration at its default, so TmAt(1) gives back the Tm written here.
const Truth kDuplex{"duplex", 60, 350};
const Truth kSelf{"self", 54, 420};
const Truth kMono{"mono", 70, 300};
// Standards at these percentages of the simulated strand concentration.
const std::vector<double> kPercents{7.5, 15, 30, 60, 120, 240};

// Simulates the runs once for the whole suite, and the tests then read their files. Since the
// folder is shared, a test that evaluates again has to write to a place of its own: the duplex
// results, for one, are read by several tests whose order must not matter.
class ThermodynamicRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time apart. The path must be set
        // before the first Run, because every command's folders and output files are built from
        // it.
        dir_ = fs::temp_directory_path() / ("zuno-thermo-" + std::to_string(getpid()));
        // A folder left by an earlier process with the same id would otherwise mix its files with
        // the new ones.
        fs::remove_all(dir_);
        // Becomes --sample S1:7.5:1 up to --sample S6:240:1, the same samples for both models.
        // With 4e-6 mol/L as 100 percent they span 3e-7 to 9.6e-6 mol/L.
        std::string standards;
        for (size_t i = 0; i < kPercents.size(); ++i)
            standards += " --sample S" + std::to_string(i + 1) + ":" +
                         CsvExport::Number(kPercents[i]) + ":1";
        // This folder and the next carry the name in Truth::melt, from which the series test
        // builds its paths. Renaming one means renaming the other.
        Run("duplex", "run ZUNOTempScan --model duplex" + kDuplex.Settings() + standards);
        Run("self", "run ZUNOTempScan --model self" + kSelf.Settings() + standards);
        // Left without an evaluation here; the test of several runs evaluates it together with the
        // duplex run. Its sample names differ from S1 to S6, so a concentration given by name
        // there means one curve only.
        Run("duplexB",
            "run ZUNOTempScan --no-analysis --sample T1:10:1 --sample T2:50:1 "
            "--sample T3:200:1" +
                kDuplex.Settings());
        // Two concentrations of a single strand, for which the same Tm is expected.
        Run("mono", "run ZUNOTempScan --sample H1:100:1 --sample H2:50:1" + kMono.Settings());
        // A temperature series of spectra around the 260 nm band, and a time series.
        Run("melt3d",
            "run ZUNOScan3D --model self --set QVEScanParam=Temp --region 20,90,2,30 "
            "--set QVEWLHigh=320 --set QVEWLLow=240 --set QVEWLStep=2 --sample A:100:1" +
                kSelf.Settings());
        // The rate of 0.2 and the isosbestic point at 400 nm are the truths that the last test
        // compares with.
        Run("kinetics3d",
            "run ZUNOScan3D --instrument kinetics-rate=0.2 "
            "--instrument isosbestic=400 --instrument kinetics-end=450");
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    // A fatal failure here keeps the test's body from running, so each test reports the failed
    // command rather than a trail of missing files.
    void SetUp() override { ASSERT_EQ(setUpFailure_, "") << "the runs these checks read failed"; }

    // Runs a command into a folder of its own, whose run folder's files move up into it.
    static void Run(const std::string& name, const std::string& arguments) {
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        // Failures are appended, not thrown, so the remaining runs still take place and every
        // failure is reported. The command's output goes beside the folder, not into it.
        setUpFailure_ +=
            Workbench(arguments + " --out '" + folder.string() + "'", dir_ / (name + ".out"));
        // Must follow the command, which creates the run folder whose files are moved up. Without
        // it the fixed paths that the tests read would not exist.
        setUpFailure_ += endtoend::GatherRunFolders(folder);
    }

    // Returns an empty text on success and otherwise what failed, which the test of bad options
    // searches for the expected message.
    static std::string Workbench(const std::string& arguments, const fs::path& output) {
        return endtoend::RunWorkbench(dir_ / "registry", arguments, output);
    }

    // Takes paths that the caller has already put in quotes and returns the status of std::system,
    // 0 on success. Both output streams go to peer.out, which each call overwrites, so a test has
    // to print it before calling again.
    static int Peer(const std::string& files) {
        const std::string command = std::string("'") + ZUNO_TEST_PYTHON + "' '" +
                                    ZUNO_READERS_SOURCE + "/peer_thermodynamics.py' " + files +
                                    " > '" + (dir_ / "peer.out").string() + "' 2>&1";
        return std::system(command.c_str());
    }

    // Only for temperature scans; the 3D runs name their results file after their own module.
    static fs::path Melts(const std::string& name) {
        return dir_ / name / "ZUNOTempScan-results.csv";
    }

    // Static because SetUpTestSuite fills them before any test object exists, and all tests then
    // share them.
    static inline fs::path dir_;
    static inline std::string setUpFailure_;
};

// Checks each curve by itself: the expected Tm moves with the sample's concentration, while the
// enthalpy and the free energy do not.
TEST_F(ThermodynamicRun, EachModelGivesEveryCurvesTmWithinAThirdOfADegreeAndDHWithin5Percent) {
    struct Case {
        const char* run;
        const Truth* truth;
        std::vector<std::pair<std::string, double>> samples;  // name, factor
    };
    // Turns percentages into factors of the reference concentration, S1 being 0.075 and S6 2.4.
    std::vector<std::pair<std::string, double>> standards;
    for (size_t i = 0; i < kPercents.size(); ++i)
        standards.emplace_back("S" + std::to_string(i + 1), kPercents[i] / 100);
    for (const Case& c : {Case{"duplex", &kDuplex, standards}, Case{"self", &kSelf, standards},
                          Case{"mono", &kMono, {{"H1", 1.0}, {"H2", 0.5}}}}) {
        const auto rows = Results(Melts(c.run));
        // The result names carry the model, as in Tm (duplex fit), so a run evaluated with another
        // model has no matching rows and fails in At.
        const std::string fit = std::string(" (") + c.truth->melt + " fit)";
        for (const auto& [sample, factor] : c.samples) {
            SCOPED_TRACE(std::string(c.run) + " " + sample);
            const Row tm = At(rows, sample, "Tm" + fit);
            EXPECT_EQ(tm.status, "ok");
            // For the duplex this asks for 53.3 °C from S1 and 62.3 °C from S6, so a fit that
            // ignored the concentration could not pass.
            EXPECT_NEAR(tm.value, c.truth->TmAt(factor), 0.3);
            EXPECT_NEAR(At(rows, sample, "van 't Hoff enthalpy" + fit).value, c.truth->enthalpy,
                        0.05 * c.truth->enthalpy);
            // The strand concentration the sample list gave the standard.
            if (c.truth->melt != "mono") {
                // Equal to within a few units in the last place, so the results file has to write
                // the concentration with full precision. S3, for example, is 0.3 x 4e-6 = 1.2e-6.
                EXPECT_DOUBLE_EQ(At(rows, sample, "strand concentration").value, factor * 4e-6);
                EXPECT_NEAR(At(rows, sample, "free energy at 37 °C" + fit).value,
                            c.truth->FreeEnergy(), 0.5);
            }
        }
    }
}

// Checks what the six standards give together, where the shift of Tm with concentration yields ΔH
// and ΔS. The free energy is held to 0.3 kJ/mol here, closer than the 0.5 allowed to a single
// curve.
TEST_F(ThermodynamicRun, TheSeriesGivesDHWithin5PercentAndDG37Within03KJByBothMethods) {
    for (const Truth* truth : {&kDuplex, &kSelf}) {
        SCOPED_TRACE(truth->melt);
        const auto rows = Results(Melts(truth->melt));
        for (const std::string method : {"van 't Hoff plot", "global fit"}) {
            SCOPED_TRACE(method);
            // Series results are named by method and model, as in enthalpy (global fit, duplex),
            // and stand under the sample name series.
            const std::string of = " (" + method + ", " + truth->melt + ")";
            const Row dh = At(rows, "series", "enthalpy" + of);
            EXPECT_EQ(dh.status, "ok");
            EXPECT_NEAR(dh.value, truth->enthalpy, 0.05 * truth->enthalpy);
            EXPECT_NEAR(At(rows, "series", "free energy at 37 °C" + of).value, truth->FreeEnergy(),
                        0.3);
            EXPECT_NEAR(At(rows, "series", "entropy" + of).value, truth->Entropy(),
                        0.05 * truth->Entropy());
        }
        EXPECT_TRUE(fs::exists(dir_ / truth->melt / "ZUNOTempScan-vant-hoff.svg"));
        // Both results side by side on the screen.
        const std::string screen = ReadText(dir_ / (truth->melt + ".out"));
        EXPECT_NE(screen.find("van 't Hoff plot  global fit"), std::string::npos) << screen;
    }
    // A monomolecular melt makes no series.
    EXPECT_EQ(Results(Melts("mono")).count({"series", "enthalpy (global fit, mono)"}), 0u);
}

TEST_F(ThermodynamicRun, SeveralRunsGivenTogetherMakeOneSeries) {
    // The concentrations a run's sample list gave are not in its data: analyze is told them.
    std::string arguments = "analyze '" + (dir_ / "duplex").string() + "' '" +
                            (dir_ / "duplexB").string() + "' --model duplex --out '" +
                            (dir_ / "together").string() + "'";
    // The same concentrations the sample list stood for, now in mol/L: S6 is 240/100 x 4e-6 =
    // 9.6e-6.
    for (size_t i = 0; i < kPercents.size(); ++i)
        arguments += " --concentration S" + std::to_string(i + 1) + "=" +
                     CsvExport::Number(kPercents[i] / 100 * 4e-6);
    for (const auto& [name, percent] : {std::pair{"T1", 10.0}, {"T2", 50.0}, {"T3", 200.0}})
        arguments +=
            std::string(" --concentration ") + name + "=" + CsvExport::Number(percent / 100 * 4e-6);
    // Stops here on failure, because without the evaluation there is no results file to compare.
    ASSERT_EQ(Workbench(arguments, dir_ / "together.out"), "");
    const auto rows = Results(dir_ / "together" / "series-results.csv");
    for (const std::string method : {"van 't Hoff plot", "global fit"}) {
        SCOPED_TRACE(method);
        const std::string of = " (" + method + ", duplex)";
        EXPECT_NEAR(At(rows, "series", "enthalpy" + of).value, kDuplex.enthalpy,
                    0.05 * kDuplex.enthalpy);
        EXPECT_NEAR(At(rows, "series", "free energy at 37 °C" + of).value, kDuplex.FreeEnergy(),
                    0.3);
    }
    // Nine curves on one line: each run's own and the second run's too.
    EXPECT_TRUE(std::isfinite(At(rows, "T2", "1/Tm").value));
    // S6 belongs to the first run and T2 to the second, so both runs must have reached the common
    // line.
    EXPECT_TRUE(std::isfinite(At(rows, "S6", "1/Tm").value));
    EXPECT_TRUE(fs::exists(dir_ / "together" / "series-vant-hoff.svg"));
    // Each run's own results beside it, neither replacing the other.
    EXPECT_TRUE(fs::exists(dir_ / "together" / "1-duplex" / "ZUNOTempScan-results.csv"));
    // The folders are numbered in the order of the arguments. This one also shows that analyze
    // evaluates a run made with --no-analysis.
    EXPECT_TRUE(fs::exists(dir_ / "together" / "2-duplexB" / "ZUNOTempScan-results.csv"));
    // Six standards and three samples make the nine curves.
    EXPECT_NE(ReadText(dir_ / "together.out").find("series: 9 curves of 2 runs"),
              std::string::npos);
}

TEST_F(ThermodynamicRun, SciPyAgreesWithTheModelFitsAndTheSeries) {
    EXPECT_EQ(Peer("'" + Melts("duplex").string() + "' '" + Melts("self").string() + "' '" +
                   Melts("mono").string() + "'"),
              0)
        << ReadText(dir_ / "peer.out");
}

TEST_F(ThermodynamicRun, ARunsDataExportedInLongFormWithABlankGivesTheSameResults) {
    // The duplex run's curves as another program would export them: one row per reading, the
    // blank's absorbance on top of every sample's, the concentrations in a column.
    const RunData run = ReadRunFile((dir_ / "duplex" / "ZUNOTempScan-data.sqlite").string());
    const fs::path folder = dir_ / "export";
    fs::create_directories(folder);
    std::string csv = "Sample Name,Temperature [°C],Absorbance,Concentration (mol/L)\r\n";
    // The blank drifts from 0.04 at 20 °C to 0.061 at 90 °C, so subtracting a constant would not
    // be enough to remove it.
    const auto blank = [](double t) { return 0.04 + 0.0003 * (t - 20); };
    for (double t : run.points.values)
        csv += "Buffer," + CsvExport::Number(t) + "," + CsvExport::Number(blank(t)) + ",\r\n";
    for (size_t k = 0; k < run.results.size(); ++k)
        for (size_t i = 0; i < run.points.values.size(); ++i) {
            const double t = run.points.values[i];
            // The run's results and kPercents are read by the same index, so the run must hold
            // exactly the six standards in their order. A melt has a single curve per sample,
            // hence values[0].
            csv += run.results[k].name + "," + CsvExport::Number(t) + "," +
                   CsvExport::Number(run.results[k].values[0][i] + blank(t)) + "," +
                   CsvExport::Number(kPercents[k] / 100 * 4e-6) + "\r\n";
        }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // command reads it. Binary mode keeps the \r\n as written.
    std::ofstream(folder / "exported.csv", std::ios::binary) << csv;
    ASSERT_EQ(Workbench("analyze '" + (folder / "exported.csv").string() +
                            "' --model duplex --blank Buffer",
                        dir_ / "export.out"),
              "");
    const auto ours = Results(Melts("duplex")), theirs = Results(folder / "exported-results.csv");
    // Compares only the rows that depend on the model or the concentration. The series rows are
    // among them, as their names contain duplex.
    for (const auto& [key, row] : ours) {
        if (key.second.find("duplex") == std::string::npos && key.second != "strand concentration")
            continue;
        SCOPED_TRACE(key.first + ": " + key.second);
        // Must come before the calls of at, which would throw on a missing row.
        ASSERT_EQ(theirs.count(key), 1u);
        // A relative tolerance, since the values range from concentrations near 1e-6 to enthalpies
        // in the hundreds. It leaves room for the rounding of adding the blank and taking it off
        // again.
        EXPECT_NEAR(theirs.at(key).value, row.value, 1e-6 * std::fabs(row.value));
        EXPECT_EQ(theirs.at(key).status, row.status);
    }
    EXPECT_EQ(theirs.count({"Buffer", "Tm (duplex fit)"}), 0u);  // the blank is no sample
}

TEST_F(ThermodynamicRun, APublishedStyleDataSetGivesTheTruthFromAFileAlone) {
    // Six concentrations from 1 to 32 µM at 0.5 °C steps, the three highest in a 1 mm cell,
    // absorbance in proportion to strands and path, each with its own noise, and a buffer blank
    // that rises with the temperature.
    const Truth truth{"duplex", 62, 400, 8e-6};
    // Must repeat the truth above, concentration included: the curves come from this model, the
    // expected values from the other.
    SampleModel::Truth model;
    model.melt = SampleModel::Melt::Duplex;
    model.meltingPoint = truth.tm;
    model.enthalpy = truth.enthalpy;
    model.concentration = truth.concentration;
    model.lowerSlope = 0.0015;
    model.upperSlope = 0.0008;
    // The fixed seed gives the same noise on each run with the same standard library, so the test
    // does not fail by chance.
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0, 0.0003);
    const auto blank = [](double t) { return 0.03 + 0.0002 * t; };
    std::string csv =
        "# a melt of a 12-mer duplex in 1 M NaCl\r\n"
        "sample,temp,A260,path length (cm),conc (M)\r\n";
    // 141 readings from 20 to 90 °C, the range later given to --fit-range.
    for (int i = 0; i <= 140; ++i) {
        const double t = 20 + 0.5 * i;
        csv += "buffer," + CsvExport::Number(t) + "," +
               CsvExport::Number(blank(t) + noise(random)) + ",1,\r\n";
    }
    for (const double micromolar : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0}) {
        // From 0.125 at 1 µM to 4 at 32 µM, relative to the reference of 8 µM.
        const double factor = micromolar * 1e-6 / truth.concentration;
        const double path = micromolar > 5 ? 0.1 : 1.0;
        for (int i = 0; i <= 140; ++i) {
            const double t = 20 + 0.5 * i;
            // The factor enters twice, once to scale the absorbance and once in the model, where
            // it shifts the melt. The scale before the blank is 0.8 x 1 x 0.5 = 0.4 at 4 µM but
            // 0.8 x 0.1 x 1 = 0.08 at 8 µM in the short cell. The time of 1e4 lies long after the
            // cuvette's kinetics has ended.
            const double a =
                0.8 * path * factor * SampleModel::Absorbance(model, factor, 260, 1e4, t) +
                blank(t) + noise(random);
            csv += "duplex " + CsvExport::Number(micromolar) + " uM," + CsvExport::Number(t) + "," +
                   CsvExport::Number(a) + "," + CsvExport::Number(path) + "," +
                   CsvExport::Number(micromolar * 1e-6) + "\r\n";
        }
    }
    const fs::path folder = dir_ / "published";
    fs::create_directories(folder);
    std::ofstream(folder / "melts.csv", std::ios::binary) << csv;
    ASSERT_EQ(Workbench("analyze '" + (folder / "melts.csv").string() +
                            "' --model duplex --blank buffer --fit-range 20,90",
                        dir_ / "published.out"),
              "");
    const auto rows = Results(folder / "melts-results.csv");
    for (const double micromolar : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0}) {
        // Has to be put together exactly as in the exported rows, or no row is found.
        const std::string sample = "duplex " + CsvExport::Number(micromolar) + " uM";
        SCOPED_TRACE(sample);
        // The expected Tm runs from 57.2 °C at 1 µM to 65.3 °C at 32 µM.
        EXPECT_NEAR(At(rows, sample, "Tm (duplex fit)").value,
                    truth.TmAt(micromolar * 1e-6 / truth.concentration), 0.3);
        EXPECT_NEAR(At(rows, sample, "van 't Hoff enthalpy (duplex fit)").value, 400, 20);
    }
    for (const std::string method : {"van 't Hoff plot", "global fit"}) {
        SCOPED_TRACE(method);
        const std::string of = " (" + method + ", duplex)";
        EXPECT_NEAR(At(rows, "series", "enthalpy" + of).value, 400, 20);
        EXPECT_NEAR(At(rows, "series", "free energy at 37 °C" + of).value, truth.FreeEnergy(), 0.3);
    }
    EXPECT_EQ(Peer("'" + (folder / "melts-results.csv").string() + "'"), 0)
        << ReadText(dir_ / "peer.out");
}

TEST_F(ThermodynamicRun, ConcentrationsFromTheHighTemperatureAbsorbanceKeepTheEnthalpy) {
    // Without the sample list, the standards' strands from their upper baselines: ΔH needs only
    // the concentrations' ratios, which the absorbance keeps.
    const fs::path data = dir_ / "duplex" / "ZUNOTempScan-data.sqlite";
    // A folder of its own, so that the duplex run's results from the sample list stay as they are
    // for the other tests.
    const fs::path out = dir_ / "extinction";
    ASSERT_EQ(Workbench("analyze '" + data.string() +
                            "' --model duplex --extinction 3.5e5 --out '" + out.string() + "'",
                        dir_ / "extinction.out"),
              "");
    const auto rows = Results(out / "ZUNOTempScan-results.csv");
    EXPECT_NEAR(At(rows, "series", "enthalpy (global fit, duplex)").value, kDuplex.enthalpy,
                0.05 * kDuplex.enthalpy);
    const double s1 = At(rows, "S1", "strand concentration").value,
                 s6 = At(rows, "S6", "strand concentration").value;
    // 240 / 7.5 = 32. The extinction coefficient scales every concentration alike and cancels in
    // this ratio.
    EXPECT_NEAR(s6 / s1, 32, 0.5);
}

TEST_F(ThermodynamicRun, BadOptionsAndFilesAreRefusedInWords) {
    struct Case {
        std::string arguments, expected;
    };
    const std::string data = "'" + (dir_ / "duplex" / "ZUNOTempScan-data.sqlite").string() + "'";
    std::ofstream(dir_ / "bad.csv") << "sample,temperature,absorbance\nS,20,0.5\nS,21,x\n";
    for (const Case& c :
         {Case{"analyze " + data + " --model trimer", "--model trimer: takes mono"},
          Case{"analyze " + data + " --fit-range 90,20", "--fit-range 90,20"},
          Case{"analyze " + data + " --concentration S1=-2", "SAMPLE=MOLAR"},
          Case{"analyze " + data + " --blank Water", "--blank Water: no such sample"},
          Case{"analyze '" + (dir_ / "bad.csv").string() + "'",
               "bad.csv:3:3: the absorbance 'x' is not a number"},
          Case{"run ZUNOTempScan --instrument melt-ct=0", "melt-ct=0 is out of range"},
          Case{"run ZUNOTempScan --instrument melt=trimer", "melt=logistic|mono|duplex|self"}}) {
        SCOPED_TRACE(c.arguments);
        // A command that is accepted returns an empty text, in which the expected words are not
        // found, so wrongly taking an option fails the test as well.
        const std::string failure = Workbench(c.arguments, dir_ / "refused.out");
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }
}

TEST_F(ThermodynamicRun, TheSeriesOverTemperatureMeltsAndTheTimeSeriesHasOneRate) {
    const auto melt = Results(dir_ / "melt3d" / "ZUNOScan3D-results.csv");
    const Row tm = At(melt, "A", "Tm (self fit)");
    EXPECT_EQ(tm.status, "ok");
    EXPECT_NEAR(tm.value, kSelf.tm, 0.3);
    EXPECT_NEAR(At(melt, "A", "van 't Hoff enthalpy (self fit)").value, kSelf.enthalpy,
                0.05 * kSelf.enthalpy);
    // The same module gives a rate over time, so this checks that a series over temperature is not
    // taken for a time series.
    EXPECT_EQ(melt.count({"A", "rate constant"}), 0u);  // no rate over temperature
    const std::string screen = ReadText(dir_ / "melt3d.out");
    EXPECT_EQ(screen.find("k [1/"), std::string::npos) << screen;

    const auto kinetics = Results(dir_ / "kinetics3d" / "ZUNOScan3D-results.csv");
    for (const char* sample : {"Sample A", "Sample B"}) {
        SCOPED_TRACE(sample);
        const Row k = At(kinetics, sample, "rate constant (global fit)");
        // Allows 2 percent, from 0.196 to 0.204; the next check also wants the reported interval
        // to contain the true rate.
        EXPECT_NEAR(k.value, 0.2, 0.02 * 0.2);
        EXPECT_TRUE(k.Holds(0.2));
        EXPECT_NEAR(At(kinetics, sample, "isosbestic point").value, 400, 1.0);
    }
}

}  // namespace
}  // namespace zuno::workbench::analysis
