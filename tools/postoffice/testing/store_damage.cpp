#include "tools/postoffice/testing/store_damage.h"

#include <sqlite3.h>

#include <QFile>
#include <QtEndian>
#include <stdexcept>
#include <vector>

namespace postoffice::testing {
namespace {

[[noreturn]] void Fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

struct Page {
  int64_t number;
  int64_t cells;
};

// The pages of the table or index, by SQLite's own account of the file.
std::vector<Page> PagesOf(const QString& path, const char* name, const char* type, int64_t& pageSize) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    Fail(QStringLiteral("cannot open %1").arg(path));
  }
  std::vector<Page> pages;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT pageno, ncell, pgsize FROM dbstat WHERE name = ?1 AND (?2 IS NULL OR pagetype = ?2)",
                     -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
  if (type) sqlite3_bind_text(statement, 2, type, -1, SQLITE_STATIC);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    pages.push_back({sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1)});
    pageSize = sqlite3_column_int64(statement, 2);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  if (pages.empty()) Fail(QStringLiteral("%1 holds no such pages of %2").arg(path, QString::fromUtf8(name)));
  return pages;
}

void Write(QFile& file, int64_t offset, const QByteArray& bytes) {
  if (!file.seek(offset) || file.write(bytes) != bytes.size()) Fail(QStringLiteral("cannot write ") + file.fileName());
}

// Where the page's header starts: the first page carries the file's header before its own.
int64_t HeaderOffset(const Page& page, int64_t pageSize) { return (page.number - 1) * pageSize + (page.number == 1 ? 100 : 0); }

void OpenForWriting(QFile& file) {
  if (!file.open(QIODevice::ReadWrite)) Fail(QStringLiteral("cannot write ") + file.fileName());
}

void MoveChangeCounter(QFile& file) {
  constexpr int64_t kChangeCounter = 24;
  if (!file.seek(kChangeCounter)) Fail(QStringLiteral("cannot read ") + file.fileName());
  QByteArray counter = file.read(4);
  quint32 value = qFromBigEndian<quint32>(counter.constData()) + 1;
  qToBigEndian(value, counter.data());
  Write(file, kChangeCounter, counter);
}

}  // namespace

void EditStore(const QString& path, const QString& sql) {
  sqlite3* db = nullptr;
  QString failure;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    failure = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_close(db);
  if (!failure.isEmpty()) Fail(QStringLiteral("%1: %2").arg(path, failure));
}

void DamagePages(const QString& path, const char* tableOrIndex, DamagedPages which) {
  int64_t pageSize = 0;
  const std::vector<Page> pages =
      PagesOf(path, tableOrIndex, which == DamagedPages::Overflow ? "overflow" : nullptr, pageSize);
  QFile file(path);
  OpenForWriting(file);
  for (const Page& page : pages) {
    // An overflow page starts with the number of the next: one far beyond the file. Any other
    // starts with its type, which no page has.
    const QByteArray bytes = which == DamagedPages::Overflow ? QByteArray("\x7f\xff\xff\xff", 4) : QByteArray(8, '\xa5');
    Write(file, which == DamagedPages::Overflow ? (page.number - 1) * pageSize : HeaderOffset(page, pageSize), bytes);
  }
  MoveChangeCounter(file);
}

void DropIndexEntries(const QString& path, const char* index) {
  int64_t pageSize = 0;
  std::vector<Page> pages = PagesOf(path, index, "leaf", pageSize);
  const Page& page = pages.front();
  if (page.cells < 2) Fail(QStringLiteral("the index %1 has too few entries to drop some").arg(QString::fromUtf8(index)));
  QByteArray cells(2, '\0');
  qToBigEndian(static_cast<quint16>(page.cells / 2), cells.data());
  QFile file(path);
  OpenForWriting(file);
  Write(file, HeaderOffset(page, pageSize) + 3, cells);
  MoveChangeCounter(file);
}

}  // namespace postoffice::testing
