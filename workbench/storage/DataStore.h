#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "workbench/objects/AcqDataImpl.h"
#include "workbench/storage/DataFileFormat.h"

namespace zuno::workbench {

class HostMethodImpl;
class SqliteDatabase;

// How long a store waits for a lock that another process (a viewer, a copy) holds on its file.
struct DataStoreWaits {
    int storeMs = 2000;  // per store call while nothing is pending; then no wait until it goes
    int syncMs = 30000;  // what Sync waits, in all, before it reports the points still pending
};

// Acquisition data in an SQLite file (docs/data-file.md). While a store is attached, every
// stored point is committed before the store call returns, so a process killed mid-run loses
// nothing already stored; names, the grid, measured flags, correction counts and times and
// instrument records are written again when the data reports them changed. When another
// process holds the file's lock, nothing is dropped: what could not be written stays pending
// and goes into the file with the next call that finds the lock gone. Errors: 321
// "<path>: <problem>" for a file that is not a data file of this or an older version, 53 for a
// missing file, 75 for a file that cannot be written.
class DataStore {
  public:
    // Writes everything the data holds to a new file (replacing one at path only once it is
    // complete) and attaches the store to the data until the store is destroyed. With the
    // method, the file also keeps the method as written, its module, version text and
    // ordinate, so that it can be shown without the method file.
    static std::unique_ptr<DataStore> Create(const std::string& path,
                                             const std::shared_ptr<AcqDataImpl>& data,
                                             const HostMethodImpl& method,
                                             DataStoreWaits waits = {});
    static std::unique_ptr<DataStore> Create(const std::string& path,
                                             const std::shared_ptr<AcqDataImpl>& data,
                                             const std::string& moduleID = {},
                                             DataStoreWaits waits = {});
    // Reads the file; one that cannot be written (a read-only medium) is opened read-only.
    static std::shared_ptr<AcqDataImpl> Open(const std::string& path);
    // As Open, and data of another module raises 321 naming both module IDs.
    static std::shared_ptr<AcqDataImpl> Open(const std::string& path,
                                             const std::string& expectedModuleID);
    // The module ID the file was written with.
    static std::string ModuleIDOf(const std::string& path);
    // What the file says about itself: module ID, and from version 2 the version text, the
    // ordinate and the method as written (empty where it keeps none).
    static DataFileFormat::Description DescriptionOf(const std::string& path);
    // The method the data was measured with, as the file keeps it; nullptr for a file that
    // keeps none (version 1, or created without the method). A damaged method raises 321.
    static std::shared_ptr<HostMethodImpl> StoredMethod(const std::string& path);

    ~DataStore();  // writes what is pending if the lock allows, then detaches from the data
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // Writes everything but the points again (for correction records changed in place without
    // a new time) together with whatever is pending, waiting up to DataStoreWaits::syncMs for
    // another process's lock; raises 75 naming the lock and the number of points still pending
    // when it does not go (they stay pending, and in the data).
    void Sync();
    // Stored points not yet in the file because another process holds its lock.
    size_t PendingPoints() const { return pending_.size(); }
    const std::string& Path() const { return path_; }

  private:
    struct Point {
        ResType type;
        int32_t sample, point, scan;
        double value;
        double time;  // seconds on the run's clock, NaN when the data has no clock
    };

    DataStore(std::string path, std::shared_ptr<AcqDataImpl> data,
              DataFileFormat::Description about, DataStoreWaits waits);
    static std::unique_ptr<DataStore> Create(const std::string& path,
                                             const std::shared_ptr<AcqDataImpl>& data,
                                             DataFileFormat::Description about,
                                             DataStoreWaits waits);
    void Attach();
    void OnStore(ResType type, int32_t sample, int32_t point, int32_t scan, double value);
    void OnChange(AcqDataImpl::Change what);
    int64_t ResultRow(ResType type, int32_t sample);
    // Writes every changed part and pending point in one transaction; false, with all still
    // pending, when another process holds the lock for longer than waitMs.
    bool TryFlush(int waitMs);

    std::string path_;
    std::shared_ptr<AcqDataImpl> data_;
    DataFileFormat::Description about_;
    DataStoreWaits waits_;
    std::unique_ptr<SqliteDatabase> db_;
    std::map<std::pair<ResType, int32_t>, int64_t> resultRows_;
    std::vector<Point> pending_;
    std::set<AcqDataImpl::Change> changed_;  // parts to write again
    // Observers the host had set before, still called after the store's own work.
    AcqDataImpl::StoreObserver previousStore_;
    AcqDataImpl::ChangeObserver previousChange_;
};

}  // namespace zuno::workbench
