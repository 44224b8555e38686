/*
 * Saves methods as JSON through MethodFile, loads them back and compares the two, then feeds the
 * loader broken files and makes saving fail. FullMethod supplies content that is easy to lose, and
 * ExpectSameMethod compares it member by member. kMinimal is the smallest text that loads, and
 * Replaced derives the broken variants from it. The failure tests check both the message and what
 * is left on disk, since a failed save must leave the previous file as it was.
 */
#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <limits>

#include "TempFolder.h"
#include "host/MissingValues.h"
#include "platform/DateTime.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/ResultDefImpl.h"
#include "workbench/services/DisplayFormatImpl.h"
#include "workbench/services/OnlineResultImpl.h"
#include "workbench/services/ResultAxesImpl.h"
#include "workbench/storage/MethodFile.h"

using namespace zuno;
using namespace zuno::workbench;

namespace {

// The caption is derived from the id but differs from it, for example "Wl caption" for Wl, so a
// file that mixed up the two would fail the comparison.
FieldDescPtr Desc(const std::string& id, ValueType type, const std::string& unit = {},
                  const std::string& format = {}, const std::string& range = {}, int32_t flag = 0) {
    auto d = FieldDescImpl::Make(id, type, id + " caption", unit, format);
    d->SetRangeText(range);
    d->SetFlag(flag);
    return d;
}

// A method with every kind of content the file holds, including the values that are easy to
// lose: the missing-number marker, a sum that is not a short decimal, negative zero, a date
// with a fraction of a second, a value held as another kind than its descriptor says.
std::shared_ptr<HostMethodImpl> FullMethod() {
    auto m = std::make_shared<HostMethodImpl>();
    m->SetName("Kinetics 3D – °C test");
    m->SetModuleID("Tavorex3D");
    m->SetVersionText("ZUNOScan3D:1.00.00");
    // Makes room for the nine parameters that the loop below fills by number.
    m->SetParamCount(9);
    // The smallest 32-bit integer is written as a difference because 2147483648 does not fit an
    // int before the minus sign applies. Mixed holds the integer 7 under a Number descriptor and
    // must come back as an integer, not as 7.0.
    const std::pair<FieldDescPtr, Variant> params[] = {
        {Desc("WLStart", ValueType::Number, "nm", "0.0", "190;1100", -1), 0.1 + 0.2},
        {Desc("ScanStart2", ValueType::Number), Missing::kNumber},
        {Desc("Neg", ValueType::Number), -0.0},
        {Desc("ShowCorrction", ValueType::Boolean), true},
        {Desc("Ordinate", ValueType::Text, "", "", "{%T;A}"), "%T"},
        {Desc("NrScanRegs", ValueType::Long), int32_t{-2147483647 - 1}},
        {Desc("Stamp", ValueType::Date), DateTime::MakeDate(2024, 2, 29, 13, 5, 7)},
        {Desc("Fine", ValueType::Date), Date{45413.123456789}},
        {Desc("Mixed", ValueType::Number), int32_t{7}},
    };
    // Parameters count from 1 and the array from 0, hence k - 1.
    for (int32_t k = 1; k <= 9; ++k) {
        m->SetParamDesc(k, params[k - 1].first);
        m->SetParamValue(k, params[k - 1].second);
    }
    // Set by name and not by number, with an empty value under a Number descriptor. It must come
    // back empty, not as zero or as the missing marker.
    m->SetParam("Unset", ValueType::Number, Variant());
    // A tiny negative number, close to the lower end of the double range, which a fixed number of
    // decimals would turn into zero.
    m->SetDisplayValue("YAxisMin", ValueType::Number, -1e-300);
    m->SetDisplayValue("YAutoMax", ValueType::Boolean, false);
    m->InstrumentSetup()->AddField(Desc("Slit", ValueType::Number, "nm", "0.0"), 2.0);
    m->InstrumentSetup()->AddField(Desc("Lamp", ValueType::Text), "D2");

    m->SetDimCount(2);
    m->SetDimDescCount(1, 1);
    m->SetDimLength(1, 3);
    m->SetDimDesc(1, 1, Desc("Wl", ValueType::Number, "nm", "0.0"));
    for (int32_t i = 1; i <= 3; ++i) m->SetDimValue(1, 1, i, 400 + (i - 1) * 0.1);
    m->SetDimDescCount(2, 2);
    m->SetDimLength(2, 2);
    m->SetDimDesc(2, 1, Desc("Temp", ValueType::Number, "°C", "0.0"));
    m->SetDimDesc(2, 2, Desc("EquilTime", ValueType::Number));
    m->SetDimValue(2, 1, 1, 25.0);
    // The missing marker is also allowed among the grid points. The second point of EquilTime is
    // not set at all, so its initial value makes the round trip too.
    m->SetDimValue(2, 1, 2, Missing::kNumber);
    m->SetDimValue(2, 2, 1, 1.0 / 3.0);

    // Three places but only two definitions. The third stays unset, so the file has to keep the
    // gap and the count.
    m->SetResultDefCount(3);
    auto def = std::make_shared<ResultDefImpl>("A", Desc("A", ValueType::Number, "", "0.0000"));
    def->SetName("Absorbance");
    def->SetFlag(1);
    m->SetResultValueType(1, def);
    m->SetResultValueType(2, std::make_shared<ResultDefImpl>("T", nullptr));  // no field

    auto format = std::make_shared<DisplayFormatImpl>();
    format->Set("XTitle", "Wavelength");
    format->Set("YFormat", "0.000");
    // The same pattern as with the definitions: a full result, one without axes and format, and a
    // third place left unset.
    m->SetOnlineResultCount(3);
    m->SetOnlineResult(
        1, std::make_shared<OnlineResultImpl>(
               "Online Result", std::make_shared<ResultAxesImpl>("Axes", "Acq", "Any", "Wl;A"),
               format, "extra"));
    m->SetOnlineResult(2, std::make_shared<OnlineResultImpl>("Bare", nullptr, nullptr, ""));

    // Only the first record is filled. The second stays as SetInstrumentCount made it and still
    // has to be there after loading.
    m->SetInstrumentCount(2);
    auto record = std::make_shared<PropertyListImpl>();
    record->AddField(Desc("InstName", ValueType::Text), "Simulated");
    record->AddField(Desc("LastValidation", ValueType::Date), Missing::kDate);
    m->SetInstrument(1, record);
    return m;
}

// NaN gets no exception here, unlike in the comparison of measured data, because saving a method
// with a NaN is refused.
bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Variant equality compares kinds and values; doubles are compared by their bits as well, so
// negative zero counts.
void ExpectSameValue(const Variant& a, const Variant& b, const std::string& where) {
    EXPECT_EQ(a, b) << where << ": " << a.AsText() << " / " << b.AsText();
    // AsDouble is asked only when both sides are numbers. An integer 7 against a double 7.0 has
    // already failed in the line above, where the kinds count.
    if (a.Type() == ValueType::Number && b.Type() == ValueType::Number) {
        EXPECT_TRUE(SameBits(a.AsDouble(), b.AsDouble())) << where;
    }
}

// Compares fields by position, so their order is part of what must survive. Unequal counts end the
// comparison before a field is read that one list lacks.
void ExpectSameList(const PropertyList& a, const PropertyList& b, const std::string& where) {
    ASSERT_EQ(a.Count(), b.Count()) << where;
    for (int32_t i = 1; i <= a.Count(); ++i) {
        ExpectSameDesc(a.Desc(i), b.Desc(i), where + " field " + std::to_string(i));
        ExpectSameValue(a.ItemValue(i), b.ItemValue(i), where + " field " + std::to_string(i));
    }
}

// Goes through both methods in step, with each count asserted before its loop. Parameters,
// dimensions, definitions, online results and instruments count from 1, while the display values
// are a vector that counts from 0.
void ExpectSameMethod(const HostMethodImpl& a, const HostMethodImpl& b) {
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.ModuleID(), b.ModuleID());
    EXPECT_EQ(a.VersionText(), b.VersionText());
    ASSERT_EQ(a.ParamCount(), b.ParamCount());
    for (int32_t k = 1; k <= a.ParamCount(); ++k) {
        ExpectSameDesc(a.ParamDesc(k), b.ParamDesc(k), "parameter " + std::to_string(k));
        ExpectSameValue(a.ParamValue(k), b.ParamValue(k), "parameter " + std::to_string(k));
    }
    ASSERT_EQ(a.DisplayValues().size(), b.DisplayValues().size());
    // Compared by position and not looked up by key, so a loader that sorted the display values
    // would fail.
    for (size_t i = 0; i < a.DisplayValues().size(); ++i) {
        EXPECT_EQ(a.DisplayValues()[i].key, b.DisplayValues()[i].key);
        EXPECT_EQ(a.DisplayValues()[i].type, b.DisplayValues()[i].type);
        ExpectSameValue(a.DisplayValues()[i].value, b.DisplayValues()[i].value, "display value");
    }
    ExpectSameList(*a.InstrumentSetup(), *b.InstrumentSetup(), "instrument setup");
    ASSERT_EQ(a.DimCount(), b.DimCount());
    for (int32_t d = 1; d <= a.DimCount(); ++d) {
        ASSERT_EQ(a.DimDescCount(d), b.DimDescCount(d));
        ASSERT_EQ(a.DimLength(d), b.DimLength(d));
        for (int32_t k = 1; k <= a.DimDescCount(d); ++k) {
            std::string where = "grid " + std::to_string(d) + "/" + std::to_string(k);
            ExpectSameDesc(a.DimDesc(d, k), b.DimDesc(d, k), where);
            for (int32_t i = 1; i <= a.DimLength(d); ++i)
                EXPECT_TRUE(SameBits(a.DimValue(d, k, i), b.DimValue(d, k, i)))
                    << where << " point " << i;
        }
    }
    ASSERT_EQ(a.ResultDefCount(), b.ResultDefCount());
    for (int32_t i = 1; i <= a.ResultDefCount(); ++i) {
        ResultDefPtr x = a.ResultValueType(i), y = b.ResultValueType(i);
        // Once both are known to be null or both set, testing x alone is enough, and y can be used
        // below without a check of its own.
        ASSERT_EQ(x == nullptr, y == nullptr) << "result definition " << i;
        if (!x) continue;
        EXPECT_EQ(x->ID(), y->ID());
        EXPECT_EQ(x->Name(), y->Name());
        EXPECT_EQ(x->Flag(), y->Flag());
        ExpectSameDesc(x->Field(), y->Field(), "result definition field");
    }
    ASSERT_EQ(a.OnlineResultCount(), b.OnlineResultCount());
    for (int32_t i = 1; i <= a.OnlineResultCount(); ++i) {
        OnlineResultPtr x = a.GetOnlineResult(i), y = b.GetOnlineResult(i);
        ASSERT_EQ(x == nullptr, y == nullptr) << "online result " << i;
        if (!x) continue;
        EXPECT_EQ(x->Name(), y->Name());
        EXPECT_EQ(x->Extra(), y->Extra());
        // Axes and format may each be absent on their own, as in the result named Bare, so each
        // pair is checked for null before its members are read.
        ASSERT_EQ(x->Axes() == nullptr, y->Axes() == nullptr);
        if (x->Axes()) {
            EXPECT_EQ(x->Axes()->Name(), y->Axes()->Name());
            EXPECT_EQ(x->Axes()->SourceKind(), y->Axes()->SourceKind());
            EXPECT_EQ(x->Axes()->TargetKind(), y->Axes()->TargetKind());
            EXPECT_EQ(x->Axes()->AxesText(), y->Axes()->AxesText());
        }
        ASSERT_EQ(x->Format() == nullptr, y->Format() == nullptr);
        if (x->Format()) {
            // Describe turns the whole format into one value, so two formats count as equal when
            // their descriptions are.
            EXPECT_EQ(x->Format()->Describe(), y->Format()->Describe());
        }
    }
    ASSERT_EQ(a.InstrumentCount(), b.InstrumentCount());
    for (int32_t i = 1; i <= a.InstrumentCount(); ++i)
        ExpectSameList(*a.Instrument(i), *b.Instrument(i), "instrument " + std::to_string(i));
}

