// The evaluations on the simulator's measurements, whose melting transition and rate are known,
// and the files they leave read back by readers that nobody here wrote.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/Error.h"
#include "tests/workbench/analysis/WorkbenchRuns.h"
#include "workbench/analysis/KineticsAnalysis.h"
#include "workbench/analysis/MeltingAnalysis.h"
#include "workbench/analysis/RunAnalysis.h"
#include "workbench/analysis/RunData.h"
#include "workbench/analysis/SpectraAnalysis.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/simulator/SampleModel.h"
#include "workbench/storage/DataStore.h"

namespace zuno::workbench::analysis {
namespace {

namespace fs = std::filesystem;

using endtoend::ReadText;
using endtoend::RunWorkbench;

// The simulator melts as a logistic in °C of width w around its melting point. A two-state
// transition has the same slope at Tm, ΔH / (4 R Tm²) per kelvin, when ΔH = R Tm² / w: that is
// the enthalpy a fit must give back. The width is read off the model's own slope at Tm.
double SimulatedEnthalpy() {
    const double tm = SampleModel::kMeltingPoint, h = 1e-4;
    const double slope = (SampleModel::Melted(tm + h) - SampleModel::Melted(tm - h)) / (2 * h);
    const double width = 1.0 / (4.0 * slope);
    const double kelvin = tm + kKelvinOffset;
    return kGasConstant * kelvin * kelvin / width / 1000.0;
}

class SimulatedRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zuno-analysis-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "T");
        // Both modules with their default measurements, evaluated at the end, in German.
        setUpFailure_ +=
            Workbench("run --out '" + (dir_ / "A").string() + "' --language de", dir_ / "A.out");
        // A melt in %T, evaluated afterwards.
        setUpFailure_ += Workbench("run ZUNOTempScan --no-analysis --set QVEOrdinate=%T --out '" +
                                       (dir_ / "T").string() + "'",
                                   dir_ / "T-run.out");
        // Scans every 10 s that each take about 39 s: they fall behind at once.
        setUpFailure_ += Workbench("run ZUNOScan3D --set QVETimeUnit=sec --region 0,60,10 --out '" +
                                       (dir_ / "S").string() + "'",
                                   dir_ / "S.out");
        Gather(dir_ / "A");
        Gather(dir_ / "T");
        Gather(dir_ / "S");
        analyzedByRun_ = fs::exists(dir_ / "T" / "ZUNOTempScan-results.csv");
        setUpFailure_ +=
            Workbench("analyze --wide '" + (dir_ / "T").string() + "'", dir_ / "T.out");
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    // The suite's set-up records what failed instead of asserting, because a failed assertion
    // there would only skip the tests; each test fails on it instead.
    void SetUp() override { ASSERT_EQ(setUpFailure_, "") << "the runs these checks read failed"; }

    // The checks read a command's files from one folder, as a user who gathered them would.
    static void Gather(const fs::path& parent) {
        setUpFailure_ += endtoend::GatherRunFolders(parent);
    }

    // What failed of a command, "" when it succeeded.
    static std::string Workbench(const std::string& arguments, const fs::path& output) {
        return RunWorkbench(dir_ / "registry", arguments, output);
    }

    static int Script(const std::string& script, const std::string& arguments) {
        const std::string command = std::string("'") + ZUNO_TEST_PYTHON + "' '" +
                                    ZUNO_READERS_SOURCE + "/" + script + "' " + arguments;
        return std::system(command.c_str());
    }

    static SampleCurves Sample(const RunData& run, const std::string& name) {
        for (const auto& s : run.results)
            if (s.name == name) return s;
        ADD_FAILURE() << "no sample " << name;
        return {};
    }

    static inline fs::path dir_;
    static inline bool analyzedByRun_ = false;
    static inline std::string setUpFailure_;
};

