#pragma once

#include <map>
#include <memory>
#include <string>

#include "workbench/objects/AcqDataImpl.h"
#include "workbench/storage/SqliteDatabase.h"

namespace zuno::workbench {

// Reads a data file back (docs/data-file.md). Every value is checked before it is used: a
// damaged or hand-edited file raises 321 "<path>: <problem>", never a crash or a silent change.
namespace DataReader {
// The meta entries of a data file of this or an older version.
std::map<std::string, std::string> Meta(SqliteDatabase& db);
// The acquisition data of a file whose meta entries Meta gave.
std::shared_ptr<AcqDataImpl> Data(SqliteDatabase& db,
                                  const std::map<std::string, std::string>& meta);
}  // namespace DataReader

}  // namespace zuno::workbench