// The smallest method file; the malformed cases below each break one thing in it.
const std::string kMinimal = R"({
  "format": "zuno-method", "version": 1,
  "moduleID": "VAVoruVura", "versionText": "ZUNOTempScan:1.00.00", "name": "m",
  "parameters": [
    {"id": "TempStart", "name": "Start", "unit": "°C", "format": "0.0", "range": "",
     "type": 2, "flag": 0, "value": 25.0}
  ],
  "displayValues": [],
  "grid": [
    {"length": 2, "descriptors": [
      {"id": "Temp", "name": "Temp", "unit": "°C", "format": "0.0", "range": "", "type": 2,
       "flag": 0, "points": [25.0, 26.0]}]}
  ],
  "resultDefinitions": [],
  "onlineResults": [],
  "instruments": []
})";

// Changes only the first occurrence. If the text is not found the test fails, because otherwise a
// change to kMinimal would let a case load an unbroken file unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "fixture lacks " << from;
    } else {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

using MethodFileTest = TempFolder;

TEST_F(MethodFileTest, EveryKindOfContentLoadsBackIdentical) {
    auto method = FullMethod();
    std::string path = File("full.json");
    MethodFile::Save(*method, path);
    auto loaded = MethodFile::Load(path);
    ExpectSameMethod(*method, *loaded);

    // Saving what was loaded writes the same text: nothing drifts over generations.
    MethodFile::Save(*loaded, File("again.json"));
    // The comparison of texts also covers what ExpectSameMethod does not look at, such as the
    // order of the members and the form of the numbers.
    EXPECT_EQ(ReadText(path), ReadText(File("again.json")));
    // Readable: the header first, units as written.
    std::string text = ReadText(path);
    // With position 0, rfind can match only at the very start, so this asks whether the text
    // begins with the header.
    EXPECT_EQ(text.rfind("{\n  \"format\": \"zuno-method\",\n  \"version\": 1,", 0), 0u) << text;
    EXPECT_NE(text.find("\"unit\": \"°C\""), std::string::npos);
    EXPECT_NE(text.find("\"value\": \"2024-02-29 13:05:07\""), std::string::npos);
}

TEST_F(MethodFileTest, TheMinimalFileLoads) {
    std::string path = File("minimal.json");
    WriteText(path, kMinimal);
    auto m = MethodFile::Load(path);
    EXPECT_EQ(m->GetParam("TempStart", 0.0), Variant(25.0));
    // The indices are dimension, descriptor and point, each from 1, so this is the second entry of
    // the list [25.0, 26.0].
    EXPECT_EQ(m->DimValue(1, 1, 2), 26.0);
}

TEST_F(MethodFileTest, MalformedFilesGive321NamingTheFileAndTheProblem) {
    // The text of the broken file and the part of the message that must name the place or the
    // cause.
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    };
    // Places in the messages count from 0 as in JSON, so parameters[0] is the parameter that the
    // object model numbers 1. 1e400 exceeds the largest double, about 1.8e308, and must not turn
    // into infinity. The length of 2000000000 is compared with the two points present; taken at
    // its word it would ask for 16 GB of doubles.
    const Case cases[] = {
        {"not JSON", "this is no method", "not a JSON text"},
        {"truncated", kMinimal.substr(0, kMinimal.size() / 2), "not a JSON text"},
        {"number beyond a double", Replaced(kMinimal, "\"value\": 25.0", "\"value\": 1e400"),
         "not a JSON text"},
        {"a list", "[1, 2]", "does not hold a JSON object"},
        {"wrong format tag", Replaced(kMinimal, "zuno-method", "zuno-table"),
         "not a method file (format \"zuno-table\")"},
        {"no format tag", Replaced(kMinimal, "\"format\": \"zuno-method\",", ""), "no format"},
        {"newer version", Replaced(kMinimal, "\"version\": 1", "\"version\": 2"),
         "version 2 is newer than this workbench (1)"},
        {"version as text", Replaced(kMinimal, "\"version\": 1", "\"version\": \"1\""),
         "version: an integer was expected"},
        {"parameter value of a wrong type",
         Replaced(kMinimal, "\"value\": 25.0", "\"value\": \"25\""),
         "parameters[0].value: a number was expected for value type 2"},
        {"unknown value type",
         Replaced(kMinimal, "\"type\": 2, \"flag\": 0, \"value\"",
                  "\"type\": 9, \"flag\": 0, \"value\""),
         "parameters[0].type: unknown value type 9"},
        {"missing grid member", Replaced(kMinimal, "\"grid\"", "\"grids\""),
         "the member \"grid\" is missing"},
        {"grid length without its points",
         Replaced(kMinimal, "\"length\": 2", "\"length\": 2000000000"),
         "2 points where the length is 2000000000"},
        {"grid point not a number", Replaced(kMinimal, "[25.0, 26.0]", "[25.0, null]"),
         "grid[0].descriptors[0].points[1]: a number was expected"},
        // Once rolled over into 2024-03-02 and so written back changed.
        {"a date outside the calendar",
         Replaced(kMinimal, "\"type\": 2, \"flag\": 0, \"value\": 25.0",
                  "\"type\": 5, \"flag\": 0, \"value\": \"2024-02-31 10:30:00\""),
         "parameters[0].value: \"2024-02-31 10:30:00\" is not a date of the calendar"},
        {"display values not a list",
         Replaced(kMinimal, "\"displayValues\": []", "\"displayValues\": {}"),
         "displayValues: a list was expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = File("broken.json");
        // The same path serves all the cases, each overwriting the text of the one before.
        WriteText(path, c.text);
        // Loaded twice, once to find the path at the front of the message and once to find the
        // problem, since ExpectError takes one text at a time.
        ExpectError(ErrorNumbers::kBadFileFormat, path + ": ", [&] { MethodFile::Load(path); });
        ExpectError(ErrorNumbers::kBadFileFormat, c.problem, [&] { MethodFile::Load(path); });
    }
}

TEST_F(MethodFileTest, AMethodOfAnotherModuleNamesBothModules) {
    std::string path = File("temp.json");
    WriteText(path, kMinimal);
    // The expected module is an optional argument. With the right name the file loads, so the
    // error below comes from the name alone.
    EXPECT_EQ(MethodFile::Load(path, "VAVoruVura")->ModuleID(), "VAVoruVura");
    ExpectError(ErrorNumbers::kBadFileFormat,
                path + ": a method of module \"VAVoruVura\", not of \"Tavorex3D\"",
                [&] { MethodFile::Load(path, "Tavorex3D"); });
}

TEST_F(MethodFileTest, AMissingFileGives53) {
    ExpectError(ErrorNumbers::kFileNotFound, "nowhere.json: file not found",
                [&] { MethodFile::Load(File("nowhere.json")); });
}

TEST_F(MethodFileTest, ValuesJsonCannotHoldAreRefusedAndTheOldFileStays) {
    std::string path = File("method.json");
    // A valid older file lies at the target, so that the last line can tell whether a refused save
    // has touched it.
    WriteText(path, kMinimal);
    auto method = FullMethod();
    // WLStart is the first parameter and its value is replaced, which is why the message points to
    // parameters[0]. JSON has no notation for NaN or infinity.
    method->SetParam("WLStart", ValueType::Number, std::numeric_limits<double>::quiet_NaN());
    ExpectError(ErrorNumbers::kInvalidPropertyValue, "parameters[0].value: NaN",
                [&] { MethodFile::Save(*method, path); });
    // Starts from a fresh method, because the NaN in the old one would be reported before the
    // infinity is reached.
    method = FullMethod();
    // Dimension 1, descriptor 1, point 2 here is grid[0].descriptors[0].points[1] in the message.
    method->SetDimValue(1, 1, 2, std::numeric_limits<double>::infinity());
    ExpectError(ErrorNumbers::kInvalidPropertyValue, "grid[0].descriptors[0].points[1]",
                [&] { MethodFile::Save(*method, path); });
    EXPECT_EQ(ReadText(path), kMinimal);
}

TEST_F(MethodFileTest, AFailedWriteGives75AndLeavesTheOldFileIntact) {
    auto method = FullMethod();
    ExpectError(ErrorNumbers::kPathFileAccessError, "no-such-folder/method.json: cannot be written",
                [&] { MethodFile::Save(*method, File("no-such-folder/method.json")); });

    // A full disk, even for root: the file-size limit stops the write half-way.
    std::string path = File("method.json");
    // Written before the limit is set, since the limit applies to the whole process and would stop
    // this write too.
    WriteText(path, kMinimal);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that Save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise the soft
    // one again. The text of FullMethod is far longer than 512 bytes, so the write begins and then
    // fails.
    small.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &small);
    ExpectError(ErrorNumbers::kPathFileAccessError, path + ": cannot be written",
                [&] { MethodFile::Save(*method, path); });
    // Limit and signal handler are put back right after the failed save, because later writes in
    // this process would otherwise fail as well.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ReadText(path), kMinimal);
    // No temporary file is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(File(""))) {
        (void)entry;
        ++files;
    }
    // The one file is method.json. The first failed save aimed at a folder that does not exist and
    // so could add nothing here.
    EXPECT_EQ(files, 1);
}

