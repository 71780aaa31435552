// bench_message_census: a healthy post office of 500 users holding 1,000,000 and then 10,000,000
// messages (one attachment to every tenth), built straight into its SQLite file in a temporary
// folder and removed after. For each: the first look-up of one user's folder, which counts the
// messages' and attachments' tables once, and a look-up of another user's folder after it; seconds
// each, and the peak memory of the first look-up. Cost grows with the rows, the memory with the
// folders and attachments.
//
// Then a post office in use: an export of 2,000,000 items of the first users (each read with its
// attachments and recipients, as Wellhead reads them) from a post office of 2,000,000 messages
// (with an argument, of that many and nothing else), once alone and once while another connection
// delivers a message to the last user every 2 s; items/s of each, the reads that failed, and the
// deliveries made and those that timed out.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "bench/common/process_figures.h"
#include "platform/groupwise/store/post_office.h"
#include "platform/groupwise/store/schema.h"
#include "platform/members/groupwise_values.h"

namespace {

constexpr int64_t kUsers = 500;
// About as many items as the export in use reads, of the first users.
constexpr int64_t kExportedItems = 2'000'000;

void Exec(sqlite3* db, const QString& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "cannot build the post office: %s\n", message ? message : "?");
    std::exit(1);
  }
}

// Users 1..500, each with a top folder (ids 1..500) and a mailbox folder (ids 501..1000) that holds
// its share of the messages; rows go in the order of every index, as a large file is best built.
void Build(const QString& path, int64_t messages) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) std::exit(1);
  Exec(db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144; BEGIN;"));
  Exec(db, QString::fromLatin1(groupwise::store::SchemaSql()));
  Exec(db, QStringLiteral("INSERT INTO meta(key, value) VALUES ('format', '%1'), ('version', '%2'), ('name', 'BENCH');")
               .arg(QLatin1String(groupwise::store::kFormatName), QLatin1String(groupwise::store::kFormatVersion)));
  Exec(db, QStringLiteral("INSERT INTO address_books(id, name, is_system) VALUES (1, 'GroupWise Address Book', 1);"));
  Exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO users(id, user_id, display_name, email, password_hash, trash_name) "
                          "SELECT i, 'u' || i, 'User ' || i, 'u' || i || '@x', '', 'Trash' FROM n;")
               .arg(kUsers));
  Exec(db, QStringLiteral("INSERT INTO folders(id, user, parent, position, name, type) "
                          "SELECT id, id, NULL, 0, display_name, %1 FROM users;"
                          "INSERT INTO folders(id, user, parent, position, name, type) "
                          "SELECT id + %2, id, id, 1, 'Mailbox', %3 FROM users;")
               .arg(groupwise::folder_type::kRoot)
               .arg(kUsers)
               .arg(groupwise::folder_type::kMailbox));
  const int64_t perUser = messages / kUsers;
  Exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                          "INSERT INTO messages(id, user, folder, in_trash, position, item_id, class_name, box_type, "
                          "subject, sender_display, sender_name, sender_address, sender_type, created, exclude, "
                          "mail_flag, priority, body_plain, body_rtf) "
                          "SELECT i + 1, i / %2 + 1, i / %2 + 1 + %3, 0, i, substr('00000000000' || i, -11) || '.BENCH.100.1.0.1@1', "
                          "'GW.MESSAGE.MAIL', 1, 'Message ' || i, 'Sender', 'Sender', 'sender@example.org', 'SMTP', "
                          "45000.5, 0, 1, 2, 'A short body of a message, as most are.', '' FROM n;")
               .arg(messages)
               .arg(perUser)
               .arg(kUsers));
  Exec(db, QStringLiteral("INSERT INTO attachments(message, position, name, type, mime_type, content_id, content) "
                          "SELECT id, 0, 'note.txt', 1, 'text/plain', '', x'00' FROM messages WHERE id % 10 = 0;"));
  Exec(db, QStringLiteral("COMMIT;"));
  sqlite3_close(db);
}

double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

void Measure(const QString& folder, int64_t messages) {
  const QString path = QStringLiteral("%1/po%2.db").arg(folder).arg(messages);
  QElapsedTimer timer;
  timer.start();
  Build(path, messages);
  const double built = Seconds(timer);
  const qint64 self = QCoreApplication::applicationPid();
  bench::ResetPeak(self);
  timer.restart();
  auto office = groupwise::store::PostOffice::Open(path);
  const groupwise::store::UserRecord user = *office->FindUser(QStringLiteral("u1"));
  const groupwise::store::FolderRecord mailbox = *office->Folder(office->ChildFolders(office->RootFolder(user.id)->id).front());
  const groupwise::store::ItemIds first = office->FolderMessages(mailbox);
  const double census = Seconds(timer);
  const double peak = bench::PeakMegabytes(self);
  timer.restart();
  const groupwise::store::ItemIds other = office->FolderMessages(*office->Folder(kUsers * 2));
  const double next = Seconds(timer);
  if (!first.unchecked.isEmpty() || !other.unchecked.isEmpty()) {
    std::printf("%lld messages: unchecked: %s\n", static_cast<long long>(messages),
                qPrintable(first.unchecked + other.unchecked));
    std::exit(1);
  }
  std::printf("%9lld messages (%5.0f MB file, built in %5.1f s): census and first folder %7.3f s, peak %6.1f MB; "
              "next folder %6.3f s (%zu and %zu items)\n",
              static_cast<long long>(messages), static_cast<double>(QFileInfo(path).size()) / 1e6, built, census, peak,
              next, first.ids.size(), other.ids.size());
  office.reset();
  QFile::remove(path);
}

