#include "workbench/storage/DataStore.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/DXConst.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/storage/DataFileFormat.h"
#include "workbench/storage/DataReader.h"
#include "workbench/storage/DataWriter.h"
#include "workbench/storage/MethodReader.h"
#include "workbench/storage/MethodWriter.h"
#include "workbench/storage/SqliteDatabase.h"

namespace zuno::workbench {
namespace {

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

// Read-write where the file can be written, so that a log left by a killed run is folded in;
// read-only on a medium that cannot be written.
std::unique_ptr<SqliteDatabase> OpenExisting(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        Raise(ErrorNumbers::kFileNotFound, path + ": file not found");
    if (std::filesystem::is_directory(path, ec))
        Raise(ErrorNumbers::kBadFileFormat, path + ": is a folder, not a data file");
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const bool writable = ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
    return std::make_unique<SqliteDatabase>(
        path, writable ? SqliteDatabase::Mode::ReadWrite : SqliteDatabase::Mode::ReadOnly);
}

constexpr AcqDataImpl::Change kAllParts[] = {
    AcqDataImpl::Change::Name, AcqDataImpl::Change::Grid, AcqDataImpl::Change::Results,
    AcqDataImpl::Change::Corrections, AcqDataImpl::Change::Instruments};

}  // namespace

DataStore::DataStore(std::string path, std::shared_ptr<AcqDataImpl> data,
                     DataFileFormat::Description about, DataStoreWaits waits)
    : path_(std::move(path)), data_(std::move(data)), about_(std::move(about)), waits_(waits) {}

DataStore::~DataStore() {
    StopCommitter();
    // A last chance for the last group and for points kept while another process held the
    // lock; a destructor cannot report, so Sync is where a host learns of points that stay out
    // of the file.
    if (!pending_.empty() || !changed_.empty()) {
        try {
            TryFlush(waits_.storeMs);
        } catch (const RuntimeError&) {
        }
    }
    data_->SetStoreObserver(previousStore_);
    data_->SetChangeObserver(previousChange_);
}

void DataStore::StopCommitter() {
    if (!committer_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    committer_.join();
}

std::unique_ptr<DataStore> DataStore::Create(const std::string& path,
                                             const std::shared_ptr<AcqDataImpl>& data,
                                             const HostMethodImpl& method, DataStoreWaits waits) {
    DataFileFormat::Description about;
    about.moduleID = method.ModuleID();
    about.versionText = method.VersionText();
    about.ordinate = method.GetParam(DXConst::kOrdinate, std::string()).AsText();
    about.methodText = MethodWriter::Text(method, path);
    return Create(path, data, std::move(about), waits);
}

std::unique_ptr<DataStore> DataStore::Create(const std::string& path,
                                             const std::shared_ptr<AcqDataImpl>& data,
                                             const std::string& moduleID, DataStoreWaits waits) {
    DataFileFormat::Description about;
    about.moduleID = moduleID;
    return Create(path, data, std::move(about), waits);
}

std::unique_ptr<DataStore> DataStore::Create(const std::string& path,
                                             const std::shared_ptr<AcqDataImpl>& data,
                                             DataFileFormat::Description about,
                                             DataStoreWaits waits) {
    if (!data) Raise(ErrorNumbers::kObjectNotSet, path + ": no acquisition data to store");
    // Written complete under another name first, so an old file at path survives a failure.
    NewFile fresh(path + ".new-" + std::to_string(::getpid()));
    {
        SqliteDatabase db(fresh.Path(), SqliteDatabase::Mode::Create);
        db.Exec("PRAGMA journal_mode=WAL");
        SqliteDatabase::Transaction t(db);
        db.Exec(DataFileFormat::Schema());
        DataWriter::All(db, *data, about);
        t.Commit();
    }  // closing folds the journal into the file
    // A journal left by an old file of this name would be applied to the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
    if (std::rename(fresh.Path().c_str(), path.c_str()) != 0)
        Raise(ErrorNumbers::kPathFileAccessError, path + ": cannot be written (rename failed)");
    fresh.Keep();

    std::unique_ptr<DataStore> store(new DataStore(path, data, std::move(about), waits));
    store->db_ = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadWrite);
    // With the write-ahead log each commit is one append, and NORMAL leaves the flushing to
    // the system: a killed process loses nothing committed (a power cut may lose the last
    // commits, never the file). Folding the log into the file less often saves most of the
    // flushes of a long run.
    store->db_->Exec(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=8192");
    for (size_t i = 0; i < data->Results().size(); ++i)
        store->resultRows_[{data->Results()[i].type, data->Results()[i].sampleNo}] =
            static_cast<int64_t>(i + 1);
    store->gridPoints_ = DataFileFormat::Points(*data);
    store->gridScans_ = DataFileFormat::Scans(*data);
    store->Attach();
    store->committer_ = std::thread([s = store.get()] { s->CommitInGroups(); });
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
    return 0;  // the result is gone from the data, and with it the point
}

bool DataStore::TryFlush(int waitMs) {
    db_->SetBusyTimeout(waitMs);
    try {
        SqliteDatabase::Transaction t(*db_);
        for (AcqDataImpl::Change part : changed_) {
            switch (part) {
                case AcqDataImpl::Change::Name:
                    DataWriter::Meta(*db_, *data_, about_);
                    break;
                case AcqDataImpl::Change::Grid:
                    DataWriter::Grid(*db_, *data_);
                    break;
                case AcqDataImpl::Change::Results:
                    resultRows_ = DataWriter::Results(*db_, *data_);
                    break;
                case AcqDataImpl::Change::Corrections:
                    DataWriter::Corrections(*db_, *data_);
                    break;
                case AcqDataImpl::Change::Instruments:
                    DataWriter::Instruments(*db_, *data_);
                    break;
            }
        }
        // Points outside a grid made smaller meanwhile are gone from the data too.
        for (const Point& p : pending_) {
            if (p.point > gridPoints_ || p.scan > gridScans_) continue;
            const int64_t row = ResultRow(p.type, p.sample);
            if (row == 0) continue;
            db_->Cached("INSERT OR REPLACE INTO points VALUES(?, ?, ?, ?, ?)")
                .Bind(1, row)
                .Bind(2, p.point)
                .Bind(3, p.scan)
                .Bind(4, p.value)
                .Bind(5, p.time)
                .Run();
        }
        t.Commit();
    } catch (const RuntimeError&) {
        // Rolled back: result rows added on the way are not in the file, so the results are
        // written again with the next attempt.
        changed_.insert(AcqDataImpl::Change::Results);
        if (db_->LastFailureWasLock()) return false;
        throw;
    }
    pending_.clear();
    changed_.clear();
    return true;
}

void DataStore::CommitInGroups() {
    using Clock = std::chrono::steady_clock;
    const auto group = std::chrono::milliseconds(waits_.groupMs);
    std::unique_lock<std::mutex> hold(mutex_);
    Clock::time_point retry{};  // after a lock held elsewhere, the next try
    while (!stopping_) {
        // Changed parts, a result new to the file and a failure to report wait for the data's
        // thread; so does everything while the lock is known to be held there.
        const bool mine = !pending_.empty() && changed_.empty() && !committerFailed_ && !locked_ &&
                          std::all_of(pending_.begin(), pending_.end(), [&](const Point& p) {
                              return resultRows_.count({p.type, p.sample});
                          });
        if (!mine) {
            wake_.wait(hold);
            continue;
        }
        const Clock::time_point due = std::max(groupStart_ + group, retry);
        if (Clock::now() < due) {
            wake_.wait_until(hold, due);
            continue;
        }
        try {
            // No wait for a lock: a store call must never wait for this thread.
            if (!TryFlush(0)) retry = Clock::now() + group;
        } catch (const RuntimeError& e) {
            committerFailed_ = true;
            failureNumber_ = e.Number();
            failureText_ = e.Text();
        }
    }
}

void DataStore::RaiseCommitterFailure() {
    if (!committerFailed_) return;
    committerFailed_ = false;
    wake_.notify_one();  // the committer waits for the failure to be reported
    Raise(failureNumber_, failureText_);
}

size_t DataStore::PendingPoints() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return pending_.size();
}

bool DataStore::Commit() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (committerFailed_) return false;
    try {
        locked_ = !FlushNow();
        return !locked_;
    } catch (const RuntimeError& e) {
        committerFailed_ = true;
        failureNumber_ = e.Number();
        failureText_ = e.Text();
    }
    return false;
}

