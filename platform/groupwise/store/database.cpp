#include "platform/groupwise/store/database.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "common/shown_value.h"

namespace groupwise::store {
namespace {

// How long a reader waits for a writer of another process before it reports the file locked.
constexpr int kBusyTimeoutMs = 500;

// How long one read transaction serves our statements: a writer of another process waits at
// most this long for the file.
constexpr std::chrono::milliseconds kReadLease{10};

// SQLite's instructions between two calls of the progress handler.
constexpr int kProgressInterval = 1000;

// A row takes at least a cell of four bytes on its page and the cell's pointer of two.
constexpr int64_t kLeastRowBytes = 6;

// The bytes of the pages the database file holds in use, by its header: its pages less those on
// its free list, no more than the file's size. A sparse tail or free pages hold no rows, and a
// header that claims more pages than the file has is not believed. Without a header that SQLite
// itself would trust (one written by a program that did not keep it), the file's size.
int64_t PageBytes(sqlite3_file* file) {
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size <= 0) return 0;
  unsigned char header[100];
  if (size < static_cast<sqlite3_int64>(sizeof header) ||
      file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK)
    return size;
  auto number = [&](int at) {
    return static_cast<int64_t>(header[at]) << 24 | static_cast<int64_t>(header[at + 1]) << 16 |
           static_cast<int64_t>(header[at + 2]) << 8 | static_cast<int64_t>(header[at + 3]);
  };
  const int64_t pageSize = header[16] == 0 && header[17] == 1 ? 65536 : (header[16] << 8 | header[17]);
  const int64_t pages = number(28);
  const int64_t freePages = number(36);
  // The count is kept only while the counter of changes agrees with the version it was written for.
  if (pageSize < 512 || pages <= 0 || number(24) != number(92) || freePages > pages) return size;
  return std::min<int64_t>(size, (pages - freePages) * pageSize);
}

// The bytes of the file as SQLite reads it: the pages the database file holds and its write-ahead
// log or journal, if any. Asked of the files themselves, which a progress handler may do while a
// statement runs.
int64_t FileBytes(sqlite3* db) {
  int64_t total = 0;
  for (const int pointer : {SQLITE_FCNTL_FILE_POINTER, SQLITE_FCNTL_JOURNAL_POINTER}) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", pointer, &file) != SQLITE_OK || !file || !file->pMethods) continue;
    if (pointer == SQLITE_FCNTL_FILE_POINTER) {
      total += PageBytes(file);
      continue;
    }
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) == SQLITE_OK && size > 0) total += size;
  }
  return total;
}

int64_t AllowedCalls(sqlite3* db, const WorkBound& bound) {
  const int64_t rows = FileBytes(db) / kLeastRowBytes;
  const int64_t scaled = rows > std::numeric_limits<int64_t>::max() / std::max<int64_t>(bound.perRow, 1)
                             ? std::numeric_limits<int64_t>::max()
                             : rows * bound.perRow;
  return std::max(bound.least, scaled) / kProgressInterval;
}

// The file is looked at again only when a statement has done more than its last size allowed:
// it may have grown since.
template <typename Work>
int StopsRunawayStatement(void* context) {
  Work& work = *static_cast<Work*>(context);
  if (++work.calls <= work.allowedCalls) return 0;
  work.allowedCalls = AllowedCalls(work.db, work.bound);
  return work.calls > work.allowedCalls;
}

// Locks, a lack of memory and failed reads or writes may pass while the file stays as it is.
bool MayPass(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL: return true;
    default: return false;
  }
}

QString Reason(sqlite3* db, int code) {
  QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("it is locked by another program (%1)").arg(text);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return QStringLiteral("it is damaged or not a post office (%1)").arg(text);
    case SQLITE_INTERRUPT:
      return QStringLiteral("it is damaged or not a post office (a query on it did not end within its bound)");
    default: return text;
  }
}

}  // namespace

bool Row::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

int64_t Row::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::optional<int64_t> Row::OptionalInt(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Int(column);
}

std::optional<double> Row::OptionalReal(int column) const {
  if (IsNull(column)) return std::nullopt;
  return sqlite3_column_double(statement_, column);
}

QString Row::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  int size = sqlite3_column_bytes(statement_, column);
  if (!text || size <= 0) return {};
  return QString::fromUtf8(text, size);
}

QByteArray Row::Blob(int column) const {
  const void* data = sqlite3_column_blob(statement_, column);
  int size = sqlite3_column_bytes(statement_, column);
  if (!data || size <= 0) return {};
  return QByteArray(static_cast<const char*>(data), size);
}