// Another program delivering mail: a message with an attachment to the last user every interval,
// each in a transaction of its own, until stopped.
class Delivery {
 public:
  Delivery(const QString& path, std::chrono::milliseconds interval) {
    thread_ = std::thread([this, path, interval] {
      sqlite3* db = nullptr;
      if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) std::exit(1);
      sqlite3_busy_timeout(db, 5000);
      std::unique_lock lock(mutex_);
      while (!cv_.wait_for(lock, interval, [this] { return stop_; })) {
        const QString sql =
            QStringLiteral("BEGIN IMMEDIATE; INSERT INTO messages(user, folder, in_trash, position, item_id, "
                           "class_name, box_type, subject, sender_display, sender_name, sender_address, sender_type, "
                           "exclude, mail_flag, priority, body_plain, body_rtf) VALUES (%1, %2, 0, %3, 'delivered %3', "
                           "'GW.MESSAGE.MAIL', 1, 'Delivered', 'Sender', 'Sender', 'sender@example.org', 'SMTP', 0, "
                           "1, 2, 'A delivered body.', ''); INSERT INTO attachments(message, position, name, type, "
                           "mime_type, content_id, content) VALUES (last_insert_rowid(), 0, 'note.txt', 1, "
                           "'text/plain', '', x'00'); COMMIT;")
                .arg(kUsers)
                .arg(kUsers * 2)
                .arg(delivered_ + timedOut_);
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
          ++delivered_;
        } else {
          ++timedOut_;
          sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
      }
      sqlite3_close(db);
    });
  }
  ~Delivery() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  int delivered() const { return delivered_; }
  int timedOut() const { return timedOut_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::atomic<int> delivered_{0};
  std::atomic<int> timedOut_{0};
  std::thread thread_;
};

// Reads the items of the first users as an export does; items/s. A read that fails (the file
// locked by the writer past the reader's wait) is counted and the export goes on, as Wellhead's.
double Export(const QString& path, int64_t messages, int64_t& items, int64_t& failed) {
  auto office = groupwise::store::PostOffice::Open(path);
  QElapsedTimer timer;
  timer.start();
  items = 0;
  failed = 0;
  const int64_t users = std::clamp<int64_t>(kExportedItems / std::max<int64_t>(messages / kUsers, 1), 1, kUsers);
  for (int64_t user = 1; user <= users; ++user) {
    groupwise::store::ItemIds listed;
    for (int attempt = 0; attempt < 10 && listed.ids.empty(); ++attempt) {
      try {
        listed = office->FolderMessages(*office->Folder(kUsers + user));
      } catch (const groupwise::store::StoreError&) {
        ++failed;
      }
    }
    for (const groupwise::store::RowId id : listed.ids) {
      try {
        const groupwise::store::MessageRecord message = office->Message(id);
        office->Attachments(message);
        office->Recipients(id);
        ++items;
      } catch (const groupwise::store::StoreError&) {
        ++failed;
      }
    }
  }
  return static_cast<double>(items) / Seconds(timer);
}

void MeasureInUse(const QString& folder, int64_t messages) {
  const QString path = QStringLiteral("%1/in-use%2.db").arg(folder).arg(messages);
  Build(path, messages);
  int64_t items = 0, failed = 0;
  const double alone = Export(path, messages, items, failed);
  std::printf("export of %lld items from %lld messages: %8.0f items/s alone (%lld reads failed)\n",
              static_cast<long long>(items), static_cast<long long>(messages), alone, static_cast<long long>(failed));
  double busy = 0;
  int delivered = 0, timedOut = 0;
  {
    Delivery delivery(path, std::chrono::milliseconds(2000));
    busy = Export(path, messages, items, failed);
    delivered = delivery.delivered();
    timedOut = delivery.timedOut();
  }
  std::printf("export of %lld items from %lld messages: %8.0f items/s with a delivery every 2 s "
              "(%lld reads failed; %d delivered, %d timed out)\n",
              static_cast<long long>(items), static_cast<long long>(messages), busy, static_cast<long long>(failed),
              delivered, timedOut);
  QFile::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (argc > 1) {
    MeasureInUse(dir.path(), std::atoll(argv[1]));
    return 0;
  }
  for (const int64_t messages : {int64_t{1'000'000}, int64_t{10'000'000}}) Measure(dir.path(), messages);
  MeasureInUse(dir.path(), 2'000'000);
  return 0;
}
