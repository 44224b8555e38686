#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "workbench/objects/AcqDataImpl.h"
#include "workbench/storage/DataFileFormat.h"
#include "workbench/storage/SqliteDatabase.h"

namespace zuno::workbench {

// Writes the parts of acquisition data into the tables of a data file, each replacing what its
// tables held. The caller holds the transaction; every failure raises as SqliteDatabase does.
namespace DataWriter {
// The row of each result (type, sample number) in the results table.
using ResultRows = std::map<std::pair<ResType, int32_t>, int64_t>;

void Meta(SqliteDatabase& db, const AcqDataImpl& data, const DataFileFormat::Description& about);
void Grid(SqliteDatabase& db, const AcqDataImpl& data);  // drops points outside a smaller grid
ResultRows Results(SqliteDatabase& db, const AcqDataImpl& data);
void Points(SqliteDatabase& db, const AcqDataImpl& data);  // adds or replaces, never removes
void Corrections(SqliteDatabase& db, const AcqDataImpl& data);
void Instruments(SqliteDatabase& db, const AcqDataImpl& data);
// Everything, into a file whose tables are empty.
void All(SqliteDatabase& db, const AcqDataImpl& data, const DataFileFormat::Description& about);
}  // namespace DataWriter

}  // namespace zuno::workbench
