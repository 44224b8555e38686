#include "workbench/storage/DataFileFormat.h"

namespace zuno::workbench::DataFileFormat {
namespace {

// Value columns carry no declared type: a column of type REAL keeps whole numbers as integers
// and so turns -0 into 0, and stored values must come back bit for bit.
// Descriptor columns, the same in every table that keeps descriptors.
constexpr const char* kDescColumns =
    "id TEXT NOT NULL, name TEXT NOT NULL, unit TEXT NOT NULL, format TEXT NOT NULL, "
    "range_text TEXT NOT NULL, type INTEGER NOT NULL, flag INTEGER NOT NULL";

}  // namespace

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
           // time: seconds on the run's clock when the point was stored, NULL when not known.
           "CREATE TABLE points(result INTEGER NOT NULL, point INTEGER NOT NULL, "
           "scan INTEGER NOT NULL, value, time, PRIMARY KEY(result, scan, point)) WITHOUT ROWID;"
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

}  // namespace zuno::workbench::DataFileFormat
