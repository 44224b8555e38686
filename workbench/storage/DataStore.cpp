#include "workbench/storage/DataStore.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "host/MissingValues.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/storage/SqliteDatabase.h"

namespace zuno::workbench {
namespace {

using Statement = SqliteDatabase::Statement;

// Value columns carry no declared type: a column of type REAL keeps whole numbers as integers
// and so turns -0 into 0, and stored values must come back bit for bit.
// Descriptor columns, the same in every table that keeps descriptors.
constexpr const char* kDescColumns =
    "id TEXT NOT NULL, name TEXT NOT NULL, unit TEXT NOT NULL, format TEXT NOT NULL, "
    "range_text TEXT NOT NULL, type INTEGER NOT NULL, flag INTEGER NOT NULL";

std::string Schema() {
    std::string d = kDescColumns;
    return "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
           "CREATE TABLE dimensions(dim INTEGER PRIMARY KEY, length INTEGER NOT NULL);"
           "CREATE TABLE grid_descriptors(dim INTEGER NOT NULL, descriptor INTEGER NOT NULL, " +
           d +
           ", PRIMARY KEY(dim, descriptor));"
           "CREATE TABLE grid_points(dim INTEGER NOT NULL, descriptor INTEGER NOT NULL, "
           "point INTEGER NOT NULL, value, PRIMARY KEY(dim, descriptor, point)) "
           "WITHOUT ROWID;"
           "CREATE TABLE results(result INTEGER PRIMARY KEY, type INTEGER NOT NULL, "
           "sample INTEGER NOT NULL, name TEXT NOT NULL, measured INTEGER NOT NULL);"
           "CREATE TABLE points(result INTEGER NOT NULL, point INTEGER NOT NULL, "
           "scan INTEGER NOT NULL, value, PRIMARY KEY(result, scan, point)) WITHOUT ROWID;"
           "CREATE TABLE corrections(correction INTEGER PRIMARY KEY, id TEXT NOT NULL, "
           "name TEXT NOT NULL, time);"
           "CREATE TABLE correction_descriptors(correction INTEGER NOT NULL, axis TEXT NOT NULL, " +
           d +
           ", PRIMARY KEY(correction, axis));"
           "CREATE TABLE correction_values(correction INTEGER NOT NULL, axis TEXT NOT NULL, "
           "i INTEGER NOT NULL, value, PRIMARY KEY(correction, axis, i)) WITHOUT ROWID;"
           "CREATE TABLE instruments(instrument INTEGER NOT NULL, field INTEGER NOT NULL, " +
           d + ", value_type INTEGER NOT NULL, value, PRIMARY KEY(instrument, field));";
}

// Rolls back unless committed, so a failed write leaves the file as it was before.
class Transaction {
  public:
    explicit Transaction(SqliteDatabase& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) db_.TryExec("ROLLBACK");
    }
    void Commit() {
        db_.Exec("COMMIT");
        done_ = true;
    }

