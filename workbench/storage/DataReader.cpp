/*
 * Loads a data file from its SQLite tables into an AcqDataImpl, checking types, ranges and
 * positions on the way and raising a bad file format error that names the file. Meta comes first:
 * it establishes that this is a data file of a version this program reads, and its map is then
 * passed to Data. Data builds the grid, then the results, then the points, because points are
 * checked against the grid's size and the list of results; corrections and instruments follow.
 * Rows that are numbered in sequence must count 1, 2, 3 without gaps, which lets the numbers serve
 * as positions in lists.
 */
#include "workbench/storage/DataReader.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/storage/DataFileFormat.h"

namespace zuno::workbench::DataReader {
namespace {

using Statement = SqliteDatabase::Statement;

// Reading checks every value it uses: a damaged or hand-edited file must give a clear error.
class Reader {
  public:
    explicit Reader(SqliteDatabase& db) : db_(db) {}

    // Does not return, so the checks below can go on using a value right after the test that would
    // have refused it.
    [[noreturn]] void Bad(const std::string& problem) const {
        Raise(ErrorNumbers::kBadFileFormat, db_.Path() + ": " + problem);
    }

    std::map<std::string, std::string> Meta() {
        // Asks the schema table first: selecting from a missing meta table would fail as an SQL
        // error instead of saying that this is not a data file.
        Statement has(db_,
                      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                      "name = 'meta'");
        if (!has.Step() || has.Integer(0) == 0) Bad("not a data file (no meta table)");
        std::map<std::string, std::string> meta;
        Statement s(db_, "SELECT name, value FROM meta");
        while (s.Step()) meta[Text(s, 0, "meta name")] = Text(s, 1, "meta value");
        // The format is checked before the version, since a version number means nothing in a file
        // of another format.
        auto format = meta.find("format");
        if (format == meta.end()) Bad("not a data file (no format in meta)");
        if (format->second != DataFileFormat::kFormat)
            Bad("not a data file (format \"" + format->second + "\")");
        // The index operator adds an empty text when the entry is missing, so a missing version
        // goes through the same number check as a garbled one.
        const std::string& v = meta["version"];
        const std::optional<int> read = NumberText::WholeInteger<int>(v);
        if (!read) Bad("the version \"" + v + "\" is not a number");
        const int version = *read;
        // With kVersion at 3, versions 1 to 3 pass, 4 is refused as newer and 0 or less as no
        // version at all.
        if (version > DataFileFormat::kVersion)
            Bad("version " + v + " is newer than this workbench (" +
                std::to_string(DataFileFormat::kVersion) + ")");
        if (version < 1) Bad("version " + v + " is not a version");
        return meta;
    }

    // Relies on the map from Meta and does not check format or version again. The order of the
    // calls matters: ReadPoints needs the grid's lengths in the data and the lists that
    // ReadResults fills.
    std::shared_ptr<AcqDataImpl> Data(const std::map<std::string, std::string>& meta) {
        auto data = std::make_shared<AcqDataImpl>();
        auto name = meta.find("dataName");
        if (name != meta.end()) data->SetDataName(name->second);
        ReadGrid(*data);
        ReadResults(*data);
        // The points table has no time column before version 3, and a query naming it would fail
        // there.
        ReadPoints(*data, VersionOf(meta) >= DataFileFormat::kFirstVersionWithTimes);
        ReadCorrections(*data);
        ReadInstruments(*data);
        return data;
    }