TEST_F(SimulatedRun, MeltGivesBackTheSimulatorsTransitionInAAndInPercentT) {
    const double enthalpy = SimulatedEnthalpy();
    // The 260 nm band's gain over everything else the cuvette holds there, long after the
    // kinetics has ended.
    const double cold = SampleModel::Absorbance(260, 1e4, 25),
                 hot = SampleModel::Absorbance(260, 1e4, 95);
    const double hyperchromicity = 100 * (hot - cold) / cold;
    for (const char* folder : {"A", "T"}) {
        SCOPED_TRACE(folder);
        const RunData run = ReadRunFile((dir_ / folder / "ZUNOTempScan-data.sqlite").string());
        EXPECT_EQ(run.transmission, std::string(folder) == "T");
        EXPECT_EQ(run.module, "ZUNOTempScan");
        EXPECT_EQ(run.wavelength, 260);
        for (const char* name : {"DNA 1", "DNA 2"}) {
            SCOPED_TRACE(name);
            const MeltingResult m =
                AnalyzeMelting(run.points.values, Sample(run, name).values.at(0), run.transmission);
            ASSERT_EQ(m.status, MeltingResult::Status::Found) << m.reason;
            EXPECT_NEAR(m.tm.value, SampleModel::kMeltingPoint, 0.2);
            EXPECT_NEAR(m.enthalpy.value, enthalpy, 0.05 * enthalpy);
            EXPECT_NEAR(m.derivativeTm, SampleModel::kMeltingPoint, 0.2);
            EXPECT_NEAR(m.hyperchromicity.value, hyperchromicity, 0.5);
        }
        const MeltingResult buffer =
            AnalyzeMelting(run.points.values, Sample(run, "Buffer").values.at(0), run.transmission);
        EXPECT_EQ(buffer.status, MeltingResult::Status::None) << buffer.tm.value;
    }
}

TEST_F(SimulatedRun, KineticsGivesBackTheSimulatorsRateAndIsosbesticPoint) {
    const RunData run = ReadRunFile((dir_ / "A" / "ZUNOScan3D-data.sqlite").string());
    ASSERT_TRUE(run.IsSeries());
    ASSERT_EQ(run.scans.unit, "m");  // the run's time unit is minutes, as the module spells it
    for (const auto& s : run.results) {
        SCOPED_TRACE(s.name);
        const int point = BandMaximum(s.values);
        ASSERT_GE(point, 0);
        std::vector<double> trace;
        for (const auto& scan : s.values) trace.push_back(scan[static_cast<size_t>(point)]);
        const KineticsResult k = FitSingleExponential(run.scans.values, trace);
        ASSERT_EQ(k.status, KineticsResult::Status::Found) << k.reason;
        const double rate = 1.0 / SampleModel::kKineticsMinutes;
        EXPECT_NEAR(k.rate.value, rate, 0.05 * rate);
        const SpectraResult spectra = AnalyzeSpectra(run.points.values, s.values);
        ASSERT_EQ(spectra.isosbestic.size(), 1u);
        EXPECT_NEAR(spectra.isosbestic[0].wavelength, SampleModel::kIsosbestic, 2.5);
    }
}