  private:
    SqliteDatabase& db_;
    bool done_ = false;
};

int32_t Points(const AcqDataImpl& data) { return data.DimCount() >= 1 ? data.DimLength(1) : 0; }
int32_t Scans(const AcqDataImpl& data) { return data.DimCount() >= 2 ? data.DimLength(2) : 1; }

void BindDesc(Statement& s, int first, const FieldDesc& d) {
    s.Bind(first, d.ID())
        .Bind(first + 1, d.Name())
        .Bind(first + 2, d.Unit())
        .Bind(first + 3, d.Format())
        .Bind(first + 4, d.RangeText())
        .Bind(first + 5, static_cast<int32_t>(d.Type()))
        .Bind(first + 6, d.Flag());
}

void BindValue(Statement& s, int typeColumn, const Variant& v) {
    s.Bind(typeColumn, static_cast<int32_t>(v.Type()));
    switch (v.Type()) {
        case ValueType::Empty:
            s.BindNull(typeColumn + 1);
            break;
        case ValueType::Boolean:
            s.Bind(typeColumn + 1, int32_t{v.AsBool() ? 1 : 0});
            break;
        case ValueType::Number:
            s.Bind(typeColumn + 1, v.AsDouble());
            break;
        case ValueType::Long:
            s.Bind(typeColumn + 1, v.AsLong());
            break;
        case ValueType::Text:
            s.Bind(typeColumn + 1, v.AsText());
            break;
        case ValueType::Date:
            s.Bind(typeColumn + 1, v.AsDate().serial);
            break;
    }
}

void WriteMeta(SqliteDatabase& db, const AcqDataImpl& data, const std::string& moduleID) {
    db.Exec("DELETE FROM meta");
    Statement s(db, "INSERT INTO meta(name, value) VALUES(?, ?)");
    s.Bind(1, std::string("format")).Bind(2, std::string(DataStore::kFormat)).Run();
    s.Bind(1, std::string("version")).Bind(2, std::to_string(DataStore::kVersion)).Run();
    s.Bind(1, std::string("dataName")).Bind(2, data.DataName()).Run();
    s.Bind(1, std::string("moduleID")).Bind(2, moduleID).Run();
}

void WriteGrid(SqliteDatabase& db, const AcqDataImpl& data) {
    db.Exec("DELETE FROM dimensions; DELETE FROM grid_descriptors; DELETE FROM grid_points");
    Statement dim(db, "INSERT INTO dimensions(dim, length) VALUES(?, ?)");
    Statement desc(db, "INSERT INTO grid_descriptors VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement point(db, "INSERT INTO grid_points VALUES(?, ?, ?, ?)");
    const auto& dims = data.Grid().Dimensions();
    for (size_t d = 0; d < dims.size(); ++d) {
        int64_t dn = static_cast<int64_t>(d + 1);
        dim.Bind(1, dn).Bind(2, dims[d].length).Run();
        for (size_t k = 0; k < dims[d].descs.size(); ++k) {
            int64_t kn = static_cast<int64_t>(k + 1);
            desc.Bind(1, dn).Bind(2, kn);
            BindDesc(desc, 3, *dims[d].descs[k]);
            desc.Run();
            const std::vector<double>& values = dims[d].values[k];
            for (size_t i = 0; i < values.size(); ++i)
                point.Bind(1, dn)
                    .Bind(2, kn)
                    .Bind(3, static_cast<int64_t>(i + 1))
                    .Bind(4, values[i])
                    .Run();
        }
    }
    // Points outside a smaller grid are gone from the data too.
    Statement trim(db, "DELETE FROM points WHERE point > ? OR scan > ?");
    trim.Bind(1, Points(data)).Bind(2, Scans(data)).Run();
}

std::map<std::pair<ResType, int32_t>, int64_t> WriteResults(SqliteDatabase& db,
                                                            const AcqDataImpl& data) {
    db.Exec("DELETE FROM results");
    Statement s(db, "INSERT INTO results VALUES(?, ?, ?, ?, ?)");
    std::map<std::pair<ResType, int32_t>, int64_t> rows;
    const auto& results = data.Results();
    for (size_t i = 0; i < results.size(); ++i) {
        const AcqDataImpl::Result& r = results[i];
        int64_t row = static_cast<int64_t>(i + 1);
        s.Bind(1, row)
            .Bind(2, r.type)
            .Bind(3, r.sampleNo)
            .Bind(4, r.name)
            .Bind(5, int32_t{r.measured ? 1 : 0})
            .Run();
        rows[{r.type, r.sampleNo}] = row;
    }
    return rows;
}

void WritePoints(SqliteDatabase& db, const AcqDataImpl& data) {
    Statement s(db, "INSERT OR REPLACE INTO points VALUES(?, ?, ?, ?)");
    const auto& results = data.Results();
    for (size_t i = 0; i < results.size(); ++i) {
        const AcqDataImpl::Result& r = results[i];
        for (int32_t scan = 1; scan <= r.scans; ++scan)
            for (int32_t point = 1; point <= r.points; ++point) {
                double v = r.At(point, scan);
                // Unmeasured points are simply absent; reading fills them with the marker.
                if (v == Missing::kNumber) continue;
                s.Bind(1, static_cast<int64_t>(i + 1))
                    .Bind(2, point)
                    .Bind(3, scan)
                    .Bind(4, v)
                    .Run();
            }
    }
}

void WriteCorrections(SqliteDatabase& db, const AcqDataImpl& data) {
    db.Exec(
        "DELETE FROM corrections; DELETE FROM correction_descriptors; "
        "DELETE FROM correction_values");
    Statement rec(db, "INSERT INTO corrections VALUES(?, ?, ?, ?)");
    Statement desc(db, "INSERT INTO correction_descriptors VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement value(db, "INSERT INTO correction_values VALUES(?, ?, ?, ?)");
    const auto& corrections = data.Corrections();
    for (size_t c = 0; c < corrections.size(); ++c) {
        const CorrectionDataImpl& r = *corrections[c].record;
        int64_t cn = static_cast<int64_t>(c + 1);
        // Name() falls back to the ID; only a name of its own is kept.
        std::string name = r.Name() == r.ID() ? std::string() : r.Name();
        rec.Bind(1, cn).Bind(2, r.ID()).Bind(3, name).Bind(4, corrections[c].time.serial).Run();
        const std::pair<std::string, FieldDescPtr> descs[] = {{"x", r.XDesc()}, {"y", r.YDesc()}};
        for (const auto& [axis, d] : descs) {
            if (!d) continue;
            desc.Bind(1, cn).Bind(2, axis);
            BindDesc(desc, 3, *d);
            desc.Run();
        }
        const std::pair<std::string, DataVectorPtr> vectors[] = {{"x", r.XValues()},
                                                                 {"y", r.YValues()}};
        for (const auto& [axis, v] : vectors) {
            const std::vector<double>& values = v->Values();
            for (size_t i = 0; i < values.size(); ++i)
                value.Bind(1, cn)
                    .Bind(2, axis)
                    .Bind(3, static_cast<int64_t>(i + 1))
                    .Bind(4, values[i])
                    .Run();
        }
    }
}

void WriteInstruments(SqliteDatabase& db, const AcqDataImpl& data) {
    db.Exec("DELETE FROM instruments");
    Statement s(db, "INSERT INTO instruments VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int32_t i = 1; i <= data.InstrumentInfoCount(); ++i) {
        PropertyListPtr info = data.InstrumentInfo(i);
        for (int32_t k = 1; k <= info->Count(); ++k) {
            FieldDescPtr d = info->Desc(k);
            FieldDescImpl empty;
            s.Bind(1, i).Bind(2, k);
            BindDesc(s, 3, d ? *d : empty);
            BindValue(s, 10, info->ItemValue(k));
            s.Run();
        }
    }
}

// Reading checks every value it uses: a damaged or hand-edited file must give a clear error.
class Reader {
  public:
    Reader(SqliteDatabase& db) : db_(db) {}

    [[noreturn]] void Bad(const std::string& problem) const {
        Raise(ErrorNumbers::kBadFileFormat, db_.Path() + ": " + problem);
    }

    std::map<std::string, std::string> Meta() {
        Statement has(db_,
                      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                      "name = 'meta'");
        if (!has.Step() || has.Integer(0) == 0) Bad("not a data file (no meta table)");
        std::map<std::string, std::string> meta;
        Statement s(db_, "SELECT name, value FROM meta");
        while (s.Step()) meta[Text(s, 0, "meta name")] = Text(s, 1, "meta value");
        auto format = meta.find("format");
        if (format == meta.end()) Bad("not a data file (no format in meta)");
        if (format->second != DataStore::kFormat)
            Bad("not a data file (format \"" + format->second + "\")");
        const std::string& v = meta["version"];
        int version = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), version);
        if (ec != std::errc() || end != v.data() + v.size())
            Bad("the version \"" + v + "\" is not a number");
        if (version > DataStore::kVersion)
            Bad("version " + v + " is newer than this workbench (" +
                std::to_string(DataStore::kVersion) + ")");
        if (version < 1) Bad("version " + v + " is not a version");
        return meta;
    }

    std::shared_ptr<AcqDataImpl> Data(const std::map<std::string, std::string>& meta) {
        auto data = std::make_shared<AcqDataImpl>();
        auto name = meta.find("dataName");
        if (name != meta.end()) data->SetDataName(name->second);
        ReadGrid(*data);
        ReadResults(*data);
        ReadPoints(*data);
        ReadCorrections(*data);
        ReadInstruments(*data);
        return data;
    }

  private:
    int64_t Int(const Statement& s, int c, const std::string& what) const {
        if (!s.IsInteger(c)) Bad(what + " is not an integer");
        return s.Integer(c);
    }
    int32_t Int32(const Statement& s, int c, const std::string& what) const {
        int64_t v = Int(s, c, what);
        if (v < INT32_MIN || v > INT32_MAX) Bad(what + " is out of range");
        return static_cast<int32_t>(v);
    }
    // A position that must follow the one before: 1, 2, 3, ...
    void Next(int64_t got, int64_t expected, const std::string& what) const {
        if (got != expected)
            Bad(what + " " + std::to_string(got) + " where " + std::to_string(expected) +
                " was expected");
    }
    double Real(const Statement& s, int c, const std::string& what) const {
        // SQLite keeps NaN as NULL.
        if (s.IsNull(c)) return std::numeric_limits<double>::quiet_NaN();
        if (!s.IsReal(c) && !s.IsInteger(c)) Bad(what + " is not a number");
        return s.Real(c);
    }
    std::string Text(const Statement& s, int c, const std::string& what) const {
        if (!s.IsText(c)) Bad(what + " is not a text");
        return s.Text(c);
    }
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
        if (t < 0 || t > 5) Bad(what + " " + std::to_string(t) + " is not a value type");
        return static_cast<ValueType>(t);
    }
    Variant Value(const Statement& s, int typeColumn, const std::string& what) const {
        switch (Type(s, typeColumn, what + " value type")) {
            case ValueType::Empty:
                return Variant();
            case ValueType::Boolean:
                return Int(s, typeColumn + 1, what) != 0;
            case ValueType::Number:
                return Real(s, typeColumn + 1, what);
            case ValueType::Long:
                return Int32(s, typeColumn + 1, what);
            case ValueType::Text:
                return Text(s, typeColumn + 1, what);
            case ValueType::Date:
                return Date{Real(s, typeColumn + 1, what)};
        }
        return Variant();
    }

