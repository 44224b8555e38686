#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "workbench/objects/AcqDataImpl.h"
#include "workbench/storage/DataFileFormat.h"

namespace zuno::workbench {

class HostMethodImpl;
class SqliteDatabase;

// How long a store lets stored points wait to be committed together, and how long it waits for
// a lock that another process (a viewer, a copy) holds on its file.
struct DataStoreWaits {
    int storeMs = 2000;  // per commit while the lock is not known to be held; then no wait
    int syncMs = 30000;  // what Sync waits, in all, before it reports the points still pending
    int groupMs = 50;    // the longest a stored point waits (real time) for its commit to start
};

// Acquisition data in an SQLite file (docs/data-file.md). While a store is attached, stored
// points are committed in groups: a point goes into the file at the latest groupMs after it
// was stored (with the next store call, or from the store's own committer thread when no call
// comes), and at once with Commit and Sync. A process killed mid-run thus loses at most the
// points of its last moments, never the file. Names, the grid, measured flags, correction
// counts and times and instrument records are written again, with everything pending, when the
// data reports them changed. When another process holds the file's lock, nothing is dropped:
// what could not be written stays pending and goes into the file with the next commit that
// finds the lock gone. Errors: 321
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

    // Commits every stored point and changed part now (a host does so before it hands on news
    // of data, and at the end of a run). False when another process holds the lock past the
    // wait, or when the write failed: the points stay pending, and the next store call or Sync
    // raises that failure.
    bool Commit();
    // Writes everything but the points again (for correction records changed in place without
    // a new time) together with whatever is pending, waiting up to DataStoreWaits::syncMs for
    // another process's lock; raises 75 naming the lock and the number of points still pending
    // when it does not go (they stay pending, and in the data).
    void Sync();
    // Stored points not yet in the file: the current group, or those kept while another
    // process holds its lock.
    size_t PendingPoints() const;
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
    // pending, when another process holds the lock for longer than waitMs. Called with mutex_
    // held, on the data's thread.
    bool TryFlush(int waitMs);
    // A commit on the data's thread: it waits for a lock only while none is known to be held.
    bool FlushNow() { return TryFlush(locked_ ? 0 : waits_.storeMs); }
    // Raises, once, a failure the committer thread met.
    void RaiseCommitterFailure();
    // The committer thread: commits a group of points once its first point is groupMs old. It
    // writes points only, never reads the data (the data belongs to its own thread): changed
    // parts and points of results not yet in the file are left to the data's thread.
    void CommitInGroups();
    void StopCommitter();

    std::string path_;
    std::shared_ptr<AcqDataImpl> data_;
    DataFileFormat::Description about_;
    DataStoreWaits waits_;
    std::unique_ptr<SqliteDatabase> db_;
    std::map<std::pair<ResType, int32_t>, int64_t> resultRows_;
    std::vector<Point> pending_;
    std::set<AcqDataImpl::Change> changed_;  // parts to write again
    // The grid's size as the file has it, for the committer thread, which does not read the data.
    int32_t gridPoints_ = 0, gridScans_ = 0;
    std::chrono::steady_clock::time_point groupStart_;  // when the first pending point came
    bool locked_ = false;  // the last commit on the data's thread found the lock held
    bool committerFailed_ = false;
    int failureNumber_ = 0;
    std::string failureText_;
    bool stopping_ = false;
    mutable std::mutex mutex_;  // over everything above, the file and pending_
    std::condition_variable wake_;
    std::thread committer_;
    // Observers the host had set before, still called after the store's own work.
    AcqDataImpl::StoreObserver previousStore_;
    AcqDataImpl::ChangeObserver previousChange_;
};

}  // namespace zuno::workbench