double Number(const std::string& text) {
    double v = NAN;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// A number of the tidy table: the value of the first row that matches `row` (a pattern ending
// just before the value), or NaN.
double CsvValue(const std::string& csv, const std::string& row) {
    std::smatch m;
    if (!std::regex_search(csv, m, std::regex("\n" + row + "([-0-9.e]+),"))) return NAN;
    return Number(m[1].str());
}

TEST_F(SimulatedRun, ScansSlowerThanTheirIntervalAreEvaluatedAtTheirMeasuredTimes) {
    const std::string csv = ReadText(dir_ / "S" / "ZUNOScan3D-results.csv");
    const double rate = 1.0 / (60.0 * SampleModel::kKineticsMinutes);  // per second
    for (const char* sample : {"Sample A", "Sample B"}) {
        SCOPED_TRACE(sample);
        EXPECT_NEAR(CsvValue(csv, std::string(sample) + ",rate constant,,\\d+,"), rate, 0.05 * rate)
            << csv.substr(0, 3000);
        // The last scan started some 39 s x 6 after the first, not at its planned 60 s.
        EXPECT_NEAR(CsvValue(csv, std::string(sample) + ",scan start \\(measured\\),60,,"), 234, 6);
    }
    EXPECT_NE(csv.find("# warning: Sample A: the scans fell behind their plan"), std::string::npos);
    EXPECT_NE(ReadText(dir_ / "S.out").find("fell behind their plan"), std::string::npos);
    // A German screen says it in German with the decimal comma; the file keeps it English.
    const fs::path german = dir_ / "S-de";
    ASSERT_EQ(Workbench("analyze '" + (dir_ / "S" / "ZUNOScan3D-data.sqlite").string() +
                            "' --language de --out '" + german.string() + "'",
                        dir_ / "S-de.out"),
              "");
    const std::string screen = ReadText(dir_ / "S-de.out");
    EXPECT_TRUE(std::regex_search(
        screen, std::regex("Sample A: die Scans blieben hinter ihrem Plan zurück: Scan 7 begann "
                           "bei [0-9]+(,[0-9]+)? s, geplant bei 60 s; ausgewertet zu den "
                           "gemessenen Zeiten")))
        << screen;
    EXPECT_EQ(screen.find("fell behind"), std::string::npos) << screen;
    EXPECT_NE(ReadText(german / "ZUNOScan3D-results.csv")
                  .find("# warning: Sample A: the scans fell behind their plan"),
              std::string::npos);
    // Scans on time say nothing of it.
    EXPECT_EQ(ReadText(dir_ / "A.out").find("behind"), std::string::npos);
    EXPECT_EQ(ReadText(dir_ / "A" / "ZUNOScan3D-results.csv").find(",1/m,"), std::string::npos);
}

// A figure inside a text is shown to its two significant digits, not to the last binary one;
// the numbers of the value columns read back exactly.
TEST_F(SimulatedRun, AFigureInATextIsRoundedToWhatItShows) {
    const std::string csv = ReadText(dir_ / "A" / "ZUNOScan3D-results.csv");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(csv, m, std::regex(R"(,isosbestic point,.*,spread ([^ ]+) A)")))
        << csv.substr(0, 2000);
    const std::string spread = m[1].str();
    const std::string digits = std::regex_replace(spread, std::regex(R"(e.*|[.]|^0+|^0\.0*)"), "");
    EXPECT_LE(std::regex_replace(digits, std::regex("^0+"), "").size(), 2u) << spread;
}

TEST_F(SimulatedRun, GermanScreenHasTheDecimalCommaAndTheFilesThePoint) {
    const std::string screen = ReadText(dir_ / "A.out");
    EXPECT_TRUE(
        std::regex_search(screen, std::regex(R"(DNA 1 +6[45],\d\d ± 0,\d\d +6[45],\d\d ± 0,\d\d)")))
        << screen;
    EXPECT_TRUE(std::regex_search(screen, std::regex(R"(Sample A +\d+,\d \(Max\.\) +0,\d+ ± )")))
        << screen;
    // The screen and the pictures speak German, the files English.
    EXPECT_NE(screen.find("  Probe "), std::string::npos) << screen;
    EXPECT_EQ(screen.find(" status"), std::string::npos) << screen;
    const std::string picture = ReadText(dir_ / "A" / "ZUNOTempScan-2-DNA_1-fit.svg");
    EXPECT_NE(picture.find(">Temperatur [°C]<"), std::string::npos);
    EXPECT_NE(picture.find(">Residuum [A]<"), std::string::npos);
    const std::string csv = ReadText(dir_ / "A" / "ZUNOTempScan-results.csv");
    EXPECT_NE(csv.find(",two-state fit,"), std::string::npos);
    // The files' labels are English whatever the language the method was written in.
    EXPECT_NE(csv.find("\r\n# method Int.Time [s]: "), std::string::npos) << csv.substr(0, 1500);
    EXPECT_EQ(csv.find("Int.-Zeit"), std::string::npos);
    EXPECT_EQ(ReadText(dir_ / "A" / "ZUNOTempScan-2-DNA_1.jdx").find("Ende"), std::string::npos);
    EXPECT_TRUE(
        std::regex_search(csv, std::regex(R"(\nDNA 1,Tm \(two-state fit\),,260,6[45]\.\d+,)")))
        << csv.substr(0, 2000);
    // The run left its evaluation; --no-analysis did not, analyze did, with the wide table.
    EXPECT_TRUE(fs::exists(dir_ / "A" / "ZUNOScan3D-1-Sample_A.jdx"));
    EXPECT_TRUE(fs::exists(dir_ / "A" / "ZUNOTempScan-2-DNA_1-fit.svg"));
    EXPECT_FALSE(analyzedByRun_);
    EXPECT_TRUE(fs::exists(dir_ / "T" / "ZUNOTempScan-wide.csv"));
}

