// bench_part_tables_check [messages]: builds post offices of a quarter of the messages and of all
// of them, each message with four recipients and two categories, and times SQLite's check of the
// tables of the messages' parts as the first list of items runs it. Prints the rows checked, the
// seconds and the rows per second of each: the cost grows with the rows.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "platform/groupwise/store/database.h"
#include "platform/groupwise/store/part_tables_check.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

void Build(const QString& path, int messages) {
  postoffice::PostOfficeBuilder builder(path, QStringLiteral("BENCH"));
  const postoffice::Id user =
      builder.AddUser({QStringLiteral("bench"), QStringLiteral("Bench"), QStringLiteral("b@x"), QStringLiteral("p")});
  const postoffice::Id folder = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Inbox"), 0);
  for (int i = 0; i < messages; ++i) {
    postoffice::MessageSpec m;
    m.subject = QStringLiteral("Message %1").arg(i);
    for (int r = 0; r < 4; ++r)
      m.recipients.push_back({QStringLiteral("Reader %1").arg(i % 1000 + r), QStringLiteral("r%1@bench.test").arg(r)});
    m.categories = QStringList{QStringLiteral("Blue"), QStringLiteral("Green")};
    builder.AddMessage(folder, m);
  }
  builder.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  const int messages = argc > 1 ? std::atoi(argv[1]) : 200000;
  QTemporaryDir dir;
  std::printf("%12s %12s %10s %14s %10s\n", "messages", "part rows", "seconds", "rows/s", "file MB");
  for (const int count : {messages / 4, messages}) {
    const QString path = dir.filePath(QStringLiteral("po-%1.db").arg(count));
    Build(path, count);
    groupwise::store::Database db(path, groupwise::store::Database::Mode::ReadOnly);
    QElapsedTimer timer;
    timer.start();
    const QString damage = groupwise::store::PartTablesDamage(db, groupwise::store::kMessagePartTables);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!damage.isEmpty()) std::printf("unexpected damage: %s\n", qPrintable(damage));
    const double rows = count * 6.0;
    std::printf("%12d %12.0f %10.3f %14.0f %10.1f\n", count, rows, seconds, rows / seconds,
                QFileInfo(path).size() / 1e6);
  }
  return 0;
}
