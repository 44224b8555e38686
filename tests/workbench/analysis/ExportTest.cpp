// The exchange files as text: RFC 4180 fields and numbers that read back exactly, JCAMP-DX
// blocks with the factors that keep every value's decimals.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "workbench/analysis/CsvExport.h"
#include "workbench/analysis/JcampExport.h"
#include "workbench/pictures/FitPicture.h"

namespace zuno::workbench::analysis {
namespace {

// Field and Number are checked on their own first, then TidyText joins them into one table, where
// quoting, empty numbers and the comment line meet.
TEST(CsvExport, QuotesWhatNeedsItAndWritesNumbersThatReadBack) {
    struct Case {
        std::string text, field;
    };
    // A comma, a quote or a line break is enough to put the field in quotes, and quotes inside it
    // are doubled. The empty text stays empty and gets no pair of quotes.
    for (const Case& c : std::vector<Case>{{"DNA 1", "DNA 1"},
                                           {"a,b", "\"a,b\""},
                                           {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           {"two\r\nlines", "\"two\r\nlines\""},
                                           {"", ""}})
        EXPECT_EQ(CsvExport::Field(c.text), c.field);
    // 0.1 + 0.2 is 0.30000000000000004 in binary, so a writer that stops at 15 or 16 digits fails
    // here; -1e-300 tries the sign and a large exponent.
    for (double v : {0.52852, 65.0, -1e-300, 0.1 + 0.2, 380.28829636626637}) {
        const std::string text = CsvExport::Number(v);
        // A comma in a number would split it into two fields, and from_chars below takes only the
        // decimal point.
        EXPECT_EQ(text.find(','), std::string::npos);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // The comparison is exact on purpose: a tolerance would hide a lost last digit.
        EXPECT_EQ(back, v) << text;
    }
    EXPECT_EQ(CsvExport::Number(NAN), "");

    // The break in "x\ny" has to become a space, or "y" would start a line of its own without the
    // "#". The NAN temperature leaves the field between "Tm" and 260 empty, and the name passed as
    // second argument heads that column.
    const std::string text =
        CsvExport::TidyText({{"method", "x\ny"}}, "temperature",
                            {TidyRow{"A, B", "Tm", NAN, 260, 65.5, "°C", 65, 66, "ok"}});
    EXPECT_EQ(text,
              "# method: x y\r\n"
              "sample,result,temperature,wavelength,value,unit,ci95_low,ci95_high,status\r\n"
              "\"A, B\",Tm,,260,65.5,°C,65,66,ok\r\n");
}

// Binary mode keeps each "\r\n" as written, so the comparison is byte for byte. A file that cannot
// be opened gives "".
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CsvExport, RowsKeptInTheScratchFileGiveTheSameTable) {
    // Enough rows for several pieces; the file is replaced only once complete.
    std::vector<TidyRow> rows;
    CsvExport::TidyRows kept;
    // Both containers get the same rows, so the text built from the plain vector is the reference
    // for the file. The comma in the sample name makes each row go through the quoting, and the
    // sines give long numbers that fill the table.
    for (int i = 0; i < 40000; ++i) {
        rows.push_back({"S, " + std::to_string(i % 3), "absorbance", i * 0.5, 190.0 + i % 911,
                        std::sin(i), "A", NAN, NAN, ""});
        kept.push_back(rows.back());
    }
    EXPECT_EQ(kept.size(), rows.size());
    const HeaderLines header{{"module", "ZUNOScan3D"}};
    const std::string path = ::testing::TempDir() + "/tidy-rows.csv";
    CsvExport::WriteTidy(path, header, "time", kept);
    const std::string expected = CsvExport::TidyText(header, "time", rows);
    // 2u << 20 is 2,097,152 bytes, about 52 for each of the 40000 rows. A smaller table might no
    // longer span several pieces, so the test stops here.
    ASSERT_GT(expected.size(), 2u << 20);
    EXPECT_EQ(ReadAll(path), expected);
    // Twice: the scratch file is read from its start each time.
    CsvExport::WriteTidy(path, header, "time", kept);
    EXPECT_EQ(ReadAll(path), expected);
    std::filesystem::remove(path);

    try {
        // The parent folder does not exist, so the file cannot be created. Without ADD_FAILURE a
        // call that returned normally would skip the checks in the handler and pass.
        CsvExport::WriteTidy(::testing::TempDir() + "/no-such-folder/t.csv", header, "time", kept);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrorNumbers::kPathFileAccessError);
        EXPECT_NE(e.Text().find("no-such-folder/t.csv: cannot be written"), std::string::npos);
    }
}

TEST(JcampExport, ChoosesFactorsThatKeepTheDecimals) {
    // The value needing the most decimals decides for the whole list: 1.05709 needs five and
    // becomes the integer 105709.
    EXPECT_EQ(JcampExport::DecimalsFor({0.52852, 1.05709, 0.0}), 5);
    EXPECT_EQ(JcampExport::DecimalsFor({300, 305, 310}), 0);
    EXPECT_EQ(JcampExport::DecimalsFor({25.5, 26.0}), 1);
    // A third never ends, so the integer range sets the bound: 333333333 fits into 32 bits, one
    // more digit does not. Likewise 123456.123456 gives 1234561235 with four decimals and would
    // overflow with five.
    EXPECT_EQ(JcampExport::DecimalsFor({1.0 / 3}), 9);
    // The scaled values stay 32-bit integers.
    EXPECT_EQ(JcampExport::DecimalsFor({123456.123456}), 4);

    // The unmeasured points lie only at the ends, so they are cut off and the rest is still evenly
    // spaced. FIRSTX moves to 305, and 0.12345 and 0.2 are stored as 12345 and 20000 with the
    // factor 1e-05.
    JcampBlock block{
        "t", {300, 305, 310, 315}, {NAN, 0.12345, 0.2, NAN}, "NANOMETERS", "ABSORBANCE", 1.0, {}};
    const std::string even = JcampExport::BlockText(block, {{"ORIGIN", "test"}, {"OWNER", ""}});
    EXPECT_NE(even.find("##FIRSTX=305\n##LASTX=310\n"), std::string::npos) << even;
    EXPECT_NE(even.find("##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n305 12345 20000\n##END="),
              std::string::npos)
        << even;
    EXPECT_NE(even.find("##YFACTOR=1e-05\n"), std::string::npos);

    // A gap inside the curve: the points that are there, as pairs of the tabular form.
    block.y = {0.1, NAN, 0.3, 0.4};
    // X++ lets a reader count x up in equal steps, which the hole at 305 would put wrong. One
    // decimal is enough here, so 0.1, 0.3 and 0.4 appear as 1, 3 and 4.
    const std::string gaps = JcampExport::BlockText(block, {});
    EXPECT_NE(gaps.find("##NPOINTS=3\n##PEAK TABLE=(XY..XY)\n300, 1\n310, 3\n315, 4\n"),
              std::string::npos)
        << gaps;

    // Labels and values in ASCII; "=" cannot end up inside a label.
    block.records = {{"$Temp.Start [°C]", "25"}, {"$a=b", "ü"}};
    // The first "=" ends a label, so "$a=b" would be read as label "$a" with a value starting with
    // "b". The degree sign is spelled out as "deg", while "ü" becomes "?".
    const std::string ascii = JcampExport::BlockText(block, {});
    EXPECT_NE(ascii.find("##$Temp.Start [degC]=25\n##$a b=?\n"), std::string::npos) << ascii;
}

TEST(JcampExport, WritesTheValuesOfItsIntegersNotTheirBinaryNeighbours) {
    // 80.9928 %T x 0.01 is 0.8099280000000001 in binary; the file says what its table holds.
    JcampBlock block{"t", {300, 301}, {80.9928, -0.5}, "NANOMETERS", "TRANSMITTANCE", 0.01, {}};
    const std::string text = JcampExport::BlockText(block, {});
    EXPECT_NE(text.find("##FIRSTY=0.809928\n##MINY=-0.005\n##MAXY=0.809928\n"), std::string::npos)
        << text;
    // The scale 0.01 is applied before the decimals are counted: 80.9928 becomes 0.809928, which
    // needs six, and -0.5 becomes -0.005, stored as -5000.
    EXPECT_NE(text.find("##YFACTOR=1e-06\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n300 809928 -5000\n"), std::string::npos) << text;
}

TEST(JcampExport, EveryBlockOfALinkFileCarriesOriginAndOwner) {
    JcampBlock block{"scan", {300, 301}, {0.1, 0.2}, "NANOMETERS", "ABSORBANCE", 1.0, {}};
    const std::string text = JcampExport::LinkText(
        "series", {block, block}, {{"ORIGIN", "here"}, {"OWNER", ""}, {"LONG DATE", "x"}});
    size_t blocks = 0;
    for (size_t at = text.find("##TITLE="); at != std::string::npos;
         at = text.find("##TITLE=", at + 1)) {
        ++blocks;
        // The link block encloses the others, so the first "##END=" after its title closes the
        // first inner block. Its piece therefore holds that block's labels too, which is why the
        // link header is checked separately after the loop.
        const std::string block = text.substr(at, text.find("##END=", at) - at);
        SCOPED_TRACE(block);
        EXPECT_NE(block.find("##ORIGIN=here\n##OWNER=\n"), std::string::npos);
        EXPECT_NE(block.find("##DATA TYPE="), std::string::npos);
    }
    // Two scans and the link block around them.
    EXPECT_EQ(blocks, 3u);
    EXPECT_NE(text.find("##DATA TYPE=LINK\n##ORIGIN=here\n##OWNER=\n##BLOCKS=2\n"),
              std::string::npos);
}

// The y of every text element of an SVG whose content matches `content`.
std::vector<double> TextYs(const std::string& svg, const std::string& content) {
    std::vector<double> ys;
    // The content is pasted in as a regular expression, so callers must escape brackets. The
    // pattern needs x and y as the first attributes, in that order; only the y group is read.
    const std::regex text("<text x=\"[-0-9.]+\" y=\"([-0-9.]+)\"[^>]*>(" + content + ")</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
         ++it) {
        const std::string y = (*it)[1].str();
        double v = 0;
        std::from_chars(y.data(), y.data() + y.size(), v);
        ys.push_back(v);
    }
    return ys;
}

TEST(FitPicture, DrawsTheModelAsACurveAndNamesTheResidualsUnit) {
    FitPicture p{"kinetics",
                 "time [min]",
                 "absorbance [A]",
                 {0, 10, 20, 30},
                 {0.9, 0.5, 0.35, 0.3},
                 {0.88, 0.52, 0.36, 0.31},
                 {},
                 {},
                 {}};
    DrawModel(p, 0, 30, [](double t) { return 0.3 + 0.6 * std::exp(-0.1 * t); });
    const std::string svg = FitSvg(p);
    std::smatch line;
    // The search stops at the first polyline, which has to be the model curve. Joining the four
    // fitted values would leave only a few spaces between points instead of 400.
    ASSERT_TRUE(std::regex_search(svg, line, std::regex("<polyline[^>]*points=\"([^\"]*)\"")));
    const std::string points = line[1].str();
    EXPECT_EQ(std::count(points.begin(), points.end(), ' '), 400) << "the model, not 4 segments";
    EXPECT_EQ(TextYs(svg, "residual \\[A\\]").size(), 1u) << svg;
}

TEST(FitPicture, WithoutAFitTheXTitleStaysUnderItsTicks) {
    const FitPicture p{"no fit",
                       "temperature [°C]",
                       "absorbance [A]",
                       {20, 40, 60, 80},
                       {0.5, 0.5001, 0.5002, 0.5},
                       {},
                       {"no transition found"},
                       {},
                       {}};
    const std::string svg = FitSvg(p);
    const std::vector<double> title = TextYs(svg, "temperature \\[°C\\]");
    // Only labels made wholly of digits match, so ticks such as 0.5 are left out. In SVG y grows
    // downwards, so the largest y belongs to the lowest label.
    const std::vector<double> ticks = TextYs(svg, "[0-9]+");
    // Both checks must stop the test, as title[0] and the dereferenced maximum need an element to
    // exist.
    ASSERT_EQ(title.size(), 1u);
    ASSERT_FALSE(ticks.empty());
    EXPECT_LT(title[0] - *std::max_element(ticks.begin(), ticks.end()), 40) << svg;
}

}  // namespace
}  // namespace zuno::workbench::analysis
