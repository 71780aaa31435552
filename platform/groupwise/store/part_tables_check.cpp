/*
 * Runs each table's quick_check and turns any finding into a text for an item list. The class does
 * the same on its own read-only connection and thread, publishing the result under the mutex; a
 * connection that fails to open records its failure at once, without a thread.
 */
#include "platform/groupwise/store/part_tables_check.h"

#include <QStringList>

#include "common/shown_value.h"
#include "platform/groupwise/store/database.h"

namespace groupwise::store {
namespace {

// The first thing the check found wrong with the table; empty when it found nothing.
QString Finding(Database& db, const PartTable& table) {
  QString finding;
  db.Run(table.check, {}, [&](const Row& row) {
    // Only the first row counts; later rows of the check are read but ignored.
    if (!finding.isEmpty()) return;
    finding = row.Text(0);
    // SQLite heads the first thing it found in a schema with a line that names the schema.
    if (finding.startsWith(QLatin1String("*** "))) finding = finding.section(u'\n', 1);
  });
  // quick_check answers a single "ok" when it finds nothing, which becomes the empty text.
  return finding == QLatin1String("ok") ? QString() : finding;
}

}  // namespace

QString PartTablesDamage(Database& db, std::span<const PartTable> tables) {
  QStringList texts;
  for (const PartTable& table : tables) {
    const QString finding = Finding(db, table);
    if (finding.isEmpty()) continue;
    texts << QStringLiteral("The post office file %1 is damaged: its table %2 fails SQLite's check (%3), so items of "
                            "this folder may lack some of their %4.")
                 .arg(ShownValue(db.path()), QLatin1String(table.name), ShownValue(finding), QLatin1String(table.parts));
  }
  return texts.join(u' ');
}

QString PartTablesUncheckedText(std::span<const PartTable> tables, const QString& reason) {
  QStringList parts;
  for (const PartTable& table : tables)
    if (!parts.contains(QLatin1String(table.parts))) parts << QLatin1String(table.parts);
  return QStringLiteral("The %1 of this folder's items could not be checked against the post office file, so some may "
                        "be missing. ")
             .arg(parts.join(QStringLiteral(" and "))) +
         reason;
}

PartTablesCheck::PartTablesCheck(const QString& path, std::span<const PartTable> tables) : tables_(tables) {
  try {
    db_ = std::make_unique<Database>(path, Database::Mode::ReadOnly);
  } catch (const StoreError& e) {
    finding_ = PartTablesUncheckedText(tables_, e.text());
    passing_ = e.passing();
    done_ = true;
    return;
  }
  // The thread reads db_ and tables_, set before it starts, and writes the result only under the
  // lock, notifying after the lock is released.
  thread_ = std::thread([this] {
    QString finding;
    bool passing = false;
    try {
      finding = PartTablesDamage(*db_, tables_);
    } catch (const StoreError& e) {
      finding = PartTablesUncheckedText(tables_, e.text());
      passing = e.passing();
    }
    {
      std::lock_guard lock(mutex_);
      finding_ = finding;
      passing_ = passing;
      done_ = true;
    }
    ended_.notify_all();
  });
}

PartTablesCheck::~PartTablesCheck() {
  // The thread is joinable only when the connection opened; interrupting it first means the join
  // need not wait for the check to read every page.
  if (!thread_.joinable()) return;
  db_->Interrupt();
  thread_.join();
}

QString PartTablesCheck::Finding() {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return done_; });
  return finding_;
}

bool PartTablesCheck::FailedForNow() {
  std::lock_guard lock(mutex_);
  // A check still running is not a failure, so the caller keeps it.
  return done_ && passing_;
}

}  // namespace groupwise::store
