#include "workbench/storage/SqliteDatabase.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::workbench {

namespace {

// A file name as an SQLite URI: '%', '?' and '#' are escaped so that they stay part of the name.
std::string ImmutableUri(const std::string& path) {
    // An unescaped '?' would begin the parameters and '#' would end the name. The name "a#1.db"
    // becomes "file:a%231.db?immutable=1", as '#' is 0x23 and its two halves give the digits 2 and
    // 3.
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path, Mode mode) : path_(path) {
    // Only Create may make a new file; the other two modes fail when there is none.
    int flags = mode == Mode::Create      ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                : mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE
                                          : SQLITE_OPEN_READONLY;
    std::string name = path;
    // On a read-only medium a file in write-ahead-log mode cannot get its shared-memory file;
    // with no log to fold in, nothing can change it, so it is read as immutable.
    if (mode == Mode::ReadOnly && !std::filesystem::exists(path + "-wal")) {
        name = ImmutableUri(path);
        flags |= SQLITE_OPEN_URI;
    }
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and its message says
        // more; the connection is null only when there was no memory for it.
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // The destructor does not run when a constructor throws, so the connection has to be
        // closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        Raise(ErrorNumbers::kPathFileAccessError, path_ + ": cannot be opened: " + message);
    }
    // Keeps result codes to their primary values, which Fail compares with: an extended busy code
    // would not equal SQLITE_BUSY.
    sqlite3_extended_result_codes(db_, 0);
    // Another connection (a reader while a run writes) may hold a lock for a moment.
    sqlite3_busy_timeout(db_, 2000);
}

SqliteDatabase::~SqliteDatabase() {
    cache_.clear();  // statements first: a connection with open statements does not close
    sqlite3_close(db_);
}

SqliteDatabase::Statement& SqliteDatabase::Cached(const std::string& sql) {
    auto it = cache_.find(sql);
    // The statement is prepared before it enters the map, so SQL that fails to prepare leaves no
    // entry. A statement found again comes back as its last user left it, so it must have been
    // reset before new values are bound.
    if (it == cache_.end()) it = cache_.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
    return *it->second;
}

void SqliteDatabase::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

namespace {

// Why the system refuses to write to the database at path, when it is a full disk or the
// process's file-size limit; "" for any other reason. The library's own error number is not
// kept reliably across its clean-up, so the conditions are looked at directly.
std::string WriteRefusal(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::absolute(path, ec).parent_path();
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0) return "disk full";
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        constexpr uintmax_t kSlack = 1 << 16;  // a write of a few pages crosses the limit
        for (const std::string& file : {path, path + "-wal", path + "-journal"}) {
            const uintmax_t size = fs::file_size(file, ec);
            if (!ec && size + kSlack >= limit.rlim_cur)
                return "file too large: the file-size limit is " + std::to_string(limit.rlim_cur) +
                       " bytes";
        }
    }
    return {};
}

}  // namespace

void SqliteDatabase::Fail(int code, const std::string& what) const {
    lastFailureWasLock_ = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    bool badFile = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    // The library says "disk I/O error" for a write the system refused: name the reason.
    if (code == SQLITE_FULL || code == SQLITE_IOERR) {
        const std::string reason = WriteRefusal(path_);
        if (!reason.empty())
            Raise(ErrorNumbers::kPathFileAccessError, path_ + ": " + what + " (" + reason + ")");
    }
    Raise(badFile ? ErrorNumbers::kBadFileFormat : ErrorNumbers::kPathFileAccessError,
          path_ + ": " + (badFile ? "not a data file (" : what + " (") + sqlite3_errmsg(db_) + ")");
}

void SqliteDatabase::Exec(const std::string& sql) {
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc, "cannot run \"" + sql + "\"");
}

bool SqliteDatabase::TryExec(const std::string& sql) noexcept {
    // Reports failure by its result alone, as the Transaction destructor must not throw. It also
    // leaves the lock flag of the original failure untouched.
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteDatabase::Transaction::Transaction(SqliteDatabase& db) : db_(db) {
    // If this raises, no transaction was begun, and the destructor that would roll back does not
    // run.
    db_.Exec("BEGIN IMMEDIATE");
}

SqliteDatabase::Transaction::~Transaction() {
    if (!done_) db_.TryExec("ROLLBACK");
}

void SqliteDatabase::Transaction::Commit() {
    db_.Exec("COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    done_ = true;
}

SqliteDatabase::Statement::Statement(SqliteDatabase& db, const std::string& sql)
    : db_(db), sql_(sql) {
    int rc = sqlite3_prepare_v2(db.db_, sql.c_str(), -1, &stmt_, nullptr);
    // A failed prepare leaves the statement null, so nothing needs finalizing although the
    // destructor is skipped.
    if (rc != SQLITE_OK) db_.Fail(rc, "cannot prepare \"" + sql + "\"");
}

SqliteDatabase::Statement::~Statement() { sqlite3_finalize(stmt_); }

SqliteDatabase::Statement& SqliteDatabase::Statement::Bind(int i, double value) {
    sqlite3_bind_double(stmt_, i, value);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::Bind(int i, int64_t value) {
    sqlite3_bind_int64(stmt_, i, value);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::Bind(int i, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be a temporary. The explicit
    // size keeps zero bytes inside the text.
    sqlite3_bind_text(stmt_, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::BindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
}

bool SqliteDatabase::Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Resetting ends the failed run, so the statement does not stay active while the error travels
    // up; the connection keeps the message for Fail.
    sqlite3_reset(stmt_);
    db_.Fail(rc, "cannot run \"" + sql_ + "\"");
}

void SqliteDatabase::Statement::Run() {
    Step();
    Reset();
}

void SqliteDatabase::Statement::Reset() {
    sqlite3_reset(stmt_);
    // A reset alone keeps the old values; clearing them makes a parameter that is not bound next
    // time NULL.
    sqlite3_clear_bindings(stmt_);
}

bool SqliteDatabase::Statement::IsNull(int c) const {
    // Ask for the type before reading the column as another one: after a conversion SQLite no
    // longer defines what it reports.
    return sqlite3_column_type(stmt_, c) == SQLITE_NULL;
}
bool SqliteDatabase::Statement::IsInteger(int c) const {
    return sqlite3_column_type(stmt_, c) == SQLITE_INTEGER;
}
bool SqliteDatabase::Statement::IsReal(int c) const {
    return sqlite3_column_type(stmt_, c) == SQLITE_FLOAT;
}
bool SqliteDatabase::Statement::IsText(int c) const {
    return sqlite3_column_type(stmt_, c) == SQLITE_TEXT;
}

int64_t SqliteDatabase::Statement::Integer(int c) const { return sqlite3_column_int64(stmt_, c); }

double SqliteDatabase::Statement::Real(int c) const { return sqlite3_column_double(stmt_, c); }

std::string SqliteDatabase::Statement::Text(int c) const {
    // The text must be fetched before its size, since fetching may convert the value and change
    // the byte count. NULL gives "", so only IsNull tells it from an empty text.
    const unsigned char* text = sqlite3_column_text(stmt_, c);
    int n = sqlite3_column_bytes(stmt_, c);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n))
                : std::string();
}

}  // namespace zuno::workbench
