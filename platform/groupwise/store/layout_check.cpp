/*
 * Checks an opened file against the layout by building the columns the layout's own statements
 * create in an empty in-memory database and comparing them with what the file declares. Both sides
 * are read with the same query and flattened the same way, so each table's columns compare as one
 * ordered list. Each finding raises through Refuse, which names the file.
 */
#include "platform/groupwise/store/layout_check.h"

#include <QStringList>
#include <map>

#include "common/shown_value.h"
#include "platform/groupwise/store/schema.h"

namespace groupwise::store {
namespace {

// Every column of every table as the file declares it, generated and hidden ones included.
constexpr const char* kColumnsSql =
    "SELECT m.name, c.name, c.type, c.\"notnull\", c.dflt_value, c.pk, c.hidden "
    "FROM sqlite_schema m JOIN pragma_table_xinfo(m.name) c WHERE m.type = 'table' ORDER BY m.name, c.cid";

using Columns = std::map<QString, QStringList>;

// Each column becomes one string of its six attributes joined by '|', kept in cid order, so a
// column renamed, retyped, moved, given another default or key flag changes its table's list.
void AddColumn(Columns& tables, const Row& row) {
  tables[row.Text(0)].append(QStringList{row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5), row.Text(6)}
                                 .join(u'|'));
}

// The columns the layout's own statements create.
const Columns& Expected() {
  // Built once, on the first call, by running SchemaSql on a fresh in-memory database and reading
  // it back with kColumnsSql, so the expected side is declared exactly as a file made by the same
  // statements would be.
  static const Columns expected = [] {
    Columns tables;
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, SchemaSql(), nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kColumnsSql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) AddColumn(tables, Row(statement));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return tables;
  }();
  return expected;
}

[[noreturn]] void Refuse(const Database& db, const QString& finding) {
  throw StoreError(
      QStringLiteral("The post office file %1 cannot be opened: it is damaged or not a post office (%2).")
          .arg(ShownValue(db.path()), finding));
}

}  // namespace

// Refuse throws from inside the row callback, so the scan ends at the first view, trigger or
// virtual table found.
void RefuseActiveObjects(Database& db) {
  // A virtual table has no pages of its own; an ordinary one is declared as such.
  db.Run("SELECT CASE type WHEN 'table' THEN 'virtual table' ELSE type END, name FROM sqlite_schema "
         "WHERE type IN ('view', 'trigger') OR (type = 'table' AND (rootpage = 0 OR sql NOT LIKE 'CREATE TABLE %'))",
         {}, [&](const Row& row) { Refuse(db, QStringLiteral("it holds the %1 \"%2\"")
             .arg(row.Text(0), ShownValue(row.Text(1)))); });
}

void CheckTables(Database& db) {
  Columns found;
  db.Run(kColumnsSql, {}, [&](const Row& row) { AddColumn(found, row); });
  for (const auto& [table, columns] : Expected()) {
    auto present = found.find(table);
    if (present == found.end()) Refuse(db, QStringLiteral("the table \"%1\" is missing").arg(table));
    // Refuse never returns, so present is dereferenced only when the table was found.
    if (present->second != columns)
      Refuse(db, QStringLiteral("the table \"%1\" does not have the columns of a post office").arg(table));
  }
}

}  // namespace groupwise::store
