#include <sqlite3.h>

#include <bit>
#include <limits>

#include "TempFolder.h"
#include "host/MissingValues.h"
#include "platform/DateTime.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/storage/DataStore.h"

using namespace zuno;
using namespace zuno::workbench;

namespace {

void Store(AcqDataImpl& data, int32_t sample, int32_t point, int32_t scan, ResType type, double v) {
    data.StorePoint(sample, point, scan, type, DataVectorImpl({v}), 0);
}

// Four wavelengths by three times; two samples of type 1 and one of type 3.
std::shared_ptr<AcqDataImpl> FilledData() {
    HostMethodImpl method;
    method.SetDimCount(2);
    method.SetDimDescCount(1, 1);
    method.SetDimLength(1, 4);
    method.SetDimDesc(1, 1, FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm", "0.0"));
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
    data->AddResult(1, 1, "Lysozyme");
    data->AddResult(1, 2, "Buffer");
    data->AddResult(3, 1, "Baseline");
    Store(*data, 1, 1, 1, 1, 0.1 + 0.2);
    Store(*data, 1, 4, 3, 1, -0.0);
    Store(*data, 2, 2, 2, 1, 1e-310);  // subnormal
    Store(*data, 1, 3, 1, 3, std::numeric_limits<double>::quiet_NaN());
    data->SetMeasured(1, 1, true);
    data->SetCorrectionCount(2);
    auto c = data->Correction(1);
    c->SetID("Baseline");
    c->SetName("Baseline 1");
    c->SetXDesc(FieldDescImpl::Make("Wl", ValueType::Number, "Wl", "nm"));
    c->SetYDesc(FieldDescImpl::Make("A", ValueType::Number, "Abs"));
    c->XValues()->Assign({400.0, 400.1});
    c->YValues()->Assign({0.01, Missing::kNumber});
    data->SetCorrectionTime(1, DateTime::MakeDate(2024, 5, 1, 10, 30, 0.25));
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
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a != a && b != b);
}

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
        ASSERT_EQ(x.values.size(), y.values.size());
        for (size_t i = 0; i < x.values.size(); ++i)
            EXPECT_TRUE(SameBits(x.values[i], y.values[i]))
                << x.name << " value " << i << ": " << x.values[i] << " / " << y.values[i];
    }
    ASSERT_EQ(a.CorrectionCount(), b.CorrectionCount());
    for (int32_t c = 1; c <= a.CorrectionCount(); ++c) {
        auto x = a.Correction(c), y = b.Correction(c);
        EXPECT_EQ(x->ID(), y->ID());
        EXPECT_EQ(x->Name(), y->Name());
        ExpectSameDesc(x->XDesc(), y->XDesc(), "correction x");
        ExpectSameDesc(x->YDesc(), y->YDesc(), "correction y");
        EXPECT_EQ(x->XValues()->Values(), y->XValues()->Values());
        EXPECT_EQ(x->YValues()->Values(), y->YValues()->Values());
        EXPECT_TRUE(SameBits(a.CorrectionTime(c).serial, b.CorrectionTime(c).serial));
    }
    ASSERT_EQ(a.InstrumentInfoCount(), b.InstrumentInfoCount());
    for (int32_t i = 1; i <= a.InstrumentInfoCount(); ++i) {
        auto x = a.InstrumentInfo(i), y = b.InstrumentInfo(i);
        ASSERT_EQ(x->Count(), y->Count());
        for (int32_t k = 1; k <= x->Count(); ++k) {
            ExpectSameDesc(x->Desc(k), y->Desc(k), "instrument field");
            EXPECT_EQ(x->ItemValue(k), y->ItemValue(k)) << "instrument field " << k;
        }
    }
}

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
    ExpectSameData(*data, *DataStore::Open(path));
    EXPECT_EQ(DataStore::ModuleIDOf(path), "Tavorex3D");
}