    void ReadGrid(AcqDataImpl& data) {
        HostMethodImpl grid;  // the data takes its grid from a method
        std::vector<int32_t> lengths;
        Statement dims(db_, "SELECT dim, length FROM dimensions ORDER BY dim");
        while (dims.Step()) {
            Next(Int(dims, 0, "dimension"), static_cast<int64_t>(lengths.size() + 1), "dimension");
            int32_t length = Int32(dims, 1, "dimension length");
            if (length < 0)
                Bad("dimension " + std::to_string(lengths.size() + 1) + " has a negative length");
            lengths.push_back(length);
        }
        // Results hold points x scans values each: a garbled length must not allocate
        // without bound.
        double cells = 1;
        for (size_t d = 0; d < lengths.size() && d < 2; ++d) cells *= lengths[d];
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
            int32_t k = grid.DimDescCount(dim) + 1;
            Next(Int(descs, 1, "grid descriptor"), k, "grid descriptor");
            grid.SetDimDescCount(dim, k);
            grid.SetDimDesc(dim, k, Desc(descs, 2, "grid descriptor"));
        }
        Statement points(db_, "SELECT dim, descriptor, point, value FROM grid_points");
        std::vector<int64_t> counts(lengths.size(), 0);
        while (points.Step()) {
            int64_t d = Int(points, 0, "grid point dimension");
            int64_t k = Int(points, 1, "grid point descriptor");
            int64_t i = Int(points, 2, "grid point");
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
            int64_t expected = int64_t{lengths[d]} * grid.DimDescCount(static_cast<int32_t>(d + 1));
            if (counts[d] != expected)
                Bad("dimension " + std::to_string(d + 1) + " has " + std::to_string(counts[d]) +
                    " grid values where " + std::to_string(expected) + " were expected");
        }
        data.InitFromMethod(grid);
    }

    void ReadResults(AcqDataImpl& data) {
        Statement s(db_,
                    "SELECT result, type, sample, name, measured FROM results ORDER BY "
                    "result");
        while (s.Step()) {
            Next(Int(s, 0, "result"), static_cast<int64_t>(types_.size() + 1), "result");
            ResType type = Int32(s, 1, "result type");
            int32_t sample = Int32(s, 2, "sample number");
            if (sample < 1) Bad("sample number " + std::to_string(sample) + " is not a sample");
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

    void ReadPoints(AcqDataImpl& data) {
        Statement s(db_, "SELECT result, point, scan, value FROM points");
        DataVectorImpl value(std::vector<double>{0.0});
        int32_t points = Points(data);
        int32_t scans = Scans(data);
        while (s.Step()) {
            int64_t r = Int(s, 0, "point result");
            int64_t p = Int(s, 1, "point");
            int64_t sc = Int(s, 2, "scan");
            if (r < 1 || r > static_cast<int64_t>(types_.size()) || p < 1 || p > points || sc < 1 ||
                sc > scans)
                Bad("point " + std::to_string(p) + " of scan " + std::to_string(sc) +
                    " of result " + std::to_string(r) + " lies outside the data");
            value.SetItem(1, Real(s, 3, "point value"));
            size_t i = static_cast<size_t>(r - 1);
            data.StorePoint(samples_[i], static_cast<int32_t>(p), static_cast<int32_t>(sc),
                            types_[i], value, 0);
        }
    }

    void ReadCorrections(AcqDataImpl& data) {
        std::vector<Date> times;
        std::vector<std::pair<std::string, std::string>> names;
        Statement s(db_, "SELECT correction, id, name, time FROM corrections ORDER BY correction");
        while (s.Step()) {
            Next(Int(s, 0, "correction record"), static_cast<int64_t>(times.size() + 1),
                 "correction record");
            names.emplace_back(Text(s, 1, "correction ID"), Text(s, 2, "correction name"));
            times.push_back(Date{Real(s, 3, "correction time")});
        }
        int32_t n = static_cast<int32_t>(times.size());
        data.SetCorrectionCount(n);
        for (int32_t c = 1; c <= n; ++c) {
            CorrectionDataPtr r = data.Correction(c);
            r->SetID(names[static_cast<size_t>(c - 1)].first);
            r->SetName(names[static_cast<size_t>(c - 1)].second);
            data.SetCorrectionTime(c, times[static_cast<size_t>(c - 1)]);
        }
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
        std::vector<std::vector<double>> xs(times.size()), ys(times.size());
        Statement values(db_,
                         "SELECT correction, axis, i, value FROM correction_values ORDER BY "
                         "correction, axis, i");
        while (values.Step()) {
            int64_t c = Int(values, 0, "correction value record");
            Record(data, c);
            std::string axis = Text(values, 1, "correction value axis");
            if (axis != "x" && axis != "y")
                Bad("correction value axis \"" + axis + "\" is neither x nor y");
            std::vector<double>& v = (axis == "x" ? xs : ys)[static_cast<size_t>(c - 1)];
            Next(Int(values, 2, "correction value"), static_cast<int64_t>(v.size() + 1),
                 "correction value");
            v.push_back(Real(values, 3, "correction value"));
        }
        for (int32_t c = 1; c <= n; ++c) {
            CorrectionDataPtr r = data.Correction(c);
            r->XValues()->Assign(std::move(xs[static_cast<size_t>(c - 1)]));
            r->YValues()->Assign(std::move(ys[static_cast<size_t>(c - 1)]));
        }
    }

    CorrectionDataPtr Record(const AcqDataImpl& data, int64_t c) const {
        if (c < 1 || c > data.CorrectionCount())
            Bad("correction record " + std::to_string(c) + " is absent");
        return data.Correction(static_cast<int32_t>(c));
    }

    void ReadInstruments(AcqDataImpl& data) {
        Statement s(db_,
                    "SELECT instrument, field, id, name, unit, format, range_text, type, "
                    "flag, value_type, value FROM instruments ORDER BY instrument, field");
        std::shared_ptr<PropertyListImpl> list;
        int64_t current = 0;
        auto flush = [&] {
            if (list) data.SetInstrumentInfo(static_cast<int32_t>(current), list);
        };
        while (s.Step()) {
            int64_t i = Int(s, 0, "instrument");
            if (i != current) {
                flush();
                Next(i, current + 1, "instrument");
                current = i;
                list = std::make_shared<PropertyListImpl>();
            }
            Next(Int(s, 1, "instrument field"), list->Count() + 1, "instrument field");
            list->AddField(Desc(s, 2, "instrument field"), Value(s, 9, "instrument value"));
        }
        flush();
    }

    SqliteDatabase& db_;
    std::vector<ResType> types_;
    std::vector<int32_t> samples_;
};

void RemoveWithJournal(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((path + suffix).c_str());
}

// Removes a half-written new file unless it became the data file.
class NewFile {
  public:
    explicit NewFile(std::string path) : path_(std::move(path)) { RemoveWithJournal(path_); }
    ~NewFile() {
        if (!kept_) RemoveWithJournal(path_);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    const std::string& Path() const { return path_; }
    void Keep() { kept_ = true; }

  private:
    std::string path_;
    bool kept_ = false;
};

std::unique_ptr<SqliteDatabase> OpenExisting(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        Raise(ErrorNumbers::kFileNotFound, path + ": file not found");
    if (std::filesystem::is_directory(path, ec))
        Raise(ErrorNumbers::kBadFileFormat, path + ": is a folder, not a data file");
    return std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadWrite);
}

}  // namespace