Database::Database(const QString& path, Mode mode, const WorkBound& bound) : path_(path) {
  QFileInfo info(path);
  if (mode == Mode::ReadOnly && !info.exists())
    throw StoreError(QStringLiteral("The post office file %1 cannot be opened: it does not exist.")
        .arg(ShownValue(path)));
  if (mode == Mode::ReadOnly && !info.isFile())
    throw StoreError(QStringLiteral("The post office file %1 cannot be opened: it is not a file.")
        .arg(ShownValue(path)));
  if (mode == Mode::Create && info.exists())
    throw StoreError(QStringLiteral("The post office file %1 cannot be created: it exists already.")
        .arg(ShownValue(path)));
  // A new file is never created through a link someone left at the path.
  int flags = SQLITE_OPEN_FULLMUTEX |
              (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW);
  int code = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    QString reason = Reason(db_, code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError(QStringLiteral("The post office file %1 cannot be opened: %2.").arg(ShownValue(path), reason));
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The file may come from anywhere: its schema runs nothing that is not harmless, and no
  // statement runs without end.
  for (auto [option, value] : {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                               std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}}) {
    code = sqlite3_db_config(db_, option, value, nullptr);
    if (code != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError(QStringLiteral("The post office file %1 cannot be opened: %2.")
          .arg(ShownValue(path), Reason(nullptr, code)));
    }
  }
  work_ = {db_, bound, 0, bound.least / kProgressInterval};
  sqlite3_progress_handler(db_, kProgressInterval, StopsRunawayStatement<StatementWork>, &work_);
  if (mode == Mode::ReadOnly) leaseCloser_ = std::thread([this] { CloseExpiredLeases(); });
}

Database::~Database() {
  if (leaseCloser_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    leaseChanged_.notify_all();
    leaseCloser_.join();
  }
  EndReadLease();
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void Database::Fail(const QString& doing, int code) {
  throw StoreError(QStringLiteral("The post office file %1 cannot be %2: %3.")
      .arg(ShownValue(path_), doing, Reason(db_, code)), MayPass(code));
}

sqlite3_stmt* Database::Prepared(const char* sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (code != SQLITE_OK) Fail(QStringLiteral("read"), code);
  statements_.emplace(sql, statement);
  return statement;
}

void Database::RenewReadLease() {
  const auto now = std::chrono::steady_clock::now();
  if (!sqlite3_get_autocommit(db_)) {
    if (now < leaseEnds_) return;
    EndReadLease();
  }
  // Without a transaction each statement takes its locks itself, as it always could.
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  leaseEnds_ = now + kReadLease;
  leaseChanged_.notify_all();
}

void Database::EndReadLease() {
  if (sqlite3_get_autocommit(db_)) return;
  // Nothing was written: ending it either way only lets the locks go.
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::CloseExpiredLeases() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (sqlite3_get_autocommit(db_)) {
      leaseChanged_.wait(lock);
    } else if (std::chrono::steady_clock::now() >= leaseEnds_) {
      EndReadLease();
    } else {
      leaseChanged_.wait_until(lock, leaseEnds_);
    }
  }
}

void Database::Run(const char* sql, const std::vector<SqlValue>& params, const std::function<void(const Row&)>& visit) {
  std::lock_guard lock(mutex_);
  if (leaseCloser_.joinable()) RenewReadLease();
  work_.calls = 0;
  sqlite3_stmt* statement = Prepared(sql);
  struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  } reset{statement};
  for (size_t i = 0; i < params.size(); ++i) {
    int index = static_cast<int>(i) + 1;
    const SqlValue& value = params[i];
    int code = SQLITE_OK;
    if (const auto* n = std::get_if<int64_t>(&value)) code = sqlite3_bind_int64(statement, index, *n);
    else if (const auto* r = std::get_if<double>(&value)) code = sqlite3_bind_double(statement, index, *r);
    else if (const auto* t = std::get_if<QString>(&value)) {
      QByteArray utf8 = t->toUtf8();
      code = sqlite3_bind_text64(statement, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* b = std::get_if<QByteArray>(&value))
      code = sqlite3_bind_blob64(statement, index, b->constData(), static_cast<sqlite3_uint64>(b->size()), SQLITE_TRANSIENT);
    else
      code = sqlite3_bind_null(statement, index);
    if (code != SQLITE_OK) Fail(QStringLiteral("read"), code);
  }
  for (;;) {
    int code = sqlite3_step(statement);
    if (code == SQLITE_DONE) break;
    if (code != SQLITE_ROW) Fail(sqlite3_stmt_readonly(statement) ? QStringLiteral("read") : QStringLiteral("written"), code);
    if (visit) visit(Row(statement));
  }
}

void Database::Execute(const char* sql) {
  std::lock_guard lock(mutex_);
  work_.calls = 0;
  char* message = nullptr;
  int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  sqlite3_free(message);
  if (code != SQLITE_OK) Fail(QStringLiteral("written"), code);
}

int64_t Database::DataVersion() {
  int64_t version = 0;
  Run("PRAGMA data_version", {}, [&](const Row& row) { version = row.Int(0); });
  return version;
}

int64_t Database::LastInsertId() {
  std::lock_guard lock(mutex_);
  return sqlite3_last_insert_rowid(db_);
}

}  // namespace groupwise::store