  private:
    // SQLite can store a value of another type in a column declared INTEGER, so the type is tested
    // for each value and not taken from the schema. The text in `what` names the value in the
    // error.
    int64_t Int(const Statement& s, int c, const std::string& what) const {
        if (!s.IsInteger(c)) Bad(what + " is not an integer");
        return s.Integer(c);
    }
    int32_t Int32(const Statement& s, int c, const std::string& what) const {
        int64_t v = Int(s, c, what);
        // Tested before the cast, which would otherwise wrap: 4294967297 would quietly become 1.
        if (v < INT32_MIN || v > INT32_MAX) Bad(what + " is out of range");
        return static_cast<int32_t>(v);
    }
    // A position that must follow the one before: 1, 2, 3, ...
    void Next(int64_t got, int64_t expected, const std::string& what) const {
        // Catches a gap, a repeat and a wrong start alike: results 1, 2, 4 give "result 4 where 3
        // was expected".
        if (got != expected)
            Bad(what + " " + std::to_string(got) + " where " + std::to_string(expected) +
                " was expected");
    }
    double Real(const Statement& s, int c, const std::string& what) const {
        // SQLite keeps NaN as NULL.
        if (s.IsNull(c)) return std::numeric_limits<double>::quiet_NaN();
        // Integers count as numbers too, since a whole number may be stored as one.
        if (!s.IsReal(c) && !s.IsInteger(c)) Bad(what + " is not a number");
        return s.Real(c);
    }
    // A day number within the calendar the dates keep (years 100 to 9999).
    Date DateValue(const Statement& s, int c, const std::string& what) const {
        const Date date{Real(s, c, what)};
        try {
            // Called only for its check of the range; the parts it returns are not used.
            DateTime::Split(date);
        } catch (const RuntimeError&) {
            // A NULL is reported as NaN because Real has already turned it into one.
            Bad(what + " " + (s.IsNull(c) ? std::string("NaN") : s.Text(c)) + " is not a date");
        }
        return date;
    }
    std::string Text(const Statement& s, int c, const std::string& what) const {
        if (!s.IsText(c)) Bad(what + " is not a text");
        return s.Text(c);
    }
    // Reads seven columns in a row, beginning at `first`: id, name, unit, format, range_text,
    // type, flag. Each query that uses it must select them in just this order; with first = 2 the
    // flag is column 8.
    FieldDescPtr Desc(const Statement& s, int first, const std::string& what) const {
        auto d = std::make_shared<FieldDescImpl>();
        d->SetID(Text(s, first, what + " ID"));
        d->SetName(Text(s, first + 1, what + " name"));
        d->SetUnit(Text(s, first + 2, what + " unit"));
        d->SetFormat(Text(s, first + 3, what + " format"));
        d->SetRangeText(Text(s, first + 4, what + " range"));
        d->SetType(Type(s, first + 5, what + " type"));
        d->SetFlag(Int32(s, first + 6, what + " flag"));
        return d;
    }
    ValueType Type(const Statement& s, int c, const std::string& what) const {
        int64_t t = Int(s, c, what);
        // The cast would accept a number that names no enumerator, so the range is tested before
        // it.
        if (t < 0 || t > 5) Bad(what + " " + std::to_string(t) + " is not a value type");
        return static_cast<ValueType>(t);
    }
    // The value must stand in the column right after its type. The type decides how the value is
    // read and checked; for Empty the value column is not looked at.
    Variant Value(const Statement& s, int typeColumn, const std::string& what) const {
        switch (Type(s, typeColumn, what + " value type")) {
            case ValueType::Empty:
                return Variant();
            case ValueType::Boolean:
                // Any integer other than 0 counts as true.
                return Int(s, typeColumn + 1, what) != 0;
            case ValueType::Number:
                // A NULL here is a stored NaN, not an empty value; emptiness is told by the type
                // alone.
                return Real(s, typeColumn + 1, what);
            case ValueType::Long:
                return Int32(s, typeColumn + 1, what);
            case ValueType::Text:
                return Text(s, typeColumn + 1, what);
            case ValueType::Date:
                return DateValue(s, typeColumn + 1, what);
        }
        return Variant();
    }

