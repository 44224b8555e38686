/*
 * Checks that measured data kept in an SQLite file comes back bit for bit, and what happens on the
 * way there. A DataStore attached to a data object writes its changes through: stored points are
 * gathered in groups and committed when due, by Commit or Sync, or along with another change, and
 * closing the store writes what is left. Tests compare the object in memory with a copy opened
 * from the file by means of ExpectSameData. Others provoke failures such as a full disk, a foreign
 * lock, damaged contents or read-only folders, and look at the error and at the points still
 * pending.
 */
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>
#include <thread>

#include "TempFolder.h"
#include "host/MissingValues.h"
#include "platform/DateTime.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/storage/DataReader.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"

using namespace zuno;
using namespace zuno::workbench;

namespace {

// The arguments after the data are sample, point, scan and type, in that order; a stored value
// later reads back as At(point, scan) of the result for that type and sample.
void Store(AcqDataImpl& data, int32_t sample, int32_t point, int32_t scan, ResType type, double v) {
    data.StorePoint(sample, point, scan, type, DataVectorImpl({v}), 0);
}

// Four wavelengths by three times; two samples of type 1 and one of type 3.
std::shared_ptr<AcqDataImpl> FilledData() {
    // The stored files of the first and second version are compared with this data, so changing a
    // value here breaks those tests too.
    HostMethodImpl method;
    method.SetDimCount(2);
    method.SetDimDescCount(1, 1);
    method.SetDimLength(1, 4);
    method.SetDimDesc(1, 1, FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm", "0.0"));
    // Values such as 400.1 have no exact binary form, so a loss of digits in the file would show.
    for (int32_t i = 1; i <= 4; ++i) method.SetDimValue(1, 1, i, 400 + (i - 1) * 0.1);
    method.SetDimDescCount(2, 2);
    method.SetDimLength(2, 3);
    method.SetDimDesc(2, 1, FieldDescImpl::Make("Temp", ValueType::Number, "Temp", "°C", "0.0"));
    method.SetDimDesc(2, 2, FieldDescImpl::Make("EquilTime", ValueType::Number));
    for (int32_t i = 1; i <= 3; ++i) {
        method.SetDimValue(2, 1, i, 20.0 + i);
        method.SetDimValue(2, 2, i, 1.0 / 3.0);
    }
    auto data = std::make_shared<AcqDataImpl>();
    data->SetDataName("Melting");
    data->InitFromMethod(method);
    // The order matters: tests reach Lysozyme as Results()[0] and Buffer as Results()[1].
    data->AddResult(1, 1, "Lysozyme");
    data->AddResult(1, 2, "Buffer");
    data->AddResult(3, 1, "Baseline");
    // The sum is 0.30000000000000004 and not 0.3, so a text form with 15 digits would not bring it
    // back.
    Store(*data, 1, 1, 1, 1, 0.1 + 0.2);
    // Compares equal to 0.0 with ==, so a lost sign is noticed only by comparing bits.
    Store(*data, 1, 4, 3, 1, -0.0);
    Store(*data, 2, 2, 2, 1, 1e-310);  // subnormal
    Store(*data, 1, 3, 1, 3, std::numeric_limits<double>::quiet_NaN());
    data->SetMeasured(1, 1, true);
    // The second correction stays empty, which covers one without descriptors or values next to a
    // filled one.
    data->SetCorrectionCount(2);
    auto c = data->Correction(1);
    c->SetID("Baseline");
    c->SetName("Baseline 1");
    c->SetXDesc(FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm"));
    c->SetYDesc(FieldDescImpl::Make("A", ValueType::Number, "Abs"));
    c->XValues()->Assign({400.0, 400.1});
    // The x and y lists have the same length; a missing y value takes its place as a marker and is
    // not left out.
    c->YValues()->Assign({0.01, Missing::kNumber});
    data->SetCorrectionTime(1, DateTime::MakeDate(2024, 5, 1, 10, 30, 0.25));
    // The fields cover one value of each kind used here, including a missing date and an empty
    // variant, which have to come back as such and not as zero or an empty text.
    auto info = std::make_shared<PropertyListImpl>();
    info->AddField(FieldDescImpl::Make("InstName", ValueType::Text), "Simulated");
    info->AddField(FieldDescImpl::Make("Lamp", ValueType::Boolean), true);
    info->AddField(FieldDescImpl::Make("Hours", ValueType::Long), int32_t{1234});
    info->AddField(FieldDescImpl::Make("Factor", ValueType::Number), 0.1 + 0.7);
    info->AddField(FieldDescImpl::Make("Validated", ValueType::Date), Missing::kDate);
    info->AddField(FieldDescImpl::Make("Nothing", ValueType::Empty), Variant());
    data->SetInstrumentInfo(1, info);
    return data;
}

bool SameBits(double a, double b) {
    // Tells -0.0 from 0.0, which == does not, but takes any two NaNs as equal whatever their bits,
    // since a != a is true for NaN alone.
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a != a && b != b);
}

// Sizes are checked with ASSERT before the loops that index both sides, so a mismatch ends the
// comparison instead of reading past the shorter one. The times at which points were stored are
// not compared; tests that care look at TimeAt or times themselves.
void ExpectSameData(const AcqDataImpl& a, const AcqDataImpl& b) {
    EXPECT_EQ(a.DataName(), b.DataName());
    ASSERT_EQ(a.Grid().Dimensions().size(), b.Grid().Dimensions().size());
    for (size_t d = 0; d < a.Grid().Dimensions().size(); ++d) {
        const auto& x = a.Grid().Dimensions()[d];
        const auto& y = b.Grid().Dimensions()[d];
        ASSERT_EQ(x.length, y.length);
        ASSERT_EQ(x.descs.size(), y.descs.size());
        for (size_t k = 0; k < x.descs.size(); ++k) {
            ExpectSameDesc(x.descs[k], y.descs[k], "grid descriptor");
            for (size_t i = 0; i < x.values[k].size(); ++i)
                EXPECT_TRUE(SameBits(x.values[k][i], y.values[k][i]));
        }
    }
    ASSERT_EQ(a.Results().size(), b.Results().size());
    for (size_t r = 0; r < a.Results().size(); ++r) {
        const auto& x = a.Results()[r];
        const auto& y = b.Results()[r];
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.sampleNo, y.sampleNo);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.measured, y.measured) << x.name;
        // By position: a result that holds no value yet need not hold room for any.
        ASSERT_EQ(x.points, y.points);
        ASSERT_EQ(x.scans, y.scans);
        for (int32_t scan = 1; scan <= x.scans; ++scan)
            for (int32_t point = 1; point <= x.points; ++point)
                EXPECT_TRUE(SameBits(x.At(point, scan), y.At(point, scan)))
                    << x.name << " point " << point << " scan " << scan << ": " << x.At(point, scan)
                    << " / " << y.At(point, scan);
    }
    ASSERT_EQ(a.CorrectionCount(), b.CorrectionCount());
    for (int32_t c = 1; c <= a.CorrectionCount(); ++c) {
        auto x = a.Correction(c), y = b.Correction(c);
        EXPECT_EQ(x->ID(), y->ID());
        EXPECT_EQ(x->Name(), y->Name());
        ExpectSameDesc(x->XDesc(), y->XDesc(), "correction x");
        ExpectSameDesc(x->YDesc(), y->YDesc(), "correction y");
        // Plain == is enough for these lists: the missing-number marker equals itself, which a NaN
        // would not.
        EXPECT_EQ(x->XValues()->Values(), y->XValues()->Values());
        EXPECT_EQ(x->YValues()->Values(), y->YValues()->Values());
        EXPECT_TRUE(SameBits(a.CorrectionTime(c).serial, b.CorrectionTime(c).serial));
    }
    ASSERT_EQ(a.InstrumentInfoCount(), b.InstrumentInfoCount());
    // Corrections, instrument infos and their fields count from 1, whereas Grid and Results are
    // vectors that count from 0.
    for (int32_t i = 1; i <= a.InstrumentInfoCount(); ++i) {
        auto x = a.InstrumentInfo(i), y = b.InstrumentInfo(i);
        ASSERT_EQ(x->Count(), y->Count());
        for (int32_t k = 1; k <= x->Count(); ++k) {
            ExpectSameDesc(x->Desc(k), y->Desc(k), "instrument field");
            EXPECT_EQ(x->ItemValue(k), y->ItemValue(k)) << "instrument field " << k;
        }
    }
}