void DataStore::OnStore(ResType type, int32_t sample, int32_t point, int32_t scan, double value) {
    std::unique_lock<std::mutex> hold(mutex_);
    const auto& results = data_->Results();
    const auto result = std::find_if(
        results.begin(), results.end(),
        [&](const AcqDataImpl::Result& r) { return r.type == type && r.sampleNo == sample; });
    if (result == results.end())
        Raise(ErrorNumbers::kSubscriptOutOfRange, path_ + ": no result of type " +
                                                      std::to_string(type) + " for sample " +
                                                      std::to_string(sample));
    // The data noted the time as it took the value.
    const double time = result->TimeAt(point, scan);
    const bool known = resultRows_.count({type, sample}) != 0;
    const auto now = std::chrono::steady_clock::now();
    const bool first = pending_.empty();
    pending_.push_back({type, sample, point, scan, value, time});
    if (first) groupStart_ = now;
    // A failure of the committer thread is raised here, so the run ends with an error instead
    // of losing data silently; the point stays pending, in case the next commit succeeds.
    RaiseCommitterFailure();
    // A result new to the file gets its row from the data here; so does a group that is due.
    // While the lock is known to be held the points wait for it without holding up the run,
    // and go in with the first commit that finds it gone.
    if (!known || now - groupStart_ >= std::chrono::milliseconds(waits_.groupMs)) {
        locked_ = !FlushNow();
        return;
    }
    if (first) {
        hold.unlock();
        wake_.notify_one();
    }
}

