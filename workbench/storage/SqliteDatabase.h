#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace zuno::workbench {

// A thin owner of one SQLite connection and its statements. Every failure is raised as
// "<path>: <what>: <SQLite's message>", with 321 when the file is not a database (or is
// damaged) and 75 otherwise. ReadOnly opens a file on a read-only medium too: without a
// write-ahead log beside it, the file is read as immutable (no lock, no shared memory file).
class SqliteDatabase {
  public:
    enum class Mode { Create, ReadWrite, ReadOnly };

    class Statement {
      public:
        Statement(SqliteDatabase& db, const std::string& sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        // Positions count from 1, as SQLite counts them.
        Statement& Bind(int i, double value);
        Statement& Bind(int i, int64_t value);
        Statement& Bind(int i, int32_t value) { return Bind(i, static_cast<int64_t>(value)); }
        Statement& Bind(int i, const std::string& value);
        Statement& BindNull(int i);
        // True while a row is there; a statement without rows runs to its end on the first call.
        bool Step();
        void Run();  // Step and Reset, for statements without rows
        void Reset();

        // Columns count from 0, as SQLite counts them.
        bool IsNull(int c) const;
        bool IsInteger(int c) const;
        bool IsReal(int c) const;
        bool IsText(int c) const;
        int64_t Integer(int c) const;
        double Real(int c) const;
        std::string Text(int c) const;

      private:
        SqliteDatabase& db_;
        sqlite3_stmt* stmt_ = nullptr;
        std::string sql_;
    };

    // Rolls back unless committed, so a failed write leaves the file as it was before.
    class Transaction {
      public:
        explicit Transaction(SqliteDatabase& db);  // BEGIN IMMEDIATE: takes the write lock now
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

      private:
        SqliteDatabase& db_;
        bool done_ = false;
    };

    SqliteDatabase(const std::string& path, Mode mode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // How long a statement waits for another connection's lock before it fails (busy).
    void SetBusyTimeout(int milliseconds);
    // Whether the last failure was another connection's lock, not a fault of the file.
    bool LastFailureWasLock() const { return lastFailureWasLock_; }

    void Exec(const std::string& sql);
    bool TryExec(const std::string& sql) noexcept;  // for rolling back on the way out
    // A statement prepared once and kept with the connection, for statements run per point.
    Statement& Cached(const std::string& sql);
    const std::string& Path() const { return path_; }
    [[noreturn]] void Fail(int code, const std::string& what) const;

  private:
    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, std::unique_ptr<Statement>> cache_;
    mutable bool lastFailureWasLock_ = false;
};

}  // namespace zuno::workbench