    // Collects the whole grid in a method object and checks it for completeness before the data
    // takes it over. Dimensions come first, then descriptors, then values, since each step is
    // checked against the one before.
    void ReadGrid(AcqDataImpl& data) {
        HostMethodImpl grid;  // the data takes its grid from a method
        std::vector<int32_t> lengths;
        Statement dims(db_, "SELECT dim, length FROM dimensions ORDER BY dim");
        while (dims.Step()) {
            // The expected number is the count read so far plus one, so lengths[d - 1] is the
            // length of dimension d.
            Next(Int(dims, 0, "dimension"), static_cast<int64_t>(lengths.size() + 1), "dimension");
            int32_t length = Int32(dims, 1, "dimension length");
            if (length < 0)
                Bad("dimension " + std::to_string(lengths.size() + 1) + " has a negative length");
            lengths.push_back(length);
        }
        // Results hold points x scans values each: a garbled length must not allocate
        // without bound.
        double cells = 1;
        // Only the first two dimensions count, as Points and Scans use no others. The product is
        // kept in a double because two large 32-bit lengths would overflow an integer of that
        // size.
        for (size_t d = 0; d < lengths.size() && d < 2; ++d) cells *= lengths[d];
        // The limit is 268435456 cells: 100000 points by 2000 scans pass, by 3000 they do not.
        if (cells > double{1 << 28}) Bad("the grid is implausibly large");
        grid.SetDimCount(static_cast<int32_t>(lengths.size()));
        for (size_t d = 0; d < lengths.size(); ++d)
            grid.SetDimLength(static_cast<int32_t>(d + 1), lengths[d]);

        Statement descs(db_,
                        "SELECT dim, descriptor, id, name, unit, format, range_text, type, "
                        "flag FROM grid_descriptors ORDER BY dim, descriptor");
        while (descs.Step()) {
            int64_t d = Int(descs, 0, "grid descriptor dimension");
            if (d < 1 || d > static_cast<int64_t>(lengths.size()))
                Bad("a grid descriptor of dimension " + std::to_string(d) + ", which is absent");
            int32_t dim = static_cast<int32_t>(d);
            // The rows come sorted by dimension and descriptor, so the next descriptor of a
            // dimension is the number it already has plus one. A gap or a repeat fails in Next.
            int32_t k = grid.DimDescCount(dim) + 1;
            Next(Int(descs, 1, "grid descriptor"), k, "grid descriptor");
            grid.SetDimDescCount(dim, k);
            grid.SetDimDesc(dim, k, Desc(descs, 2, "grid descriptor"));
        }
        // Needs no order: each row names its own place, and the counts below show whether values
        // are missing.
        Statement points(db_, "SELECT dim, descriptor, point, value FROM grid_points");
        std::vector<int64_t> counts(lengths.size(), 0);
        while (points.Step()) {
            int64_t d = Int(points, 0, "grid point dimension");
            int64_t k = Int(points, 1, "grid point descriptor");
            int64_t i = Int(points, 2, "grid point");
            // The dimension is tested first because the later tests use it to look up the
            // descriptor count and the length. All three numbers are still 64 bits wide here, so
            // the casts below lose nothing.
            if (d < 1 || d > static_cast<int64_t>(lengths.size()) || k < 1 ||
                k > grid.DimDescCount(static_cast<int32_t>(d)) || i < 1 ||
                i > lengths[static_cast<size_t>(d - 1)])
                Bad("grid point " + std::to_string(i) + " of descriptor " + std::to_string(k) +
                    " of dimension " + std::to_string(d) + " lies outside the grid");
            grid.SetDimValue(static_cast<int32_t>(d), static_cast<int32_t>(k),
                             static_cast<int32_t>(i), Real(points, 3, "grid point value"));
            ++counts[static_cast<size_t>(d - 1)];
        }
        for (size_t d = 0; d < lengths.size(); ++d) {
            // Each descriptor has a value at each point: a length of 101 with 2 descriptors needs
            // 202 rows. The product is taken in 64 bits so that it cannot overflow.
            int64_t expected = int64_t{lengths[d]} * grid.DimDescCount(static_cast<int32_t>(d + 1));
            if (counts[d] != expected)
                Bad("dimension " + std::to_string(d + 1) + " has " + std::to_string(counts[d]) +
                    " grid values where " + std::to_string(expected) + " were expected");
        }
        // From here on the lengths are asked of the data itself, as ReadPoints does through Points
        // and Scans.
        data.InitFromMethod(grid);
    }

    void ReadResults(AcqDataImpl& data) {
        Statement s(db_,
                    "SELECT result, type, sample, name, measured FROM results ORDER BY "
                    "result");
        while (s.Step()) {
            // Consecutive numbers make result r the entry r - 1 of types_ and samples_, which
            // ReadPoints relies on.
            Next(Int(s, 0, "result"), static_cast<int64_t>(types_.size() + 1), "result");
            ResType type = Int32(s, 1, "result type");
            int32_t sample = Int32(s, 2, "sample number");
            if (sample < 1) Bad("sample number " + std::to_string(sample) + " is not a sample");
            // The data addresses a result by its type and sample, not by its number, so two
            // results with the same pair could not be told apart when their points are stored.
            for (size_t i = 0; i < types_.size(); ++i)
                if (types_[i] == type && samples_[i] == sample)
                    Bad("two results of type " + std::to_string(type) + " for sample " +
                        std::to_string(sample));
            data.AddResult(type, sample, Text(s, 3, "result name"));
            data.SetMeasured(type, sample, Int(s, 4, "measured flag") != 0);
            types_.push_back(type);
            samples_.push_back(sample);
        }
    }

