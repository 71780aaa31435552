// The store's connection to a post office file: no statement runs without end, and a reader
// never keeps another program's writer out for long.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QTemporaryDir>

#include "platform/groupwise/store/database.h"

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