// Changes a file behind the back of the store, over a connection of its own. The error text is
// allocated by SQLite and has to be given back with sqlite3_free, which accepts null after a
// success.
void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace

using DataStoreTest = TempFolder;

TEST_F(DataStoreTest, FilledDataReopensIdentical) {
    auto data = FilledData();
    std::string path = File("run.zdata");
    { auto store = DataStore::Create(path, data, "Tavorex3D"); }
    // The store was closed at the end of its block, so the comparison rests on the file alone.
    ExpectSameData(*data, *DataStore::Open(path));
    EXPECT_EQ(DataStore::ModuleIDOf(path), "Tavorex3D");
}

TEST_F(DataStoreTest, WhatChangesWhileAttachedIsInTheFileAtOnce) {
    auto data = FilledData();
    std::string path = File("live.zdata");
    auto store = DataStore::Create(path, data, "Tavorex3D");
    // Results, flags, corrections and the name are changed in turn, with no Sync or Commit in
    // between; the comparison below still has to find them in the file.
    Store(*data, 2, 4, 3, 1, 42.5);
    Store(*data, 1, 1, 1, 1, 7.0);  // overwrites a stored point
    Store(*data, 5, 2, 1, 1, 1.5);  // a result made by its first point
    // Type and sample number already exist, so the result is renamed and no second one is added.
    data->AddResult(1, 2, "Buffer renamed");
    data->SetMeasured(1, 2, true);
    data->SetMeasured(1, 1, false);
    auto c = data->Correction(2);
    c->SetID("Dark");
    c->YValues()->Assign({3.0});
    // The correction's contents are filled in first, since setting its time is what brings them
    // into the file.
    data->SetCorrectionTime(2, DateTime::MakeDate(2024, 5, 2));
    data->SetDataName("Melting 2");
    // Read while the store is still attached, as after a kill.
    ExpectSameData(*data, *DataStore::Open(path));

    // A smaller grid drops the points outside it, in the data and in the file.
    HostMethodImpl smaller;
    // The grid shrinks from four by three to two by one, and the first dimension loses its
    // descriptor.
    smaller.SetDimCount(2);
    smaller.SetDimDescCount(1, 0);
    smaller.SetDimLength(1, 2);
    smaller.SetDimLength(2, 1);
    data->InitFromMethod(smaller);
    ExpectSameData(*data, *DataStore::Open(path));

    // Filled in place without a new time: written by Sync.
    data->Correction(1)->SetName("edited");
    // Editing the correction object directly does not reach the store, so Sync has to write the
    // whole state.
    store->Sync();
    EXPECT_EQ(DataStore::Open(path)->Correction(1)->Name(), "edited");
}