TEST_F(SimulatedRun, FollowsTheNamedWavelengthAndRefusesOneOutsideTheScan) {
    const fs::path out = dir_ / "at350";
    ASSERT_EQ(Workbench("analyze '" + (dir_ / "A" / "ZUNOScan3D-data.sqlite").string() +
                            "' --wavelength 351 --out '" + out.string() + "'",
                        dir_ / "at350.out"),
              "");
    const std::string csv = ReadText(out / "ZUNOScan3D-results.csv");
    std::smatch rate;
    ASSERT_TRUE(std::regex_search(
        csv, rate, std::regex(R"(\nSample A,rate constant,,350,([0-9.e-]+),1/min,)")))
        << csv.substr(0, 3000);
    const std::string text = rate[1].str();
    double k = 0;
    std::from_chars(text.data(), text.data() + text.size(), k);
    EXPECT_NEAR(k, 1.0 / SampleModel::kKineticsMinutes, 0.005);

    AnalysisOptions options;
    options.wavelength = 250;
    options.outputDir = out.string();
    std::ostringstream screen;
    try {
        AnalyzeRun((dir_ / "A" / "ZUNOScan3D-data.sqlite").string(), options, screen);
        ADD_FAILURE() << "a wavelength outside the scan was taken";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrorNumbers::kInvalidProcedureCall);
        EXPECT_NE(e.Text().find("300 to 600 nm"), std::string::npos) << e.Text();
    }
    for (const std::string& bad :
         {(dir_ / "missing").string(), (dir_ / "T" / "ZUNOTempScan-method.json").string()}) {
        try {
            AnalyzeRun(bad, {}, screen);
            ADD_FAILURE() << bad;
        } catch (const RuntimeError& e) {
            EXPECT_NE(e.Text().find(bad), std::string::npos) << e.Text();
        }
    }
}

TEST_F(SimulatedRun, TheDataFileSaysWhichModuleItIsAndRefusesAnotherModulesMethod) {
    // Copied under a name of the user's: still the temperature scan's data, with its method.
    const fs::path copied = dir_ / "copied";
    fs::create_directories(copied);
    fs::copy_file(dir_ / "T" / "ZUNOTempScan-data.sqlite", copied / "melt-2027-01-02.sqlite");
    std::ostringstream screen;
    AnalyzeRun((copied / "melt-2027-01-02.sqlite").string(), {}, screen);
    EXPECT_EQ(screen.str().rfind("ZUNOTempScan: analysis of ", 0), 0u) << screen.str();
    const std::string csv = ReadText(copied / "ZUNOTempScan-results.csv");
    EXPECT_NE(csv.find("# version: ZUNOTempScan:"), std::string::npos) << csv.substr(0, 500);
    EXPECT_NE(csv.find("# method "), std::string::npos);
    EXPECT_NE(csv.find("# ordinate: %T"), std::string::npos);

    // A file that keeps no method, beside a temperature method named as a 3D one.
    const fs::path foreign = dir_ / "foreign";
    fs::create_directories(foreign);
    {
        const RunData series = ReadRunFile((dir_ / "A" / "ZUNOScan3D-data.sqlite").string());
        auto data = DataStore::Open((dir_ / "A" / "ZUNOScan3D-data.sqlite").string());
        DataStore::Create((foreign / "ZUNOScan3D-data.sqlite").string(), data, series.moduleID);
    }
    fs::copy_file(dir_ / "T" / "ZUNOTempScan-method.json", foreign / "ZUNOScan3D-method.json");
    try {
        AnalyzeRun(foreign.string(), {}, screen);
        ADD_FAILURE() << "evaluated with the method of another module";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrorNumbers::kBadFileFormat);
        EXPECT_NE(e.Text().find(
                      "ZUNOScan3D-method.json: a method of module ZUNOTempScan (\"VAVoruVura\"), "
                      "but ZUNOScan3D-data.sqlite holds data of module \"Tavorex3D\""),
                  std::string::npos)
            << e.Text();
    }
    EXPECT_FALSE(fs::exists(foreign / "ZUNOScan3D-results.csv"));
}

