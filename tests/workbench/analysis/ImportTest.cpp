// Melts exported by other programs in long form, and a blank measured alongside.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Error.h"
#include "workbench/analysis/BlankCorrection.h"
#include "workbench/analysis/MeltCsvImport.h"

namespace zuno::workbench::analysis {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own on disk, because ReadMeltCsv takes a path. Refusal writes
// its text through File under the default name, replacing what an earlier call left there.
class MeltImport : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("zuno-import-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    // Runs after a failed ASSERT as well, so no folder is left behind.
    void TearDown() override { fs::remove_all(dir_); }

    std::string File(const std::string& text, const std::string& name = "melts.csv") {
        const fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps the line ends and the byte order mark as given.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Rows of one sample at 20, 21, ... °C.
    static std::string Rows(const std::string& sample, int count, double offset,
                            const std::string& extra = "") {
        std::string text;
        // Rows("S", 8, 0.5) runs from 20 °C with 0.500000 to 27 °C with 0.507000. The extra text
        // goes before the line end and so can add a further column.
        for (int i = 0; i < count; ++i)
            text += sample + "," + std::to_string(20 + i) + "," +
                    std::to_string(offset + 0.001 * i) + extra + "\r\n";
        return text;
    }
    // The error text of reading the file, "" when it reads.
    std::string Refusal(const std::string& text) {
        // Only a RuntimeError counts as a refusal; another exception escapes and fails the test.
        try {
            ReadMeltCsv(File(text));
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrorNumbers::kInvalidProcedureCall);
            return e.Text();
        }
        return "";
    }

    fs::path dir_;
};

TEST_F(MeltImport, ReadsLongFormWithAnyCaseOfTheNamesUnitsQuotesAndComments) {
    const std::string path = File(
        "\xef\xbb\xbf# exported by the plate reader\r\n"
        "Well ID,\"Sample Name\",Temperature (°C),ABS,Path_Length [cm],Conc (M)\r\n"
        "A1,\"DNA, 1\",25,0.5,1,2e-6\r\n"
        "A1,\"DNA, 1\",20,0.49,1,2e-6\r\n"
        "A1,\"DNA, 1\",30,,1,2e-6\r\n" +
        std::string("A1,\"DNA, 1\",35,0.52,1,2e-6\r\nA1,\"DNA, 1\",40,0.53,1,2e-6\r\n") +
        "A1,\"DNA, 1\",45,0.54,1,2e-6\r\nA1,\"DNA, 1\",50,0.55,1,2e-6\r\n"
        "A1,\"DNA, 1\",55,0.56,1,2e-6\r\nA1,\"DNA, 1\",60,0.57,1,2e-6\r\n" +
        "B1,Buffer,20,0.04,1,\r\nB1,Buffer,60,0.05,1,\r\n" +
        std::string("B1,Buffer,25,0.04,1,\r\nB1,Buffer,35,0.04,1,\r\nB1,Buffer,40,0.04,1,\r\n") +
        "B1,Buffer,45,0.045,1,\r\nB1,Buffer,50,0.05,1,\r\nB1,Buffer,55,0.05,1,\r\n");
    // "Well ID" is not a column the import knows: the sample is the "Sample Name".
    ImportedMelts m = ReadMeltCsv(path);
    ASSERT_EQ(m.run.results.size(), 2u);
    EXPECT_EQ(m.run.results[0].name, "DNA, 1");
    // The module is the file's name without its extension.
    EXPECT_EQ(m.run.module, "melts");
    EXPECT_EQ(m.run.points.values.front(), 20);
    EXPECT_EQ(m.run.points.values.back(), 60);
    EXPECT_EQ(m.concentration.at("DNA, 1"), 2e-6);
    // An empty concentration leaves no entry at all, rather than a zero.
    EXPECT_EQ(m.concentration.count("Buffer"), 0u);
    EXPECT_EQ(m.pathLength.at("Buffer"), 1);
    // This refers into the run, so it is used only before SubtractBlank changes the results;
    // afterwards the values are fetched anew.
    const auto& dna = m.run.results[0].values[0];
    EXPECT_EQ(dna[0], 0.49);  // rows in any order land on their temperature
    // 30 °C has no reading (an empty absorbance), so it is no point of the curves.
    EXPECT_EQ(m.run.points.values[2], 35);
    EXPECT_EQ(dna[2], 0.52);

    // The blank comes off point by point and leaves the run.
    SubtractBlank(m.run, "Buffer");
    ASSERT_EQ(m.run.results.size(), 1u);
    EXPECT_DOUBLE_EQ(m.run.results[0].values[0][0], 0.49 - 0.04);
    EXPECT_DOUBLE_EQ(m.run.results[0].values[0].back(), 0.57 - 0.05);
    EXPECT_NE(m.run.processing.find("the blank Buffer subtracted"), std::string::npos);
    try {
        // Buffer has already left the run, so DNA, 1 is the one name the error can offer.
        SubtractBlank(m.run, "Water");
        ADD_FAILURE() << "an unknown blank was taken";
    } catch (const RuntimeError& e) {
        EXPECT_NE(e.Text().find("there are DNA, 1"), std::string::npos) << e.Text();
    }
}

TEST_F(MeltImport, ABlankWithoutAReadingAtATemperatureIsInterpolated) {
    // S is read at each degree, B only at even ones, its value rising by 0.01 per degree. The file
    // also tries semicolons and the short column names t and a.
    ImportedMelts m = ReadMeltCsv(File("sample;t;a\n" + [] {
        std::string rows;
        for (int t = 20; t <= 40; ++t) rows += "S;" + std::to_string(t) + ";1\n";
        for (int t = 20; t <= 40; t += 2)
            rows += "B;" + std::to_string(t) + ";" + std::to_string(0.01 * (t - 20)) + "\n";
        return rows;
    }()));
    SubtractBlank(m.run, "B");
    const auto& s = m.run.results[0].values[0];
    // The blank is 0 at 20 °C and 0.02 at 22 °C, hence 0.01 halfway. Index 20 is 40 °C, the
    // blank's own last reading, where nothing is interpolated.
    EXPECT_DOUBLE_EQ(s[1], 1 - 0.01);  // 21 °C, between the blank's 20 and 22
    EXPECT_DOUBLE_EQ(s[20], 1 - 0.2);
}

TEST_F(MeltImport, BadFilesAreRefusedNamingTheFileLineAndColumn) {
    const std::string header = "sample,temperature,absorbance,concentration\r\n";
    struct Case {
        const char* what;
        std::string text;
        // The part of the message to look for, mostly starting with ":line:column:", both counted
        // from 1.
        std::string expected;
    };
    const std::string eight = Rows("S", 8, 0.5);
    // The decimal comma is quoted because a bare 20,5 would split into two fields. The kelvin unit
    // is expected as 'k', since the message gives it in lower case.
    for (const Case& c : {
             Case{"no header", "S,20,0.5\r\nS,21,0.5\r\n", ":1: no header naming the sample"},
             Case{"only comments", "# nothing\r\n", "no header"},
             Case{"text in a number column", header + eight + "S,28,high\r\n",
                  ":10:3: the absorbance 'high' is not a number"},
             Case{"decimal comma", header + "S,\"20,5\",0.5\r\n" + eight,
                  ":2:2: the temperature '20,5' is not a number"},
             Case{"too few points", header + eight + Rows("T", 5, 0.4),
                  ":10: sample 'T' has 5 readings"},
             Case{"temperatures in kelvin", header + "S,298.15,0.5\r\n" + eight,
                  ":2:2: the temperature 298.15 is not in the range of a melt"},
             Case{"a unit that is not °C", "sample,temperature [K],absorbance\r\n" + eight,
                  ":1:2: the temperature column's unit 'k' is not taken"},
             Case{"a negative concentration", header + Rows("S", 8, 0.5, ",-1e-6"),
                  ":2:4: the concentration -1e-6 is not positive"},
             Case{"a reading twice", header + eight + "S,20,0.6\r\n", "is read twice at 20"},
         }) {
        SCOPED_TRACE(c.what);
        const std::string text = Refusal(c.text);
        EXPECT_NE(text.find("melts.csv"), std::string::npos) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
    // The control: the same header and rows read without error, so the refusals of cases built
    // from them come from what was added. It also shows that rows may omit the concentration
    // field.
    EXPECT_EQ(Refusal(header + eight), "");
}

}  // namespace
}  // namespace zuno::workbench::analysis