    static int VersionOf(const std::map<std::string, std::string>& meta) {
        auto v = meta.find("version");
        // A missing or unreadable version counts as 0, which is below the first version with
        // times, so no times are asked for.
        return v == meta.end() ? 0 : NumberText::WholeInteger<int>(v->second).value_or(0);
    }

    // Files before the time column read with every time unknown.
    void ReadPoints(AcqDataImpl& data, bool withTimes) {
        // Column 4 exists only in the first form, so it may be read only when withTimes is set. No
        // order is asked for, as each row carries its full position.
        Statement s(db_, withTimes ? "SELECT result, point, scan, value, time FROM points"
                                   : "SELECT result, point, scan, value FROM points");
        // StorePoint takes a vector, so one vector of a single item carries each row's value in
        // turn.
        DataVectorImpl value(std::vector<double>{0.0});
        // A grid of one dimension has 1 scan, and one without dimensions has 0 points, so that any
        // point row is then refused.
        int32_t points = DataFileFormat::Points(data);
        int32_t scans = DataFileFormat::Scans(data);
        while (s.Step()) {
            int64_t r = Int(s, 0, "point result");
            int64_t p = Int(s, 1, "point");
            int64_t sc = Int(s, 2, "scan");
            // Guards the index into types_ and samples_ and the narrowing casts below. Unlike the
            // grid, the rows are not counted: a result may have fewer points than the grid has
            // cells.
            if (r < 1 || r > static_cast<int64_t>(types_.size()) || p < 1 || p > points || sc < 1 ||
                sc > scans)
                Bad("point " + std::to_string(p) + " of scan " + std::to_string(sc) +
                    " of result " + std::to_string(r) + " lies outside the data");
            value.SetItem(1, Real(s, 3, "point value"));
            size_t i = static_cast<size_t>(r - 1);
            data.StorePoint(samples_[i], static_cast<int32_t>(p), static_cast<int32_t>(sc),
                            types_[i], value, 0);
            // A NULL time arrives as NaN, the same as for a time that is not known.
            if (withTimes)
                data.SetPointTime(types_[i], samples_[i], static_cast<int32_t>(p),
                                  static_cast<int32_t>(sc), Real(s, 4, "point time"));
        }
    }

