#include "tools/postoffice/testing/store_damage.h"

#include <sqlite3.h>

#include <QFile>
#include <QtEndian>
#include <optional>
#include <stdexcept>
#include <utility>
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
  sqlite3_prepare_v2(db, "SELECT pageno, ncell, pgsize FROM dbstat WHERE name = ?1 AND (?2 IS NULL OR pagetype = ?2) "
                     "ORDER BY path",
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

// A variable-length integer of the file format: 7 bits a byte, high bit set while more follow,
// all 8 bits of a ninth.
uint64_t ReadVarint(const QByteArray& bytes, qsizetype& at) {
  uint64_t value = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= bytes.size()) Fail(QStringLiteral("a page ends inside a number"));
    const auto byte = static_cast<uint8_t>(bytes[at++]);
    if (i == 8) return (value << 8) | byte;
    value = (value << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) return value;
  }
  return value;
}

// The bytes a value of a record's serial type takes.
qsizetype ValueSize(uint64_t serialType) {
  static constexpr qsizetype kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
  if (serialType < 10) return kSizes[serialType];
  if (serialType < 12) Fail(QStringLiteral("a record holds a reserved serial type"));
  return static_cast<qsizetype>((serialType - 12) / 2);
}

int64_t ReadInteger(const QByteArray& bytes, qsizetype at, uint64_t serialType) {
  if (serialType == 8 || serialType == 9) return static_cast<int64_t>(serialType - 8);
  if (serialType < 1 || serialType > 6) Fail(QStringLiteral("an index key holds no integer where one was asked for"));
  const qsizetype size = ValueSize(serialType);
  if (at + size > bytes.size()) Fail(QStringLiteral("a page ends inside a value"));
  int64_t value = static_cast<int8_t>(bytes[at]);
  for (qsizetype i = 1; i < size; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Where one integer of an index entry lies within its page.
struct KeyValue {
  qsizetype offset;  // of the value, or of its serial type when the type alone holds it
  uint64_t serialType;
};

// The column's value in the entry of the row, on a page of an index whose page header starts at
// headerAt; nothing when the page holds no entry of the row.
std::optional<KeyValue> FindKeyValue(const QByteArray& page, int64_t headerAt, int64_t rowid, int column) {
  constexpr uint8_t kInnerIndexPage = 0x02, kLeafIndexPage = 0x0A;
  const auto type = static_cast<uint8_t>(page[static_cast<qsizetype>(headerAt)]);
  if (type != kInnerIndexPage && type != kLeafIndexPage) Fail(QStringLiteral("a page of the index is of another kind"));
  const qsizetype cells = qFromBigEndian<quint16>(page.constData() + headerAt + 3);
  const qsizetype pointers = headerAt + (type == kInnerIndexPage ? 12 : 8);
  for (qsizetype cell = 0; cell < cells; ++cell) {
    qsizetype at = qFromBigEndian<quint16>(page.constData() + pointers + 2 * cell);
    if (type == kInnerIndexPage) at += 4;  // the child page's number
    // Keys longer than this would go on over other pages.
    if (ReadVarint(page, at) > static_cast<uint64_t>((page.size() - 12) * 64 / 255 - 23))
      Fail(QStringLiteral("an index key is too long to change here"));
    const qsizetype record = at;
    const qsizetype headerEnd = record + static_cast<qsizetype>(ReadVarint(page, at));
    std::vector<std::pair<qsizetype, uint64_t>> types;  // where each serial type lies, and the type
    while (at < headerEnd) {
      const qsizetype typeAt = at;
      types.emplace_back(typeAt, ReadVarint(page, at));
    }
    if (column < 0 || static_cast<size_t>(column) >= types.size())
      Fail(QStringLiteral("the index has no column %1").arg(column));
    std::vector<qsizetype> valueAt;
    for (qsizetype value = headerEnd; const auto& [typeAt, serialType] : types) {
      valueAt.push_back(value);
      value += ValueSize(serialType);
    }
    // The row's id closes every entry of an index.
    if (ReadInteger(page, valueAt.back(), types.back().second) != rowid) continue;
    const auto [typeAt, serialType] = types[column];
    return KeyValue{serialType == 8 || serialType == 9 ? typeAt : valueAt[column], serialType};
  }
  return std::nullopt;
}

// What overwrites the value: the bytes it took, or its serial type where that alone said 0 or 1.
QByteArray WrittenValue(const KeyValue& key, int64_t value) {
  if (key.serialType == 8 || key.serialType == 9) {
    if (value != 0 && value != 1) Fail(QStringLiteral("the value %1 does not fit where 0 or 1 was").arg(value));
    return QByteArray(1, static_cast<char>(8 + value));
  }
  const qsizetype size = ValueSize(key.serialType);
  const int bits = static_cast<int>(size * 8);
  if (bits < 64 && (value < -(int64_t{1} << (bits - 1)) || value >= (int64_t{1} << (bits - 1))))
    Fail(QStringLiteral("the value %1 does not fit in %2 bytes").arg(value).arg(size));
  QByteArray bytes(size, '\0');
  for (qsizetype i = size - 1; i >= 0; --i, value >>= 8) bytes[i] = static_cast<char>(value & 0xFF);
  return bytes;
}

// The rowid of the row of the index's table that the condition selects, and the expression's
// value.
std::pair<int64_t, int64_t> RowAndValue(const QString& path, const char* index, const QString& row,
                                        const QString& value) {
  sqlite3* db = nullptr;
  std::optional<std::pair<int64_t, int64_t>> found;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    QString table;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT tbl_name FROM sqlite_schema WHERE type = 'index' AND name = ?1", -1, &statement,
                       nullptr);
    sqlite3_bind_text(statement, 1, index, -1, SQLITE_STATIC);
    if (sqlite3_step(statement) == SQLITE_ROW)
      table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    const QString sql = QStringLiteral("SELECT rowid, %1 FROM \"%2\" WHERE %3").arg(value, table, row);
    if (!table.isEmpty() && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      found.emplace(sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  if (!found) Fail(QStringLiteral("no row of the index %1's table where %2").arg(QString::fromUtf8(index), row));
  return *found;
}

// The rowid of the table's row that the condition selects.
int64_t RowId(const QString& path, const char* table, const char* row) {
  sqlite3* db = nullptr;
  std::optional<int64_t> found;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    const QString sql =
        QStringLiteral("SELECT rowid FROM \"%1\" WHERE %2").arg(QString::fromUtf8(table), QString::fromUtf8(row));
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      found = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  if (!found) Fail(QStringLiteral("no row of %1 where %2").arg(QString::fromUtf8(table), QString::fromUtf8(row)));
  return *found;
}

// Where the serial type of the column lies in the row's record, on a leaf page of a table whose
// page header starts at headerAt; nothing when the page holds no such row.
std::optional<qsizetype> FindSerialType(const QByteArray& page, int64_t headerAt, int64_t rowid, int column) {
  constexpr uint8_t kLeafTablePage = 0x0D;
  if (static_cast<uint8_t>(page[static_cast<qsizetype>(headerAt)]) != kLeafTablePage)
    Fail(QStringLiteral("a leaf page of the table is of another kind"));
  const qsizetype cells = qFromBigEndian<quint16>(page.constData() + headerAt + 3);
  for (qsizetype cell = 0; cell < cells; ++cell) {
    qsizetype at = qFromBigEndian<quint16>(page.constData() + headerAt + 8 + 2 * cell);
    const uint64_t payload = ReadVarint(page, at);
    if (static_cast<int64_t>(ReadVarint(page, at)) != rowid) continue;
    // The longest value one byte of serial type can claim must run past the record.
    constexpr uint64_t kLongestOneByteText = 0x7F;
    if (payload >= static_cast<uint64_t>(ValueSize(kLongestOneByteText)))
      Fail(QStringLiteral("the row's record is too long to damage so"));
    const qsizetype headerEnd = at + static_cast<qsizetype>(ReadVarint(page, at));
    for (int i = 0; at < headerEnd; ++i) {
      const qsizetype typeAt = at;
      ReadVarint(page, at);
      if (i == column) {
        if (at - typeAt != 1) Fail(QStringLiteral("the column's serial type takes more than one byte"));
        return typeAt;
      }
    }
    Fail(QStringLiteral("the table has no column %1").arg(column));
  }
  return std::nullopt;
}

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
  // A reader of the file holds it for a few milliseconds at a time.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_busy_timeout(db, 10000) != SQLITE_OK ||
      sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    failure = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_close(db);
  if (!failure.isEmpty()) Fail(QStringLiteral("%1: %2").arg(path, failure));
}

void DamagePages(const QString& path, const char* tableOrIndex, DamagedPages which) {
  int64_t pageSize = 0;
  const char* type = which == DamagedPages::Overflow ? "overflow" : which == DamagedPages::FirstLeaf ? "leaf" : nullptr;
  std::vector<Page> pages = PagesOf(path, tableOrIndex, type, pageSize);
  // By their path down the tree: the first leaf holds the lowest keys.
  if (which == DamagedPages::FirstLeaf) pages.resize(1);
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

void ChangeIndexKey(const QString& path, const IndexKeyChange& change) {
  const char* index = change.index;
  const auto [rowid, value] = RowAndValue(path, index, QString::fromUtf8(change.row), QString::fromUtf8(change.value));
  int64_t pageSize = 0;
  // An index keeps entries on its inner pages as well as on its leaves.
  std::vector<Page> pages = PagesOf(path, index, nullptr, pageSize);
  QFile file(path);
  OpenForWriting(file);
  for (const Page& page : pages) {
    if (!file.seek((page.number - 1) * pageSize)) Fail(QStringLiteral("cannot read ") + path);
    const QByteArray bytes = file.read(pageSize);
    const std::optional<KeyValue> found =
        FindKeyValue(bytes, HeaderOffset(page, pageSize) - (page.number - 1) * pageSize, rowid, change.column);
    if (!found) continue;
    const QByteArray written = WrittenValue(*found, value);
    Write(file, (page.number - 1) * pageSize + found->offset, written);
    MoveChangeCounter(file);
    return;
  }
  Fail(QStringLiteral("the index %1 holds no entry for the row %2").arg(QString::fromUtf8(index)).arg(rowid));
}

void DamageRowValue(const QString& path, const RowValueDamage& damage) {
  const int64_t rowid = RowId(path, damage.table, damage.row);
  int64_t pageSize = 0;
  std::vector<Page> pages = PagesOf(path, damage.table, "leaf", pageSize);
  QFile file(path);
  OpenForWriting(file);
  for (const Page& page : pages) {
    if (!file.seek((page.number - 1) * pageSize)) Fail(QStringLiteral("cannot read ") + path);
    const QByteArray bytes = file.read(pageSize);
    const std::optional<qsizetype> found =
        FindSerialType(bytes, HeaderOffset(page, pageSize) - (page.number - 1) * pageSize, rowid, damage.column);
    if (!found) continue;
    Write(file, (page.number - 1) * pageSize + *found, QByteArray(1, '\x7f'));
    MoveChangeCounter(file);
    return;
  }
  Fail(QStringLiteral("the table %1 holds no row %2").arg(QString::fromUtf8(damage.table)).arg(rowid));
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