TEST_F(DataStoreTest, WhatChangesWhileAttachedIsInTheFileAtOnce) {
    auto data = FilledData();
    std::string path = File("live.zdata");
    auto store = DataStore::Create(path, data, "Tavorex3D");
    Store(*data, 2, 4, 3, 1, 42.5);
    Store(*data, 1, 1, 1, 1, 7.0);  // overwrites a stored point
    Store(*data, 5, 2, 1, 1, 1.5);  // a result made by its first point
    data->AddResult(1, 2, "Buffer renamed");
    data->SetMeasured(1, 2, true);
    data->SetMeasured(1, 1, false);
    auto c = data->Correction(2);
    c->SetID("Dark");
    c->YValues()->Assign({3.0});
    data->SetCorrectionTime(2, DateTime::MakeDate(2024, 5, 2));
    data->SetDataName("Melting 2");
    // Read while the store is still attached, as after a kill.
    ExpectSameData(*data, *DataStore::Open(path));

    // A smaller grid drops the points outside it, in the data and in the file.
    HostMethodImpl smaller;
    smaller.SetDimCount(2);
    smaller.SetDimDescCount(1, 0);
    smaller.SetDimLength(1, 2);
    smaller.SetDimLength(2, 1);
    data->InitFromMethod(smaller);
    ExpectSameData(*data, *DataStore::Open(path));

    // Filled in place without a new time: written by Sync.
    data->Correction(1)->SetName("edited");
    store->Sync();
    EXPECT_EQ(DataStore::Open(path)->Correction(1)->Name(), "edited");
}

TEST_F(DataStoreTest, TheStoreChainsTheObserversSetBeforeAndRestoresThem) {
    auto data = FilledData();
    int seen = 0;
    data->SetStoreObserver([&](ResType, int32_t, int32_t, int32_t, double) { ++seen; });
    {
        auto store = DataStore::Create(File("chain.zdata"), data);
        Store(*data, 1, 2, 2, 1, 1.0);
        EXPECT_EQ(seen, 1);
    }
    Store(*data, 1, 2, 2, 1, 2.0);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(DataStore::Open(File("chain.zdata"))->Results()[0].At(2, 2), 1.0);
}

TEST_F(DataStoreTest, CreateReplacesAnOlderFileOnlyWhenComplete) {
    std::string path = File("data.zdata");
    auto first = FilledData();
    DataStore::Create(path, first, "A");
    auto second = std::make_shared<AcqDataImpl>();
    second->SetDataName("second");
    DataStore::Create(path, second, "B");
    EXPECT_EQ(DataStore::Open(path)->DataName(), "second");
    EXPECT_EQ(DataStore::Open(path)->Results().size(), 0u);
    ExpectError(ErrorNumbers::kPathFileAccessError, "no-folder/data.zdata",
                [&] { DataStore::Create(File("no-folder/data.zdata"), first); });
}

TEST_F(DataStoreTest, FilesThatAreNotDataFilesGive321NamingTheFile) {
    std::string good = File("good.zdata");
    DataStore::Create(good, FilledData(), "Tavorex3D");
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
             std::filesystem::copy_file(good, p);
             Sql(p, "UPDATE meta SET value = 'zuno-table' WHERE name = 'format'");
         },
         "not a data file (format \"zuno-table\")"},
        {"a newer version",
         [&](const std::string& p) {
             std::filesystem::copy_file(good, p);
             Sql(p, "UPDATE meta SET value = '2' WHERE name = 'version'");
         },
         "version 2 is newer than this workbench (1)"},
        {"a point outside the grid",
         [&](const std::string& p) {
             std::filesystem::copy_file(good, p);
             Sql(p, "INSERT INTO points VALUES(1, 99, 1, 0.5)");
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
             Sql(p, "UPDATE results SET sample = 'one' WHERE result = 1");
         },
         "sample number is not an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = File("bad.zdata");
        std::filesystem::remove(path);
        c.make(path);
        ExpectError(ErrorNumbers::kBadFileFormat, path + ": ", [&] { DataStore::Open(path); });
        ExpectError(ErrorNumbers::kBadFileFormat, c.problem, [&] { DataStore::Open(path); });
    }
}

TEST_F(DataStoreTest, MissingFilesAndOtherModules) {
    ExpectError(ErrorNumbers::kFileNotFound, "gone.zdata: file not found",
                [&] { DataStore::Open(File("gone.zdata")); });
    std::string path = File("temp.zdata");
    DataStore::Create(path, FilledData(), "VAVoruVura");
    ExpectError(ErrorNumbers::kBadFileFormat,
                path + ": data of module \"VAVoruVura\", not of \"Tavorex3D\"",
                [&] { DataStore::Open(path, "Tavorex3D"); });
    EXPECT_EQ(DataStore::Open(path, "VAVoruVura")->DataName(), "Melting");
}