TEST_F(DataStoreTest, StoredPointsAreCommittedInGroups) {
    auto data = FilledData();
    const std::string path = File("groups.zdata");
    // A group that is never due by time: only a commit puts it in the file.
    auto store = DataStore::Create(path, data, "Tavorex3D", {.groupMs = 600000});
    Store(*data, 2, 1, 1, 1, 11.0);
    Store(*data, 2, 2, 1, 1, 12.0);
    // The points are in memory but not in the file, which the missing value read from a second
    // copy confirms.
    EXPECT_EQ(store->PendingPoints(), 2u);
    EXPECT_EQ(DataStore::Open(path)->Results()[1].At(2, 1), Missing::kNumber);
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(store->PendingPoints(), 0u);
    ExpectSameData(*data, *DataStore::Open(path));
    // A change goes in at once, and the group with it.
    Store(*data, 2, 3, 1, 1, 13.0);
    // Setting the flag has to be in the file at once, and the waiting point is committed with it.
    data->SetMeasured(1, 2, true);
    EXPECT_EQ(store->PendingPoints(), 0u);
    ExpectSameData(*data, *DataStore::Open(path));
    // So does the point of a result new to the file, and the last group when the store closes.
    Store(*data, 4, 1, 1, 1, 41.0);
    EXPECT_EQ(store->PendingPoints(), 0u);
    Store(*data, 2, 4, 1, 1, 14.0);
    // Destroying the store commits its last group.
    store.reset();
    ExpectSameData(*data, *DataStore::Open(path));

    // Without grouping, each store call commits its point.
    auto single = DataStore::Create(path, data, "Tavorex3D", {.groupMs = 0});
    // With a group time of 0 no point is ever left waiting after the call that stored it.
    Store(*data, 1, 2, 3, 1, 23.0);
    EXPECT_EQ(single->PendingPoints(), 0u);
    EXPECT_EQ(DataStore::Open(path)->Results()[0].At(2, 3), 23.0);
}

