/*
 * Turns acquisition data held in memory into rows of a data file's SQLite tables. Dimensions,
 * results, corrections and instruments are numbered from 1 by their position in memory, and those
 * numbers tie the tables together: Points computes the same result number that Results stored. The
 * part writers other than Points clear their tables before inserting, so a raise halfway leaves
 * them part-filled unless the caller's transaction rolls back. Statements are prepared once per
 * call and run again for each row; Run drops the bindings, so a row has to bind its full set of
 * parameters anew.
 */
#include "workbench/storage/DataWriter.h"

#include "host/MissingValues.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/storage/DataFileFormat.h"

namespace zuno::workbench::DataWriter {
namespace {

using Statement = SqliteDatabase::Statement;

// Fills seven parameters in a row, first to first + 6, so a caller starting at 3 uses 3 to 9 and
// has 10 as its next free one. The order must match the descriptor columns of the three tables
// that share it, since their INSERT statements name no columns.
void BindDesc(Statement& s, int first, const FieldDesc& d) {
    s.Bind(first, d.ID())
        .Bind(first + 1, d.Name())
        .Bind(first + 2, d.Unit())
        .Bind(first + 3, d.Format())
        .Bind(first + 4, d.RangeText())
        .Bind(first + 5, static_cast<int32_t>(d.Type()))
        .Bind(first + 6, d.Flag());
}

// Takes two parameters, the type code and then the value. The code is needed to tell stored values
// apart: Boolean true and Long 1 both go in as the integer 1, and a Date goes in as its bare
// serial.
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

}  // namespace

void Meta(SqliteDatabase& db, const AcqDataImpl& data, const DataFileFormat::Description& about) {
    db.Exec("DELETE FROM meta");
    Statement s(db, "INSERT INTO meta(name, value) VALUES(?, ?)");
    s.Bind(1, std::string("format")).Bind(2, std::string(DataFileFormat::kFormat)).Run();
    // The number is bound as text, like the other values of this table.
    s.Bind(1, std::string("version")).Bind(2, std::to_string(DataFileFormat::kVersion)).Run();
    s.Bind(1, std::string("dataName")).Bind(2, data.DataName()).Run();
    s.Bind(1, std::string("moduleID")).Bind(2, about.moduleID).Run();
    s.Bind(1, std::string("versionText")).Bind(2, about.versionText).Run();
    s.Bind(1, std::string("ordinate")).Bind(2, about.ordinate).Run();
    s.Bind(1, std::string("method")).Bind(2, about.methodText).Run();
}

// Writes three levels: a row per dimension, under it a row per descriptor, and under that a row
// per grid value. The value at d = 0, k = 1, i = 2 becomes the grid_points row (1, 2, 3, value).
// Measured points are not cleared here, only cut to the new size at the end.
void Grid(SqliteDatabase& db, const AcqDataImpl& data) {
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
    // With limits of 5 points and 2 scans, point 6 of scan 1 and point 1 of scan 3 both go,
    // whichever result they belong to.
    trim.Bind(1, DataFileFormat::Points(data)).Bind(2, DataFileFormat::Scans(data)).Run();
}

ResultRows Results(SqliteDatabase& db, const AcqDataImpl& data) {
    db.Exec("DELETE FROM results");
    Statement s(db, "INSERT INTO results VALUES(?, ?, ?, ?, ?)");
    ResultRows rows;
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
        // Should two results share type and sample number, the map keeps the later row: of rows 2
        // and 5 it keeps 5.
        rows[{r.type, r.sampleNo}] = row;
    }
    return rows;
}

// Counts the result number as i + 1 instead of taking the map from Results, so the points fit the
// results table only while data.Results() has the order it had when Results last ran. A result
// inserted in front would shift the numbers and attach points to the wrong row.
void Points(SqliteDatabase& db, const AcqDataImpl& data) {
    // A point that is skipped below leaves a row stored for it earlier as it was.
    Statement s(db, "INSERT OR REPLACE INTO points VALUES(?, ?, ?, ?, ?)");
    const auto& results = data.Results();
    for (size_t i = 0; i < results.size(); ++i) {
        const AcqDataImpl::Result& r = results[i];
        // Points and scans count from 1, in memory as in the table; a result with no scans or no
        // points writes nothing.
        for (int32_t scan = 1; scan <= r.scans; ++scan)
            for (int32_t point = 1; point <= r.points; ++point) {
                double v = r.At(point, scan);
                // Unmeasured points are simply absent; reading fills them with the marker.
                if (v == Missing::kNumber) continue;
                s.Bind(1, static_cast<int64_t>(i + 1))
                    .Bind(2, point)
                    .Bind(3, scan)
                    .Bind(4, v)
                    .Bind(5, r.TimeAt(point, scan))
                    .Run();
            }
    }
}

// Spreads one record over three tables joined by its number cn; descriptors and values also carry
// the axis, "x" or "y".
void Corrections(SqliteDatabase& db, const AcqDataImpl& data) {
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
            // A null descriptor is stored as the absence of its row.
            if (!d) continue;
            desc.Bind(1, cn).Bind(2, axis);
            BindDesc(desc, 3, *d);
            desc.Run();
        }
        const std::pair<std::string, DataVectorPtr> vectors[] = {{"x", r.XValues()},
                                                                 {"y", r.YValues()}};
        // Each axis is numbered from 1 up to the length of its own vector.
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

void Instruments(SqliteDatabase& db, const AcqDataImpl& data) {
    db.Exec("DELETE FROM instruments");
    // The eleven parameters are the instrument, the item, seven for the descriptor (3 to 9), then
    // the type code and the value (10 and 11).
    Statement s(db, "INSERT INTO instruments VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int32_t i = 1; i <= data.InstrumentInfoCount(); ++i) {
        PropertyListPtr info = data.InstrumentInfo(i);
        for (int32_t k = 1; k <= info->Count(); ++k) {
            FieldDescPtr d = info->Desc(k);
            // Stands in for a null descriptor, so that parameters 3 to 9 are still bound and the
            // item's value is kept.
            FieldDescImpl empty;
            s.Bind(1, i).Bind(2, k);
            BindDesc(s, 3, d ? *d : empty);
            BindValue(s, 10, info->ItemValue(k));
            s.Run();
        }
    }
}

// Results runs before Points so that the rows the points refer to are there first. The map it
// returns is not needed, because Points counts the same order itself.
void All(SqliteDatabase& db, const AcqDataImpl& data, const DataFileFormat::Description& about) {
    Meta(db, data, about);
    Grid(db, data);
    Results(db, data);
    Points(db, data);
    Corrections(db, data);
    Instruments(db, data);
}

}  // namespace zuno::workbench::DataWriter
