#include "workbench/storage/DataStore.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/storage/DataFileFormat.h"
#include "workbench/storage/DataReader.h"
#include "workbench/storage/DataWriter.h"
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
        SqliteDatabase::Transaction t(db);
        db.Exec(DataFileFormat::Schema());
        DataWriter::All(db, *data, moduleID);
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
    SqliteDatabase::Transaction t(*db_);
    switch (what) {
        case AcqDataImpl::Change::Name:
            DataWriter::Meta(*db_, *data_, moduleID_);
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
    t.Commit();
}

void DataStore::Sync() {
    SqliteDatabase::Transaction t(*db_);
    DataWriter::Meta(*db_, *data_, moduleID_);
    DataWriter::Grid(*db_, *data_);
    resultRows_ = DataWriter::Results(*db_, *data_);
    DataWriter::Corrections(*db_, *data_);
    DataWriter::Instruments(*db_, *data_);
    t.Commit();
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

}  // namespace zuno::workbench
