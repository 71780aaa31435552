// The tables that hold the parts of items (a message's recipients and categories, an address-book
// entry's fields and categories) are read by their item's key, each a table of its own key without
// a rowid. A page of such a table that lost some of its rows hands the rest back without an error,
// and no other table holds what was lost; only SQLite's check of the table's pages finds the loss.
#pragma once

#include <QString>
#include <span>

namespace groupwise::store {

class Database;

struct PartTable {
  const char* check;  // SQLite's check of the table alone
  const char* name;   // the table
  const char* parts;  // what its rows are to an item
};

inline constexpr PartTable kMessagePartTables[] = {
    {"PRAGMA quick_check(recipients)", "recipients", "recipients"},
    {"PRAGMA quick_check(message_categories)", "message_categories", "categories"},
};
inline constexpr PartTable kEntryPartTables[] = {
    {"PRAGMA quick_check(entry_fields)", "entry_fields", "fields"},
    {"PRAGMA quick_check(entry_categories)", "entry_categories", "categories"},
};

// What SQLite's check finds in the tables, as a text for a list of items that may lack some of
// their parts; empty when every table passes. Raises StoreError when a check cannot run to its end.
QString PartTablesDamage(Database& db, std::span<const PartTable> tables);
// The text for a list of items when the tables could not be checked; the reason is the store's text.
QString PartTablesUncheckedText(std::span<const PartTable> tables, const QString& reason);

}  // namespace groupwise::store