TEST_F(MethodFileTest, TheDocumentedExampleLoads) {
    std::string doc = ReadText(std::string(ZUNO_DOCS_DIR) + "/method-file.md");
    // Takes the first JSON block of the document, so an example placed before it would be tested
    // instead of this one.
    size_t begin = doc.find("```json\n");
    ASSERT_NE(begin, std::string::npos);
    // Skips the opening fence, which is eight characters long: three backticks, the word json and
    // the line break.
    begin += 8;
    std::string path = File("example.json");
    // The length is the distance from the start of the block to the next fence, so the closing
    // backticks stay out of the file.
    WriteText(path, doc.substr(begin, doc.find("```", begin) - begin));
    auto m = MethodFile::Load(path, "VAVoruVura");
    EXPECT_EQ(m->GetParam("TempStart", 0.0), Variant(25.0));
    // The default is a double but the result is an integer, so the kind comes from the file and
    // not from the default. The values checked here must be kept in step with the document.
    EXPECT_EQ(m->GetParam("NrScanRegs", 0.0), Variant(int32_t{1}));
    EXPECT_EQ(m->GetParam("ScanStart2", 0.0), Variant(Missing::kNumber));
    EXPECT_EQ(m->InstrumentSetup()->Value("Ordinate"), Variant("A"));
    EXPECT_EQ(m->DimValue(1, 1, 3), 27.0);
    EXPECT_EQ(m->Instrument(1)->Value("LastValidation"),
              Variant(DateTime::MakeDate(2024, 5, 1, 10, 30, 0)));
}