    void ReadCorrections(AcqDataImpl& data) {
        // The number of records must be known before the data can make room for them, so names and
        // times wait here until all rows are read.
        std::vector<Date> times;
        std::vector<std::pair<std::string, std::string>> names;
        Statement s(db_, "SELECT correction, id, name, time FROM corrections ORDER BY correction");
        while (s.Step()) {
            Next(Int(s, 0, "correction record"), static_cast<int64_t>(times.size() + 1),
                 "correction record");
            names.emplace_back(Text(s, 1, "correction ID"), Text(s, 2, "correction name"));
            times.push_back(DateValue(s, 3, "correction time"));
        }
        int32_t n = static_cast<int32_t>(times.size());
        data.SetCorrectionCount(n);
        for (int32_t c = 1; c <= n; ++c) {
            // Records count from 1 and the lists from 0, hence c - 1 throughout.
            CorrectionDataPtr r = data.Correction(c);
            r->SetID(names[static_cast<size_t>(c - 1)].first);
            r->SetName(names[static_cast<size_t>(c - 1)].second);
            data.SetCorrectionTime(c, times[static_cast<size_t>(c - 1)]);
        }
        // Rows may come in any order, as each names its record and axis. A record without a row
        // for an axis keeps the descriptor it has.
        Statement descs(db_,
                        "SELECT correction, axis, id, name, unit, format, range_text, type, "
                        "flag FROM correction_descriptors");
        while (descs.Step()) {
            CorrectionDataPtr r = Record(data, Int(descs, 0, "correction descriptor record"));
            std::string axis = Text(descs, 1, "correction descriptor axis");
            FieldDescPtr d = Desc(descs, 2, "correction descriptor");
            if (axis == "x")
                r->SetXDesc(d);
            else if (axis == "y")
                r->SetYDesc(d);
            else
                Bad("correction descriptor axis \"" + axis + "\" is neither x nor y");
        }
        // One list for each record and axis, filled side by side and handed over at the end.
        std::vector<std::vector<double>> xs(times.size()), ys(times.size());
        Statement values(db_,
                         "SELECT correction, axis, i, value FROM correction_values ORDER BY "
                         "correction, axis, i");
        while (values.Step()) {
            int64_t c = Int(values, 0, "correction value record");
            // Called only for its check that the record exists; without it c - 1 could index
            // outside xs and ys.
            Record(data, c);
            std::string axis = Text(values, 1, "correction value axis");
            if (axis != "x" && axis != "y")
                Bad("correction value axis \"" + axis + "\" is neither x nor y");
            std::vector<double>& v = (axis == "x" ? xs : ys)[static_cast<size_t>(c - 1)];
            // The sorting by record, axis and i brings each list's values in sequence, so a
            // value's number must be the list's size plus one.
            Next(Int(values, 2, "correction value"), static_cast<int64_t>(v.size() + 1),
                 "correction value");
            v.push_back(Real(values, 3, "correction value"));
        }
        for (int32_t c = 1; c <= n; ++c) {
            CorrectionDataPtr r = data.Correction(c);
            // Records without value rows get empty lists. The lists are moved, so xs and ys must
            // not be used after this loop.
            r->XValues()->Assign(std::move(xs[static_cast<size_t>(c - 1)]));
            r->YValues()->Assign(std::move(ys[static_cast<size_t>(c - 1)]));
        }
    }

    CorrectionDataPtr Record(const AcqDataImpl& data, int64_t c) const {
        // Compared in 64 bits, before the cast, so that a huge number cannot wrap into a valid
        // record.
        if (c < 1 || c > data.CorrectionCount())
            Bad("correction record " + std::to_string(c) + " is absent");
        return data.Correction(static_cast<int32_t>(c));
    }

    // Gathers the fields of one instrument into a list and hands the list over when the instrument
    // number changes. This needs the rows sorted by instrument, then field.
    void ReadInstruments(AcqDataImpl& data) {
        Statement s(db_,
                    "SELECT instrument, field, id, name, unit, format, range_text, type, "
                    "flag, value_type, value FROM instruments ORDER BY instrument, field");
        std::shared_ptr<PropertyListImpl> list;
        int64_t current = 0;
        // Does nothing until a first list exists, so it can be called before the first instrument
        // and for an empty table.
        auto flush = [&] {
            if (list) data.SetInstrumentInfo(static_cast<int32_t>(current), list);
        };
        while (s.Step()) {
            int64_t i = Int(s, 0, "instrument");
            if (i != current) {
                // Must run before current changes, since the finished list is stored under the old
                // number.
                flush();
                // A jump in the numbers, such as from 1 to 3, is refused.
                Next(i, current + 1, "instrument");
                current = i;
                list = std::make_shared<PropertyListImpl>();
            }
            Next(Int(s, 1, "instrument field"), list->Count() + 1, "instrument field");
            // The descriptor takes columns 2 to 8, the value's type is column 9 and the value
            // itself column 10.
            list->AddField(Desc(s, 2, "instrument field"), Value(s, 9, "instrument value"));
        }
        // The last instrument has no following row to trigger its hand-over.
        flush();
    }

    // Only referred to, so the database must outlive the Reader.
    SqliteDatabase& db_;
    // Runs parallel to samples_: entry r - 1 of both describes result r. ReadResults fills them
    // and ReadPoints uses them to turn a result number into type and sample.
    std::vector<ResType> types_;
    std::vector<int32_t> samples_;
};

}  // namespace

std::map<std::string, std::string> Meta(SqliteDatabase& db) { return Reader(db).Meta(); }

// Works with a fresh Reader, so the lists of results start empty; nothing but the map carries over
// from the Meta call.
std::shared_ptr<AcqDataImpl> Data(SqliteDatabase& db,
                                  const std::map<std::string, std::string>& meta) {
    return Reader(db).Data(meta);
}

}  // namespace zuno::workbench::DataReader
