// The store's connection to a post office file: no statement runs without end.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace groupwise::store
