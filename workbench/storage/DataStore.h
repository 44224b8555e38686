#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "workbench/objects/AcqDataImpl.h"

namespace zuno::workbench {

class SqliteDatabase;

// Acquisition data in an SQLite file (docs/data-file.md). While a store is attached, every
// stored point is committed on its own, so a process killed mid-run loses nothing already
// stored; names, the grid, measured flags, correction counts and times and instrument records
// are written again when the data reports them changed. Errors: 321 "<path>: <problem>" for a
// file that is not a data file of this or an older version, 53 for a missing file, 75 for a
// file that cannot be written.
class DataStore {
  public:
    // Writes everything the data holds to a new file (replacing one at path only once it is
    // complete) and attaches the store to the data until the store is destroyed.
    static std::unique_ptr<DataStore> Create(const std::string& path,
                                             const std::shared_ptr<AcqDataImpl>& data,
                                             const std::string& moduleID = {});
    static std::shared_ptr<AcqDataImpl> Open(const std::string& path);
    // As Open, and data of another module raises 321 naming both module IDs.
    static std::shared_ptr<AcqDataImpl> Open(const std::string& path,
                                             const std::string& expectedModuleID);
    // The module ID the file was written with.
    static std::string ModuleIDOf(const std::string& path);

    ~DataStore();  // detaches from the data; the file stays complete
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // Writes everything but the points again: for correction records changed in place
    // without a new time.
    void Sync();
    const std::string& Path() const { return path_; }

  private:
    DataStore(std::string path, std::shared_ptr<AcqDataImpl> data, std::string moduleID);
    void Attach();
    void OnStore(ResType type, int32_t sample, int32_t point, int32_t scan, double value);
    void OnChange(AcqDataImpl::Change what);
    int64_t ResultRow(ResType type, int32_t sample);

    std::string path_;
    std::shared_ptr<AcqDataImpl> data_;
    std::string moduleID_;
    std::unique_ptr<SqliteDatabase> db_;
    std::map<std::pair<ResType, int32_t>, int64_t> resultRows_;
    // Observers the host had set before, still called after the store's own work.
    AcqDataImpl::StoreObserver previousStore_;
    AcqDataImpl::ChangeObserver previousChange_;
};

}  // namespace zuno::workbench