// A sample four times as concentrated reaches the photometric limit above its transition's
// start; noisy readings give the derivative's Tm an interval that holds the truth.
TEST_F(SimulatedRun, AClippedMeltGivesNoTmAndANoisyOneAnHonestInterval) {
    const fs::path out = dir_ / "limit";
    ASSERT_EQ(Workbench("run ZUNOTempScan --instrument ordinate-noise=0.01 --sample DNA:400:1 "
                        "--sample A:100:1 --sample B:100:1 --out '" +
                            out.string() + "'",
                        dir_ / "limit.out"),
              "");
    Gather(out);
    const std::string csv = ReadText(out / "ZUNOTempScan-results.csv");
    EXPECT_FALSE(std::regex_search(csv, std::regex("\nDNA,Tm "))) << csv.substr(0, 2000);
    EXPECT_TRUE(std::regex_search(csv, std::regex("\nDNA,melting analysis,.*photometric limit")));
    for (const char* sample : {"A", "B"}) {
        SCOPED_TRACE(sample);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            csv, m,
            std::regex(
                std::string("\n") + sample +
                R"(,Tm \(derivative maximum\),,260,([-0-9.e]+),°C,([-0-9.e]+),([-0-9.e]+),)")));
        const double low = Number(m[2].str()), high = Number(m[3].str());
        EXPECT_LE(low, SampleModel::kMeltingPoint);
        EXPECT_GE(high, SampleModel::kMeltingPoint);
        EXPECT_LT(high - low, 4.0);
    }
}

// Names as users type them reach every file whole, and none breaks a file's layout.
TEST_F(SimulatedRun, SampleNamesReachEveryFileWholeWithoutBreakingIt) {
    const std::string longName(300, 'x');
    const fs::path out = dir_ / "names";
    ASSERT_EQ(Workbench("run ZUNOTempScan --set QVETempEnd=40 --out '" + out.string() +
                            "' --sample DNA --sample DNA --sample '#1 hot' --sample " + longName +
                            " --sample 'pH 7\\:2:50' --sample \"$(printf 'tab\\there')\"",
                        dir_ / "names.out"),
              "");
    Gather(out);
    auto data = DataStore::Open((out / "ZUNOTempScan-data.sqlite").string());
    EXPECT_EQ(data->ResultName(3, 5), "pH 7:2");
    EXPECT_EQ(data->ResultName(3, 4), longName);
    const std::string csv = ReadText(out / "ZUNOTempScan-results.csv");
    EXPECT_NE(csv.find("\r\nDNA (sample 1),absorbance,"), std::string::npos);
    EXPECT_NE(csv.find("\r\nDNA (sample 2),absorbance,"), std::string::npos);
    EXPECT_NE(csv.find("\r\n\"#1 hot\",absorbance,"), std::string::npos);
    EXPECT_NE(csv.find("\r\n" + longName + ",absorbance,"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / ("ZUNOTempScan-4-" + longName.substr(0, 64) + ".jdx")));
    // The saved table: one header line, every line with as many fields.
    const std::string table = ReadText(out / "ZUNOTempScan-table.txt");
    std::istringstream lines(table);
    std::string line;
    std::vector<size_t> fields;
    while (std::getline(lines, line))
        fields.push_back(static_cast<size_t>(std::count(line.begin(), line.end(), '\t')));
    ASSERT_GE(fields.size(), 2u) << table;
    for (size_t f : fields) EXPECT_EQ(f, fields[0]) << table;
    // pandas reads six samples, none of them lost to the comment marker.
    EXPECT_EQ(std::system(("'" + std::string(ZUNO_TEST_PYTHON) +
                           "' -c 'import sys, pandas; f = pandas.read_csv(sys.argv[1], "
                           "comment=\"#\"); sys.exit(0 if f[\"sample\"].nunique() == 6 else 1)' '" +
                           (out / "ZUNOTempScan-results.csv").string() + "'")
                              .c_str()),
              0);
}