TEST_F(DataStoreTest, TheStoresOwnCommitTakesAGroupThatNoCallFollows) {
    auto data = FilledData();
    const std::string path = File("timer.zdata");
    auto store = DataStore::Create(path, data, "Tavorex3D", {.groupMs = 10});
    // No further store call or commit follows; PendingPoints below merely asks, so the group must
    // reach the file by the store's own timer.
    Store(*data, 2, 1, 1, 1, 11.0);
    // Bounded only for a very loaded machine; the group is due after 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polling ends as soon as the group is written; the deadline serves only to turn a hang into a
    // failure.
    while (store->PendingPoints() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(store->PendingPoints(), 0u);
    EXPECT_EQ(DataStore::Open(path)->Results()[1].At(1, 1), 11.0);
}

TEST_F(DataStoreTest, AFullDiskIsRaisedByAStoreCallAndLosesNoPoint) {
    auto data = FilledData();
    const std::string path = File("full.zdata");
    auto store = DataStore::Create(path, data, "Tavorex3D", {.groupMs = 5});
    // A full disk, even for root: no file may grow past what the file and its log hold now.
    const auto size = [&](const std::string& p) {
        // The error code overload reports a file that does not exist as size 0 and does not throw,
        // which matters for the log beside the database.
        std::error_code ec;
        const auto n = std::filesystem::file_size(p, ec);
        return ec ? 0 : n;
    };
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that the store can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again afterwards without special rights.
    // The larger of the two sizes is taken because the limit applies to each file of the process
    // alike.
    small.rlim_cur = std::max(size(path), size(path + "-wal"));
    setrlimit(RLIMIT_FSIZE, &small);
    // Stored points go into the file a group at a time (from a store call or from the store's
    // own commit); the first that fails is raised by a store call. Bounded for a loaded machine.
    int stored = 0;
    bool raised = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The pattern walks through the 4 by 3 grid and starts over: k = 1 gives point 2 of scan 1, k
    // = 4 point 1 of scan 2, and k = 12 point 1 of scan 1 again. The value k + 0.5 is new in each
    // round, so an overwritten cell still changes.
    for (int32_t k = 1; !raised && std::chrono::steady_clock::now() < deadline; ++k) {
        try {
            Store(*data, 2, 1 + k % 4, 1 + k / 4 % 3, 1, k + 0.5);
            ++stored;
        } catch (const RuntimeError& e) {
            // Ends the loop, so the first error is the one examined; it has to name the file it
            // concerns.
            raised = true;
            EXPECT_EQ(e.Number(), ErrorNumbers::kPathFileAccessError);
            EXPECT_NE(e.Text().find(path), std::string::npos) << e.Text();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Limit and signal handler belong to the whole process and are restored before the ASSERT
    // below, which may leave the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(raised) << stored << " points stored without an error";
    // The failed group is still waiting, so the error has cost no point.
    EXPECT_GT(store->PendingPoints(), 0u);
    // Space again: everything the data holds goes in.
    store->Sync();
    EXPECT_EQ(store->PendingPoints(), 0u);
    ExpectSameData(*data, *DataStore::Open(path));
}

TEST_F(DataStoreTest, TheStoreChainsTheObserversSetBeforeAndRestoresThem) {
    auto data = FilledData();
    int seen = 0;
    // Set before the store attaches, so the store finds an observer in place and has to keep
    // calling it next to its own.
    data->SetStoreObserver([&](ResType, int32_t, int32_t, int32_t, double) { ++seen; });
    {
        auto store = DataStore::Create(File("chain.zdata"), data);
        Store(*data, 1, 2, 2, 1, 1.0);
        EXPECT_EQ(seen, 1);
    }
    // The store is gone: the counter still moves, but the file keeps the 1.0 written while the
    // store was attached.
    Store(*data, 1, 2, 2, 1, 2.0);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(DataStore::Open(File("chain.zdata"))->Results()[0].At(2, 2), 1.0);
}

TEST_F(DataStoreTest, CreateReplacesAnOlderFileOnlyWhenComplete) {
    std::string path = File("data.zdata");
    auto first = FilledData();
    // The returned store is dropped at once, so the file is already closed when the next Create
    // replaces it.
    DataStore::Create(path, first, "A");
    auto second = std::make_shared<AcqDataImpl>();
    second->SetDataName("second");
    DataStore::Create(path, second, "B");
    EXPECT_EQ(DataStore::Open(path)->DataName(), "second");
    // No result of the first data may shine through in the replaced file.
    EXPECT_EQ(DataStore::Open(path)->Results().size(), 0u);
    ExpectError(ErrorNumbers::kPathFileAccessError, "no-folder/data.zdata",
                [&] { DataStore::Create(File("no-folder/data.zdata"), first); });
}

TEST_F(DataStoreTest, FilesThatAreNotDataFilesGive321NamingTheFile) {
    std::string good = File("good.zdata");
    DataStore::Create(good, FilledData(), "Tavorex3D");
    // Each case builds one bad file at the path it is given and names the part of the message that
    // tells what is wrong with it.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* problem;
    };
    const Case cases[] = {
        {"a text file", [](const std::string& p) { WriteText(p, "time;value\n0;1\n"); },
         "not a data file"},
        {"an empty file", [](const std::string& p) { WriteText(p, ""); }, "no meta table"},
        {"another database", [](const std::string& p) { Sql(p, "CREATE TABLE t(x)"); },
         "no meta table"},
        {"another format",
         [&](const std::string& p) {
             // This and the cases that start from a copy change a single thing in a good file, so
             // the reader gets past the earlier checks to the one in question.
             std::filesystem::copy_file(good, p);
             Sql(p, "UPDATE meta SET value = 'zuno-table' WHERE name = 'format'");
         },
         "not a data file (format \"zuno-table\")"},
        {"a newer version",
         [&](const std::string& p) {
             std::filesystem::copy_file(good, p);
             Sql(p, "UPDATE meta SET value = '4' WHERE name = 'version'");
         },
         "version 4 is newer than this workbench (3)"},
        {"a date beyond the calendar",
         [&](const std::string& p) {
             std::filesystem::copy_file(good, p);
             Sql(p, "UPDATE corrections SET time = 1e300 WHERE correction = 1");
         },
         "correction time 1.0e+300 is not a date"},
        {"a point outside the grid",
         [&](const std::string& p) {
             std::filesystem::copy_file(good, p);
             // The grid has four points, so point 99 has no place to go and must not be dropped in
             // silence.
             Sql(p, "INSERT INTO points VALUES(1, 99, 1, 0.5, NULL)");
         },
         "point 99 of scan 1 of result 1 lies outside the data"},
        {"a missing table",
         [&](const std::string& p) {
             std::filesystem::copy_file(good, p);
             Sql(p, "DROP TABLE results");
         },
         "no such table: results"},
        {"a text where a number belongs",
         [&](const std::string& p) {
             std::filesystem::copy_file(good, p);
             // SQLite stores a text even in a number column if it cannot convert it, so the reader
             // has to check the type itself.
             Sql(p, "UPDATE results SET sample = 'one' WHERE result = 1");
         },
         "sample number is not an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = File("bad.zdata");
        // Removes the file of the case before, since copy_file refuses to overwrite an existing
        // one.
        std::filesystem::remove(path);
        c.make(path);
        // Opened twice to look at two parts of one message: the path in front and the problem
        // behind it.
        ExpectError(ErrorNumbers::kBadFileFormat, path + ": ", [&] { DataStore::Open(path); });
        ExpectError(ErrorNumbers::kBadFileFormat, c.problem, [&] { DataStore::Open(path); });
    }
}

TEST_F(DataStoreTest, MissingFilesAndOtherModules) {
    // A file that is not there has an error number of its own, distinct from one that exists but
    // cannot be understood.
    ExpectError(ErrorNumbers::kFileNotFound, "gone.zdata: file not found",
                [&] { DataStore::Open(File("gone.zdata")); });
    std::string path = File("temp.zdata");
    DataStore::Create(path, FilledData(), "VAVoruVura");
    ExpectError(ErrorNumbers::kBadFileFormat,
                path + ": data of module \"VAVoruVura\", not of \"Tavorex3D\"",
                [&] { DataStore::Open(path, "Tavorex3D"); });
    EXPECT_EQ(DataStore::Open(path, "VAVoruVura")->DataName(), "Melting");
}

// A connection of another process that holds the file's write lock until it lets go.
class ForeignLock {
  public:
    explicit ForeignLock(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock right away and not at the first change. SQLite
        // keeps the locks of separate connections apart, so one in the same process stands in well
        // for another process.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~ForeignLock() { Release(); }
    void Release() {
        // Makes a second call harmless, so a test may release early and leave the rest to the
        // destructor.
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

  private:
    sqlite3* db_ = nullptr;
};

TEST_F(DataStoreTest, ALockHeldElsewhereKeepsEveryPointUntilItGoes) {
    auto data = FilledData();
    std::string path = File("locked.zdata");
    auto store = DataStore::Create(path, data, "Tavorex3D", {.storeMs = 50, .syncMs = 200});
    {
        ForeignLock lock(path);
        // Stays pending after the short wait that a store call allows itself, while the value is
        // already in the data object.
        Store(*data, 2, 1, 1, 1, 11.0);  // the run goes on: nothing raised, nothing dropped
        Store(*data, 2, 2, 1, 1, 12.0);
        data->SetMeasured(1, 2, true);
        // Two, not three: the flag set above waits for the lock as well but is not a point.
        EXPECT_EQ(store->PendingPoints(), 2u);
        // Store calls keep quiet about the lock, but Sync promises that the data is in the file
        // and therefore has to raise an error when its wait runs out.
        ExpectError(ErrorNumbers::kPathFileAccessError, "locked by another process",
                    [&] { store->Sync(); });
        ExpectError(ErrorNumbers::kPathFileAccessError, "2 stored point(s) are not yet in the file",
                    [&] { store->Sync(); });
        // The foreign lock keeps out writers but not readers, so the file opens in its last
        // committed state.
        EXPECT_EQ(DataStore::Open(path)->Results()[1].At(1, 1), Missing::kNumber);
    }
    Store(*data, 2, 3, 1, 1, 13.0);  // the lock is gone: everything pending goes in with it
    // The single store call after the release also brought in the two older points and the flag,
    // as the comparison shows.
    EXPECT_EQ(store->PendingPoints(), 0u);
    ExpectSameData(*data, *DataStore::Open(path));
}

TEST_F(DataStoreTest, SyncWaitsForALockThatGoesWithinItsBound) {
    auto data = FilledData();
    std::string path = File("released.zdata");
    // A bound far beyond the release, so that a loaded machine cannot make the lock outlast it.
    auto store = DataStore::Create(path, data, "Tavorex3D", {.storeMs = 50, .syncMs = 60000});
    auto lock = std::make_unique<ForeignLock>(path);
    Store(*data, 2, 4, 1, 1, 14.0);
    // The lock goes while Sync is already waiting or about to; in either order Sync has to end
    // without an error.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lock->Release();
    });
    store->Sync();
    // Joined before the lock and the other captured variables go out of scope.
    release.join();
    ExpectSameData(*data, *DataStore::Open(path));
}

TEST_F(DataStoreTest, PointsPendingAtTheEndGoInWhenTheStoreCloses) {
    auto data = FilledData();
    std::string path = File("closing.zdata");
    auto store = DataStore::Create(path, data, "Tavorex3D", {.storeMs = 50, .syncMs = 50});
    auto lock = std::make_unique<ForeignLock>(path);
    // The store call cannot write while the lock is held, so the point is still pending when the
    // lock is dropped.
    Store(*data, 1, 2, 2, 1, 22.0);
    lock.reset();
    // No store call or Sync comes after the release, which leaves the destructor as the one chance
    // to write the point.
    store.reset();
    EXPECT_EQ(DataStore::Open(path)->Results()[0].At(2, 2), 22.0);
}

// The method a data file keeps: the ordinate and units that show its values.
std::shared_ptr<HostMethodImpl> MeasuringMethod() {
    auto m = std::make_shared<HostMethodImpl>();
    m->SetName("Melting method");
    m->SetModuleID("VAVoruVura");
    m->SetVersionText("ZUNOTempScan:1.00.00");
    m->SetParam("Ordinate", ValueType::Text, "A");
    // A later test finds exactly this date in the stored text and replaces it, so the two have to
    // be changed together. The 29th of February also checks a leap day.
    m->SetParam("Created", ValueType::Date, DateTime::MakeDate(2024, 2, 29, 13, 5, 7));
    m->SetDimCount(1);
    m->SetDimDescCount(1, 1);
    m->SetDimLength(1, 2);
    m->SetDimDesc(1, 1, FieldDescImpl::Make("Temp", ValueType::Number, "Temp", "°C", "0.0"));
    m->SetDimValue(1, 1, 1, 20.0);
    m->SetDimValue(1, 1, 2, 21.0);
    return m;
}

TEST_F(DataStoreTest, TheFileAloneDescribesItsData) {
    auto method = MeasuringMethod();
    std::filesystem::create_directories(File("run"));
    // Given a whole method instead of a module name, Create keeps the method in the file and takes
    // the module ID from it.
    DataStore::Create(File("run/data.zdata"), FilledData(), *method);
    // Copied without the method file beside it.
    std::filesystem::copy_file(File("run/data.zdata"), File("copy.zdata"));
    // With the folder gone, what follows can come from nowhere but the copied file.
    std::filesystem::remove_all(File("run"));

    auto stored = DataStore::StoredMethod(File("copy.zdata"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ModuleID(), "VAVoruVura");
    EXPECT_EQ(stored->VersionText(), "ZUNOTempScan:1.00.00");
    EXPECT_EQ(stored->GetParam("Ordinate", ""), Variant("A"));
    EXPECT_EQ(stored->DimDesc(1, 1)->Unit(), "°C");
    EXPECT_EQ(DataStore::ModuleIDOf(File("copy.zdata")), "VAVoruVura");
    // Exactly the method as written.
    MethodFile::Save(*method, File("a.json"));
    MethodFile::Save(*stored, File("b.json"));
    EXPECT_EQ(ReadText(File("a.json")), ReadText(File("b.json")));
    ExpectSameData(*FilledData(), *DataStore::Open(File("copy.zdata")));
}

TEST_F(DataStoreTest, AStoredMethodWithADateOutsideTheCalendarIsRefused) {
    std::string path = File("data.zdata");
    DataStore::Create(path, FilledData(), *MeasuringMethod());
    // February has no 31st day. The text keeps its shape, so it is the calendar check that has to
    // refuse it; if the date were not found, nothing would change and the checks below would fail.
    Sql(path,
        "UPDATE meta SET value = replace(value, '2024-02-29 13:05:07', '2024-02-31 10:30:00') "
        "WHERE name = 'method'");
    ExpectError(ErrorNumbers::kBadFileFormat,
                path + ": the stored method: ", [&] { DataStore::StoredMethod(path); });
    ExpectError(ErrorNumbers::kBadFileFormat, "\"2024-02-31 10:30:00\" is not a date",
                [&] { DataStore::StoredMethod(path); });
}

TEST_F(DataStoreTest, AFileOfTheFirstVersionStillOpens) {
    // Written by the workbench before data files described themselves.
    std::string path = File("melting-v1.zdata");
    // Works on a copy, so opening it cannot alter the file kept with the tests.
    std::filesystem::copy_file(std::string(ZUNO_STORAGE_FIXTURES) + "/melting-v1.zdata", path);
    ExpectSameData(*FilledData(), *DataStore::Open(path, "VAVoruVura"));
    // A file without a stored method gives null and not an error, so callers have to check before
    // they use it.
    EXPECT_EQ(DataStore::StoredMethod(path), nullptr);
}

TEST_F(DataStoreTest, AFileOfTheSecondVersionOpensWithItsMethodAndNoTimes) {
    // Written by the workbench before data files kept when each point was stored.
    std::string path = File("melting-v2.zdata");
    std::filesystem::copy_file(std::string(ZUNO_STORAGE_FIXTURES) + "/melting-v2.zdata", path);
    auto data = DataStore::Open(path, "VAVoruVura");
    ExpectSameData(*FilledData(), *data);
    // Points without a known time read as NaN, which cannot be mistaken for a real time such as 0.
    for (const auto& r : data->Results())
        for (double t : r.times) EXPECT_TRUE(std::isnan(t));
    ASSERT_TRUE(DataStore::StoredMethod(path));
    EXPECT_EQ(DataStore::StoredMethod(path)->VersionText(), MeasuringMethod()->VersionText());
}

TEST_F(DataStoreTest, EachPointKeepsTheTimeItWasStoredAt) {
    // The host's clock: every point is stored a little later than the one before.
    double clock = 100;
    auto data = FilledData();
    // The time advances with each call, so the first point gets 100.25 and the second 100.5. The
    // points from FilledData were stored before the source was set and have no time.
    data->SetTimeSource([&clock] { return clock += 0.25; });
    std::string path = File("timed.zdata");
    {
        auto store = DataStore::Create(path, data, *MeasuringMethod());
        Store(*data, 2, 1, 3, 1, 0.5);  // committed on its own
        Store(*data, 1, 2, 2, 1, 0.6);
    }
    auto back = DataStore::Open(path);
    // Does not look at the times, which is why they are checked one by one below.
    ExpectSameData(*data, *back);
    const auto& buffer = back->Results()[1];
    const auto& lysozyme = back->Results()[0];
    EXPECT_EQ(buffer.TimeAt(1, 3), 100.25);
    EXPECT_EQ(lysozyme.TimeAt(2, 2), 100.5);
    EXPECT_TRUE(std::isnan(lysozyme.TimeAt(1, 1))) << "stored before the clock was set";
    EXPECT_TRUE(std::isnan(lysozyme.TimeAt(2, 1))) << "never stored";
    // Written whole (Create) as well as point by point.
    std::string copy = File("copy.zdata");
    // The source is the data read back from the file, so its times have to survive a second
    // writing that goes through Create and not through store calls.
    DataStore::Create(copy, back, *MeasuringMethod());
    EXPECT_EQ(DataStore::Open(copy)->Results()[0].TimeAt(2, 2), 100.5);
}

TEST_F(DataStoreTest, AFileThatCannotBeWrittenOpensReadOnly) {
    // Root may write despite the permission bits, so the test would prove nothing there.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    std::filesystem::create_directories(File("medium"));
    std::string path = File("medium/data.zdata");
    DataStore::Create(path, FilledData(), *MeasuringMethod());
    chmod(path.c_str(), 0444);
    // Closing the folder too keeps SQLite from creating its log and shared memory files beside the
    // database, as opening it normally would try to.
    chmod(File("medium").c_str(), 0555);
    ExpectSameData(*FilledData(), *DataStore::Open(path));
    EXPECT_TRUE(DataStore::StoredMethod(path));
    // Restored so that the folder can be emptied and removed after the test.
    chmod(File("medium").c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists(path + "-shm")) << "nothing written beside it";
}

TEST_F(DataStoreTest, AReadOnlyConnectionReadsAClosedFileWithoutWritingBesideIt) {
    // As on a read-only medium; the odd characters must stay part of the name.
    std::string path = File("odd?name%41#.zdata");
    DataStore::Create(path, FilledData(), "Tavorex3D");
    // Opens the database directly and not through DataStore::Open, so the read-only mode is used
    // even though the folder could be written to.
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
    EXPECT_EQ(DataReader::Meta(db)["dataName"], "Melting");
    ExpectSameData(*FilledData(), *DataReader::Data(db, DataReader::Meta(db)));
    // The connection is still open here, so a shared memory file created for it would be present.
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
}