DataStore::DataStore(std::string path, std::shared_ptr<AcqDataImpl> data, std::string moduleID)
    : path_(std::move(path)), data_(std::move(data)), moduleID_(std::move(moduleID)) {}

DataStore::~DataStore() {
    data_->SetStoreObserver(previousStore_);
    data_->SetChangeObserver(previousChange_);
}

std::unique_ptr<DataStore> DataStore::Create(const std::string& path,
                                             const std::shared_ptr<AcqDataImpl>& data,
                                             const std::string& moduleID) {
    if (!data) Raise(ErrorNumbers::kObjectNotSet, path + ": no acquisition data to store");
    // Written complete under another name first, so an old file at path survives a failure.
    NewFile fresh(path + ".new-" + std::to_string(::getpid()));
    {
        SqliteDatabase db(fresh.Path(), SqliteDatabase::Mode::Create);
        db.Exec("PRAGMA journal_mode=WAL");
        Transaction t(db);
        db.Exec(Schema());
        WriteMeta(db, *data, moduleID);
        WriteGrid(db, *data);
        WriteResults(db, *data);
        WritePoints(db, *data);
        WriteCorrections(db, *data);
        WriteInstruments(db, *data);
        t.Commit();
    }  // closing folds the journal into the file
    // A journal left by an old file of this name would be applied to the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
    if (std::rename(fresh.Path().c_str(), path.c_str()) != 0)
        Raise(ErrorNumbers::kPathFileAccessError, path + ": cannot be written (rename failed)");
    fresh.Keep();

    std::unique_ptr<DataStore> store(new DataStore(path, data, moduleID));
    store->db_ = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadWrite);
    // With the write-ahead log each commit is one append, and NORMAL leaves the flushing to
    // the system: a killed process loses nothing committed (a power cut may lose the last
    // commits, never the file). Folding the log into the file less often saves most of the
    // flushes of a long run (182,200 points: 13 s at the default interval, 8 s at this one).
    store->db_->Exec(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=8192");
    for (size_t i = 0; i < data->Results().size(); ++i)
        store->resultRows_[{data->Results()[i].type, data->Results()[i].sampleNo}] =
            static_cast<int64_t>(i + 1);
    store->Attach();
    return store;
}