TEST_F(MethodFileTest, FilesNoMethodCouldBeAreRefusedBeforeTheyExhaustStackOrMemory) {
    // Deep enough to overflow the stack of a recursive reader, even outside the sanitizers.
    const std::string deep = R"({"format": "zuno-method", "x": )" + std::string(50000, '[') +
                             std::string(50000, ']') + "}";
    std::string path = File("deep.json");
    WriteText(path, deep);
    ExpectError(ErrorNumbers::kBadFileFormat, path + ": nested deeper than a method file",
                [&] { MethodFile::Load(path); });
    // A device that never ends, and a file beyond any method's size.
    ExpectError(ErrorNumbers::kBadFileFormat, "/dev/zero: ", [] { MethodFile::Load("/dev/zero"); });
    ExpectError(ErrorNumbers::kBadFileFormat, "more than a method file holds",
                [] { MethodFile::Load("/dev/zero"); });
}

TEST_F(MethodFileTest, TheLargestRealisticMethodLoadsBackInItsOrder) {
    auto method = FullMethod();
    constexpr int kValues = 100000;
    // The names count down from Curve100000 to Curve1 while the values count up from 0. Sorting by
    // name would therefore change the order and be noticed.
    for (int i = 0; i < kValues; ++i)
        method->SetDisplayValue("Curve" + std::to_string(kValues - i) + ".Color", ValueType::Long,
                                int32_t{i});
    std::string path = File("large.json");
    MethodFile::Save(*method, path);
    auto loaded = MethodFile::Load(path);
    ASSERT_EQ(loaded->DisplayValues().size(), method->DisplayValues().size());
    // Looks at about a hundred of the 100002 entries. The step of 997 spreads them over the list
    // without running a check for each one.
    for (size_t i = 0; i < method->DisplayValues().size(); i += 997)
        EXPECT_EQ(loaded->DisplayValues()[i].key, method->DisplayValues()[i].key);
    // The lookup ignores case. Curve1 is made in the last round, where i is 99999, so that is its
    // value.
    EXPECT_EQ(loaded->GetDisplayValue("CURVE1.COLOR", 0), Variant(int32_t{kValues - 1}));
}