void DataStore::OnChange(AcqDataImpl::Change what) {
    std::lock_guard<std::mutex> hold(mutex_);
    changed_.insert(what);
    if (what == AcqDataImpl::Change::Grid) {
        gridPoints_ = DataFileFormat::Points(*data_);
        gridScans_ = DataFileFormat::Scans(*data_);
    }
    locked_ = !FlushNow();
}

void DataStore::Sync() {
    std::lock_guard<std::mutex> hold(mutex_);
    RaiseCommitterFailure();
    changed_.insert(std::begin(kAllParts), std::end(kAllParts));
    if (TryFlush(waits_.syncMs)) {
        locked_ = false;
        return;
    }
    locked_ = true;
    Raise(ErrorNumbers::kPathFileAccessError,
          path_ + ": locked by another process for more than " +
              std::to_string(waits_.syncMs / 1000) + " s; " + std::to_string(pending_.size()) +
              " stored point(s) are not yet in the file (they stay in the data)");
}

std::shared_ptr<AcqDataImpl> DataStore::Open(const std::string& path) {
    auto db = OpenExisting(path);
    try {
        return DataReader::Data(*db, DataReader::Meta(*db));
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
    auto meta = DataReader::Meta(*db);
    return meta["moduleID"];
}

DataFileFormat::Description DataStore::DescriptionOf(const std::string& path) {
    auto db = OpenExisting(path);
    auto meta = DataReader::Meta(*db);
    return {meta["moduleID"], meta["versionText"], meta["ordinate"], meta["method"]};
}

std::shared_ptr<HostMethodImpl> DataStore::StoredMethod(const std::string& path) {
    auto db = OpenExisting(path);
    auto meta = DataReader::Meta(*db);
    auto method = meta.find("method");
    if (method == meta.end() || method->second.empty()) return nullptr;
    return MethodReader::FromText(method->second, path + ": the stored method");
}

}  // namespace zuno::workbench