void DataStore::Attach() {
    previousStore_ = data_->GetStoreObserver();
    previousChange_ = data_->GetChangeObserver();
    data_->SetStoreObserver(
        [this](ResType type, int32_t sample, int32_t point, int32_t scan, double value) {
            OnStore(type, sample, point, scan, value);
            if (previousStore_) previousStore_(type, sample, point, scan, value);
        });
    data_->SetChangeObserver([this](AcqDataImpl::Change what) {
        OnChange(what);
        if (previousChange_) previousChange_(what);
    });
}

int64_t DataStore::ResultRow(ResType type, int32_t sample) {
    auto it = resultRows_.find({type, sample});
    if (it != resultRows_.end()) return it->second;
    // A result created by its first stored point: its row goes in before the point.
    const auto& results = data_->Results();
    for (size_t i = 0; i < results.size(); ++i) {
        const AcqDataImpl::Result& r = results[i];
        if (r.type != type || r.sampleNo != sample) continue;
        int64_t row = static_cast<int64_t>(i + 1);
        db_->Cached("INSERT OR REPLACE INTO results VALUES(?, ?, ?, ?, ?)")
            .Bind(1, row)
            .Bind(2, r.type)
            .Bind(3, r.sampleNo)
            .Bind(4, r.name)
            .Bind(5, int32_t{r.measured ? 1 : 0})
            .Run();
        resultRows_[{type, sample}] = row;
        return row;
    }
    Raise(ErrorNumbers::kSubscriptOutOfRange, path_ + ": no result of type " +
                                                  std::to_string(type) + " for sample " +
                                                  std::to_string(sample));
}

