// The store's connection to a post office file: no statement runs without end, yet one that goes
// over a whole table is bounded by the work that table needs; a reader never keeps another
// program's writer out for long.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/groupwise/store/database.h"
#include "platform/groupwise/store/item_census.h"
#include "platform/groupwise/store/schema.h"

namespace groupwise::store {
namespace {

TEST(Database, AStatementWithoutEndIsStoppedWithTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  Database db(path, Database::Mode::Create);
  struct Case {
    const char* label;
    const char* sql;
    int64_t count;  // -1: stopped
  } cases[] = {
      {"a million rows", "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000000) "
                         "SELECT count(*) FROM r", 1000000},
      {"endless", "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int64_t count = -1;
    try {
      db.Run(c.sql, {}, [&](const Row& row) { count = row.Int(0); });
      EXPECT_EQ(count, c.count);
    } catch (const StoreError& e) {
      EXPECT_EQ(c.count, -1);
      EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
      EXPECT_TRUE(e.text().contains(QLatin1String("did not end within its bound"))) << e.text().toStdString();
    }
  }
}

// A census of the messages of a post office larger than one fixed bound of work allows: the bound
// of its statements grows with the file, so the census reads every row, while a statement
// without end is still stopped.
TEST(Database, AWholeTableIsReadWhateverItsSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  // A small bound stands for the real one, over as few rows as it allows: their census alone takes
  // twice the bound.
  const WorkBound bound{300'000, WorkBound{}.perRow};
  constexpr int64_t kMessages = 40'000;
  {
    Database create(path, Database::Mode::Create);
    create.Execute(SchemaSql());
    create.Execute("BEGIN; INSERT INTO users(id, user_id, display_name, email, password_hash, trash_name) "
                   "VALUES (1, 'u', 'U', 'u@x', '', 'Trash'); "
                   "INSERT INTO folders(id, user, parent, position, name, type) VALUES (1, 1, NULL, 0, 'U', 1); "
                   "COMMIT;");
    create.Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
               "INSERT INTO messages(user, folder, in_trash, position, item_id, class_name, box_type, subject, "
               "sender_display, sender_name, sender_address, sender_type, exclude, mail_flag, priority, body_plain, "
               "body_rtf) SELECT 1, CASE WHEN i % 10 = 0 THEN NULL ELSE 1 END, i % 10 = 0, i, 'I' || i, "
               "'GW.MESSAGE.MAIL', 1, 's', '', '', '', '', 0, 1, 2, '', '' FROM n",
               {kMessages});
  }
  Database db(path, Database::Mode::ReadOnly, bound);
  int64_t rows = 0;
  db.Run("SELECT count(*) FROM messages NOT INDEXED", {}, [&](const Row& row) { rows = row.Int(0); });
  ASSERT_EQ(rows, kMessages);
  const ItemCensus census(db);
  EXPECT_EQ(census.Folder(1).count, kMessages * 9 / 10);
  EXPECT_EQ(census.Trash(1).count, kMessages / 10);
  try {
    db.Run("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r");
    ADD_FAILURE() << "a statement without end ended";
  } catch (const StoreError& e) {
    EXPECT_TRUE(e.text().contains(QLatin1String("did not end within its bound"))) << e.text().toStdString();
    EXPECT_FALSE(e.passing());
  }
}

// The bound grows with the pages that hold rows, not with the file's size: a sparse tail (which
// SQLite's check passes) or pages set free raise no statement's bound.
TEST(Database, ATailWithoutRowsRaisesNoBound) {
  struct Case {
    const char* label;
    std::function<void(const QString&)> change;
  };
  const Case cases[] = {
      {"as written", [](const QString&) {}},
      {"a sparse tail of 1 GB",
       [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.resize(file.size() + (int64_t{1} << 30)));
       }},
      {"20 MB of pages set free",
       [](const QString& path) {
         sqlite3* writer = nullptr;
         ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(writer,
                                "CREATE TABLE filler(b BLOB); INSERT INTO filler VALUES (zeroblob(20000000)); "
                                "DROP TABLE filler;",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(writer);
       }},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = dir.filePath(QString::fromUtf8(c.label) + QStringLiteral(".db"));
    {
      Database create(path, Database::Mode::Create);
      create.Execute(SchemaSql());
    }
    ASSERT_NO_FATAL_FAILURE(c.change(path));
    // A million steps take some ten million of SQLite's instructions: far beyond a bound of 300,000
    // for the file's few pages, far within one for a gigabyte.
    Database db(path, Database::Mode::ReadOnly, WorkBound{300'000, WorkBound{}.perRow});
    try {
      db.Run("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000000) "
             "SELECT count(*) FROM r");
      ADD_FAILURE() << "the statement ran past the bound of the file's pages";
    } catch (const StoreError& e) {
      EXPECT_TRUE(e.text().contains(QLatin1String("did not end within its bound"))) << e.text().toStdString();
    }
  }
}

// Between its statements a reader holds the file's read lock only for a moment: a writer that
// waits for it (as any program writing a post office does) gets in, and the reader then sees
// what was written.
TEST(Database, AReaderLetsAWaitingWriterInAndSeesItsRows) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    Database create(path, Database::Mode::Create);
    create.Execute("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1);");
  }
  Database reader(path, Database::Mode::ReadOnly);
  auto count = [&] {
    int64_t rows = -1;
    reader.Run("SELECT count(*) FROM t", {}, [&](const Row& row) { rows = row.Int(0); });
    return rows;
  };
  ASSERT_EQ(count(), 1);

  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
  sqlite3_busy_timeout(writer, 5000);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sqlite3_exec(writer, "INSERT INTO t VALUES (2)", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(writer);
    EXPECT_EQ(count(), i + 2);
  }
  sqlite3_close(writer);
}

}  // namespace
}  // namespace groupwise::store
