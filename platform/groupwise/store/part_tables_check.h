// The tables that hold the parts of items (a message's recipients and categories, an address-book
// entry's fields and categories) are read by their item's key, each a table of its own key without
// a rowid. A page of such a table that lost some of its rows hands the rest back without an error,
// and no other table holds what was lost; only SQLite's check of the table's pages finds the loss.
#pragma once

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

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

// SQLite's check of the tables, which reads every page they hold, run on a connection and a thread
// of its own: the lists of a mailbox are read while it runs, and ask what it found only once they
// have been read.
class PartTablesCheck {
 public:
  PartTablesCheck(const QString& path, std::span<const PartTable> tables);
  // Stops the check where it is.
  ~PartTablesCheck();
  PartTablesCheck(const PartTablesCheck&) = delete;
  PartTablesCheck& operator=(const PartTablesCheck&) = delete;

  // What the check found, as a text for a list of items that may lack some of their parts (empty
  // when the tables pass); waits for the check to end.
  QString Finding();
  // Whether the check has ended in a failure that may pass (a lock): a later one may do better.
  bool FailedForNow();

 private:
  std::span<const PartTable> tables_;
  std::unique_ptr<Database> db_;
  std::mutex mutex_;  // guards what follows
  std::condition_variable ended_;
  bool done_ = false;
  QString finding_;
  bool passing_ = false;
  std::thread thread_;
};

}  // namespace groupwise::store