void DataStore::OnStore(ResType type, int32_t sample, int32_t point, int32_t scan, double value) {
    int64_t row = ResultRow(type, sample);
    // Outside a transaction: the statement is its own, committed before the module goes on.
    db_->Cached("INSERT OR REPLACE INTO points VALUES(?, ?, ?, ?)")
        .Bind(1, row)
        .Bind(2, point)
        .Bind(3, scan)
        .Bind(4, value)
        .Run();
}

void DataStore::OnChange(AcqDataImpl::Change what) {
    Transaction t(*db_);
    switch (what) {
        case AcqDataImpl::Change::Name:
            WriteMeta(*db_, *data_, moduleID_);
            break;
        case AcqDataImpl::Change::Grid:
            WriteGrid(*db_, *data_);
            break;
        case AcqDataImpl::Change::Results:
            resultRows_ = WriteResults(*db_, *data_);
            break;
        case AcqDataImpl::Change::Corrections:
            WriteCorrections(*db_, *data_);
            break;
        case AcqDataImpl::Change::Instruments:
            WriteInstruments(*db_, *data_);
            break;
    }
    t.Commit();
}

void DataStore::Sync() {
    Transaction t(*db_);
    WriteMeta(*db_, *data_, moduleID_);
    WriteGrid(*db_, *data_);
    resultRows_ = WriteResults(*db_, *data_);
    WriteCorrections(*db_, *data_);
    WriteInstruments(*db_, *data_);
    t.Commit();
}

std::shared_ptr<AcqDataImpl> DataStore::Open(const std::string& path) {
    auto db = OpenExisting(path);
    Reader reader(*db);
    try {
        return reader.Data(reader.Meta());
    } catch (const RuntimeError& e) {
        // In a file that says it is a data file, a query that fails means missing tables or
        // damaged content.
        if (e.Number() == ErrorNumbers::kPathFileAccessError)
            Raise(ErrorNumbers::kBadFileFormat, e.Text());
        throw;
    }
}

std::shared_ptr<AcqDataImpl> DataStore::Open(const std::string& path,
                                             const std::string& expectedModuleID) {
    std::string moduleID = ModuleIDOf(path);
    if (moduleID != expectedModuleID)
        Raise(ErrorNumbers::kBadFileFormat,
              path + ": data of module \"" + moduleID + "\", not of \"" + expectedModuleID + "\"");
    return Open(path);
}

std::string DataStore::ModuleIDOf(const std::string& path) {
    auto db = OpenExisting(path);
    auto meta = Reader(*db).Meta();
    return meta["moduleID"];
}

}  // namespace zuno::workbench
