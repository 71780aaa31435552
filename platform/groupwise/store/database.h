// A SQLite connection to one post office file, with its statements prepared once and run
// under one lock so that a connection can serve callers on several threads. A read-only
// connection runs its statements inside read transactions of a few milliseconds each: taking
// and checking the file's locks for every statement cost more than most statements.
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

namespace groupwise::store {

// A failure of the store; the text names the file and says what went wrong.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const QString& text, bool passing = false)
      : std::runtime_error(text.toStdString()), text_(text), passing_(passing) {}
  const QString& text() const { return text_; }
  // Whether the failure may pass with the file as it is: another program held it locked, or
  // memory or the disk failed for a moment. Any other failure is the file's own.
  bool passing() const { return passing_; }

 private:
  QString text_;
  bool passing_;
};

// How much work one statement may do before it is stopped as one that would not end: at least
// `least` of SQLite's instructions, and `perRow` for each row the file could hold, so that a
// statement that goes over a whole table is bounded by the work that table can need.
struct WorkBound {
  int64_t least = 100'000'000;
  int64_t perRow = 32;
};

using SqlValue = std::variant<std::monostate, int64_t, double, QString, QByteArray>;

// One result row as the statement left it; reading a column checks its index.
class Row {
 public:
  explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
  bool IsNull(int column) const;
  int64_t Int(int column) const;
  std::optional<int64_t> OptionalInt(int column) const;
  std::optional<double> OptionalReal(int column) const;
  QString Text(int column) const;
  QByteArray Blob(int column) const;

 private:
  sqlite3_stmt* statement_;
};

class Database {
 public:
  enum class Mode { ReadOnly, Create };

  // Opens the file; Create makes a new, empty file and refuses one that exists.
  Database(const QString& path, Mode mode, const WorkBound& bound = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& path() const { return path_; }

  // Runs one statement with its parameters and hands every row to the visitor. A statement that
  // runs beyond its WorkBound, far longer than any of a post office of the file's size needs, is
  // stopped and raises.
  void Run(const char* sql, const std::vector<SqlValue>& params = {},
           const std::function<void(const Row&)>& visit = {});
  // Stops the statement running now, from any thread; it raises as one beyond its bound does.
  void Interrupt() { sqlite3_interrupt(db_); }
  // Several statements without parameters (schema, transactions).
  void Execute(const char* sql);
  // Moves whenever another connection has changed the file since this one last read it.
  int64_t DataVersion();
  int64_t LastInsertId();

 private:
  sqlite3_stmt* Prepared(const char* sql);
  [[noreturn]] void Fail(const QString& doing, int code);
  // The lock held: the statement about to run gets a read transaction, the one open unless
  // its time is up.
  void RenewReadLease();
  // The lock held: ends the read transaction, if one is open, which lets writers in.
  void EndReadLease();
  // The lease closer's thread: ends each read transaction when its time is up, so that an idle
  // connection never keeps writers out.
  void CloseExpiredLeases();

  QString path_;
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
  // The work of the statement running now, in calls of the progress handler.
  struct StatementWork {
    sqlite3* db = nullptr;
    WorkBound bound;
    int64_t calls = 0;
    int64_t allowedCalls = 0;  // for the file's size when last looked at
  };
  StatementWork work_;
  std::chrono::steady_clock::time_point leaseEnds_;
  std::condition_variable leaseChanged_;
  bool closing_ = false;
  std::thread leaseCloser_;  // read-only connections only
};

}  // namespace groupwise::store
