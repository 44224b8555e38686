/*
 * Reads melting curves from a delimited text file with one reading per row and turns them into a
 * run with one curve per sample on a shared temperature grid. The header decides the separator and
 * which column holds what; the rows are then gathered by sample name, checked, and laid out on the
 * union of all temperatures. Path lengths and concentrations go into maps beside the run, keyed by
 * sample name. Input that breaks a rule ends the import with an error naming the file and, where
 * known, the line and column, so no partial result is returned.
 */
#include "workbench/analysis/MeltCsvImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/TextCase.h"

namespace zuno::workbench::analysis {
namespace {

namespace fs = std::filesystem;

// The values index kColumnNames, the unit lists and columnOf, so the order must match in all of
// them; kColumns is their size.
enum Column { kSample, kTemperature, kAbsorbance, kPath, kConcentration, kColumns };

const char* const kColumnNames[kColumns] = {"sample", "temperature", "absorbance", "path length",
                                            "concentration"};

struct Reader {
    std::string file;
    size_t line = 0;
    [[noreturn]] void Fail(size_t column, const std::string& what) const {
        std::string where = file;
        if (line > 0) where += ":" + std::to_string(line);
        if (line > 0 && column > 0) where += ":" + std::to_string(column);
        Raise(ErrorNumbers::kInvalidProcedureCall, where + ": " + what);
    }
};

// The fields of one line; quotes as RFC 4180 has them (a record does not span lines here).
std::vector<std::string> Split(const std::string& line, char separator, const Reader& reader) {
    // Starts with one field, so a line without a separator still yields one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character; this must be tested
            // before the closing quote, or the field would end too early.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            // Quotes may open in the middle of a field too: ab"c,d"e gives the single field
            // abc,de.
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (quoted) reader.Fail(fields.size(), "a quoted field does not end on its line");
    // Trimming comes after unquoting, so blanks at the ends of a quoted field are lost as well.
    for (std::string& f : fields) f = std::string(AsciiText::Trim(f));
    return fields;
}

// A header name without its unit, lower case, without spaces, "_" and "-"; the unit apart.
void NameAndUnit(const std::string& header, std::string& name, std::string& unit) {
    // "Path Length (cm)" gives the name "pathlength" and the unit "cm"; text after the closing
    // bracket is dropped.
    std::string text = header;
    const size_t open = text.find_first_of("[(");
    unit.clear();
    if (open != std::string::npos) {
        const size_t close = text.find_first_of("])", open);
        // Without a closing bracket the count runs past the end, and substr takes the rest of the
        // header as the unit.
        unit = ToLowerAscii(AsciiText::Trim(text.substr(open + 1, close - open - 1)));
        text = text.substr(0, open);
    }
    name.clear();
    for (char c : ToLowerAscii(text))
        if (c != ' ' && c != '_' && c != '-' && c != '\t') name += c;
}

// The whole name must match, after NameAndUnit has reduced it. Unknown names give nullopt, and the
// caller ignores such columns.
std::optional<Column> Recognise(const std::string& name) {
    static const std::vector<std::pair<Column, std::vector<std::string>>> kNames{
        {kSample, {"sample", "samplename", "name", "id"}},
        {kTemperature, {"temperature", "temp", "t"}},
        {kAbsorbance, {"absorbance", "abs", "a", "od", "a260", "od260"}},
        {kPath, {"pathlength", "path", "l"}},
        {kConcentration, {"concentration", "conc", "ct", "c"}}};
    for (const auto& [column, names] : kNames)
        if (std::find(names.begin(), names.end(), name) != names.end()) return column;
    return std::nullopt;
}

// A unit the column takes, or an error naming what it takes.
void CheckUnit(Column column, const std::string& unit, const Reader& reader, size_t position) {
    // One list per Column, in enum order and in lower case, as NameAndUnit delivers the unit.
    // Values are never converted, so a path in mm is refused rather than scaled. The degree sign's
    // bytes stand in a literal of their own because a following "c" would be read as another hex
    // digit of the escape.
    static const std::vector<std::vector<std::string>> kUnits{
        {""},
        {"", "°c", "c", "degc", "deg c", "celsius",
         "\xc2\xb0"
         "c"},
        {"", "a", "au", "od"},
        {"", "cm"},
        {"", "m", "mol/l", "mol l-1", "mol/dm3"}};
    const auto& allowed = kUnits[column];
    if (std::find(allowed.begin(), allowed.end(), unit) == allowed.end())
        reader.Fail(position, std::string("the ") + kColumnNames[column] + " column's unit '" +
                                  unit + "' is not taken (" +
                                  (column == kTemperature     ? "°C"
                                   : column == kPath          ? "cm"
                                   : column == kConcentration ? "mol/L"
                                                              : "absorbance") +
                                  ")");
}

double Number(const std::string& text, const Reader& reader, size_t column, const char* what) {
    const std::optional<double> value = NumberText::Whole(text);
    // Tests whether a number was parsed, not its value, so 0 passes.
    if (!value) reader.Fail(column, std::string("the ") + what + " '" + text + "' is not a number");
    return *value;
}

}  // namespace

// Goes by the extension alone, in any case; the file is not opened.
bool IsMeltCsv(const std::string& path) {
    return EqualsNoCase(fs::path(path).extension().string(), ".csv");
}

ImportedMelts ReadMeltCsv(const std::string& path) {
    Reader reader{path};
    std::ifstream in(path, std::ios::binary);
    if (!in) Raise(ErrorNumbers::kFileNotFound, path + ": the file cannot be read");

    struct Reading {
        double celsius, absorbance;
    };
    // Sample names in order of first reading, since the map sorts them by name.
    std::vector<std::string> order;
    std::map<std::string, std::vector<Reading>> readings;
    // Where each sample's first reading stands, for errors found only after the whole file is
    // read.
    std::map<std::string, size_t> firstLine;
    ImportedMelts result;
    // -1 marks a column the header does not name. Every entry needs its own -1: one left out would
    // be 0 and point to the first column.
    int columnOf[kColumns] = {-1, -1, -1, -1, -1};
    char separator = ',';
    bool header = false;
    const auto position = [&](Column c) { return static_cast<size_t>(columnOf[c]) + 1; };
    std::string line;
    while (std::getline(in, line)) {
        ++reader.line;
        // The file is opened in binary, so the carriage return of a Windows line end may still be
        // there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark would otherwise become part of the first header name and keep it
        // from being recognised.
        if (reader.line == 1 && line.rfind("\xef\xbb\xbf", 0) == 0) line.erase(0, 3);
        const std::string_view trimmed = AsciiText::Trim(line);
        // Blank and comment lines are skipped before and after the header, but they still count in
        // the line numbers.
        if (trimmed.empty() || trimmed.front() == '#') continue;
        if (!header) {
            // A comma anywhere in the header wins, then a semicolon, then the tab. The choice
            // holds for all rows that follow.
            if (line.find(',') == std::string::npos)
                separator = line.find(';') != std::string::npos ? ';' : '\t';
            const std::vector<std::string> names = Split(line, separator, reader);
            for (size_t i = 0; i < names.size(); ++i) {
                std::string name, unit;
                NameAndUnit(names[i], name, unit);
                const std::optional<Column> c = Recognise(name);
                if (!c) continue;
                // Different spellings of one column clash as well, such as "Temp" and "T".
                if (columnOf[*c] >= 0)
                    reader.Fail(i + 1, std::string("a second ") + kColumnNames[*c] + " column");
                CheckUnit(*c, unit, reader, i + 1);
                columnOf[*c] = static_cast<int>(i);
            }
            for (Column c : {kSample, kTemperature, kAbsorbance})
                if (columnOf[c] < 0)
                    reader.Fail(0, std::string("no header naming the ") + kColumnNames[c] +
                                       " column (the first line must name the sample, "
                                       "temperature and absorbance columns)");
            header = true;
            continue;
        }
        const std::vector<std::string> fields = Split(line, separator, reader);
        // Null when the header lacks the column or the row is too short to reach it.
        const auto field = [&](Column c) -> const std::string* {
            const int i = columnOf[c];
            return i >= 0 && static_cast<size_t>(i) < fields.size()
                       ? &fields[static_cast<size_t>(i)]
                       : nullptr;
        };
        const std::string* sample = field(kSample);
        if (!sample || sample->empty()) reader.Fail(position(kSample), "no sample name");
        const std::string* absorbanceText = field(kAbsorbance);
        // The row is dropped before its temperature, path length or concentration is looked at, so
        // errors in those go unreported; a missing sample name has already failed.
        if (!absorbanceText || absorbanceText->empty()) continue;  // not measured
        const std::string* temperatureText = field(kTemperature);
        const double celsius = Number(temperatureText ? *temperatureText : "", reader,
                                      position(kTemperature), "temperature");
        // Both limits are allowed. Temperatures in kelvin are caught here: 298.15 is refused.
        if (celsius < -30 || celsius > 150)
            reader.Fail(position(kTemperature),
                        "the temperature " + *temperatureText +
                            " is not in the range of a melt in °C (-30 to 150)");
        const double absorbance =
            Number(*absorbanceText, reader, position(kAbsorbance), "absorbance");
        // Both are optional and may stand on just one measured row of a sample; where repeated
        // they must be equal.
        for (Column c : {kPath, kConcentration}) {
            const std::string* text = field(c);
            if (!text || text->empty()) continue;
            const double value = Number(*text, reader, position(c), kColumnNames[c]);
            if (!(value > 0))
                reader.Fail(position(c), std::string("the ") + kColumnNames[c] + " " + *text +
                                             " is not positive");
            auto& known = c == kPath ? result.pathLength : result.concentration;
            // emplace keeps the value already there, so a later row is compared with the first one
            // given.
            const auto [it, added] = known.emplace(*sample, value);
            if (!added && it->second != value)
                reader.Fail(position(c), std::string("sample '") + *sample + "' has a second " +
                                             kColumnNames[c] + " " + *text);
        }
        // Must come before the reading is added, because operator[] creates the entry that count
        // looks for.
        if (!readings.count(*sample)) {
            order.push_back(*sample);
            firstLine[*sample] = reader.line;
        }
        readings[*sample].push_back({celsius, absorbance});
    }
    if (!header) reader.Fail(0, "no header (the file holds no line but comments)");

    // The union of all samples' temperatures, sorted and without duplicates.
    std::set<double> grid;
    for (const std::string& name : order) {
        std::set<double> seen;
        for (const Reading& r : readings[name])
            if (!seen.insert(r.celsius).second) {
                // The reader still stands at the end of the file, so the error is pointed at the
                // sample's first reading, not at the repeated one.
                reader.line = firstLine[name];
                reader.Fail(position(kTemperature), "sample '" + name + "' is read twice at " +
                                                        NumberText::Shortest(r.celsius) + " °C");
            }
        if (readings[name].size() < kMinImportedPoints) {
            reader.line = firstLine[name];
            reader.Fail(0, "sample '" + name + "' has " + std::to_string(readings[name].size()) +
                               " readings, too few for a melting curve (at least " +
                               std::to_string(kMinImportedPoints) + ")");
        }
        grid.insert(seen.begin(), seen.end());
    }

    RunData& run = result.run;
    run.dataPath = path;
    run.folder = fs::path(path).parent_path().string();
    // A bare file name has no parent path; the current folder stands in for it.
    if (run.folder.empty()) run.folder = ".";
    run.module = fs::path(path).stem().string();
    run.moduleID = "imported";
    run.dataName = run.module;
    run.points = {"Temp", "temperature", "°C", std::vector<double>(grid.begin(), grid.end())};
    int32_t number = 0;
    for (const std::string& name : order) {
        SampleCurves curve;
        curve.type = 3;
        curve.sample = ++number;
        curve.name = name;
        // Points the sample was not read at stay NaN. With A read at 20 and 30 and B at 20 and 25,
        // the grid is 20, 25, 30 and A has NaN at 25.
        std::vector<double> values(run.points.values.size(), NAN);
        for (const Reading& r : readings[name]) {
            // Finds the exact entry: the grid is sorted and holds each reading's temperature
            // unchanged.
            const auto at =
                std::lower_bound(run.points.values.begin(), run.points.values.end(), r.celsius);
            values[static_cast<size_t>(at - run.points.values.begin())] = r.absorbance;
        }
        curve.values.push_back(std::move(values));
        run.results.push_back(std::move(curve));
    }
    return result;
}

}  // namespace zuno::workbench::analysis