TEST_F(SimulatedRun, OutsideReadersReadTheFilesAndSciPyAgreesWithTheFits) {
    const std::string folders = "'" + (dir_ / "A").string() + "' '" + (dir_ / "T").string() + "'";
    EXPECT_EQ(Script("check_exports.py", std::string("'") + ZUNO_READERS_DIR + "' " + folders), 0);
    EXPECT_EQ(Script("peer_fit.py", folders), 0);
}

// A melt stopped just after its midpoint, stored as a workbench run stores it (the points not
// reached hold the missing marker) and with no method beside it.
TEST_F(SimulatedRun, AnAbortedMeltIsNotReportedAsFound) {
    HostMethodImpl method;
    method.SetDimCount(1);
    method.SetDimDescCount(1, 1);
    method.SetDimLength(1, 71);
    method.SetDimDesc(1, 1, FieldDescImpl::Make("Temp", ValueType::Number, "Temp", "°C"));
    for (int32_t p = 1; p <= 71; ++p) method.SetDimValue(1, 1, p, 24.0 + p);
    auto data = std::make_shared<AcqDataImpl>();
    data->SetDataName("aborted");
    data->InitFromMethod(method);
    data->AddResult(3, 1, "DNA, cut short");
    const fs::path folder = dir_ / "aborted";
    fs::create_directories(folder);
    {
        auto store =
            DataStore::Create((folder / "ZUNOTempScan-data.sqlite").string(), data, "VAVoruVura");
        DataVectorImpl value(std::vector<double>{0.0});
        for (int32_t p = 1; p <= 43; ++p) {  // up to 67 °C
            value.SetItem(1, 0.5 + 0.15 * SampleModel::Melted(24.0 + p));
            data->StoreValue(1, p, 3, value, 0);
        }
    }
    std::ostringstream screen;
    const auto reports = AnalyzeRun(folder.string(), {}, screen);
    ASSERT_EQ(reports.size(), 1u);
    const std::string csv = ReadText(folder / "ZUNOTempScan-results.csv");
    EXPECT_TRUE(std::regex_search(csv, std::regex("incomplete transition|no transition found")))
        << screen.str();
    EXPECT_EQ(csv.find(",ok\r\n"), std::string::npos) << screen.str();
    EXPECT_NE(csv.find("\"DNA, cut short\""), std::string::npos);
    const std::string jdx = ReadText(folder / "ZUNOTempScan-1-DNA__cut_short.jdx");
    EXPECT_NE(jdx.find("##NPOINTS=43\n"), std::string::npos) << jdx;
    EXPECT_NE(jdx.find("##LASTX=67\n"), std::string::npos);
    EXPECT_EQ(Script("check_exports.py",
                     std::string("'") + ZUNO_READERS_DIR + "' '" + folder.string() + "'"),
              0);
}

}  // namespace
}  // namespace zuno::workbench::analysis
