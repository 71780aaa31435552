// bench_hostile_post_office: the work of the costliest content a post office may hold within its
// bounds, each on its own: a message of 9,000 recipients written as MIME, a flat tree of 20,000
// folders walked, a tree 10,000 levels deep read, a MIME copy of 200,000 parts refused, and a
// login checked against the strongest hash allowed; and the opening of a large post office with
// the first look-up of a folder's items (which counts the messages' table once), and the tree of
// one with 20,000 folders without a place in it. Prints seconds each and the peak memory.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "bench/common/own_figures.h"
#include "formats/mime/eml_file.h"
#include "formats/mime/part_count.h"
#include "platform/groupwise/mime_renderer.h"
#include "platform/groupwise/store/password_hash.h"
#include "platform/groupwise/store/post_office.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

using postoffice::Id;
using postoffice::PostOfficeBuilder;

// Builds a post office of one user, fills it, and opens it again for reading.
std::shared_ptr<groupwise::store::PostOffice> Built(const QString& path,
                                                    const std::function<void(PostOfficeBuilder&, Id root)>& fill) {
  {
    PostOfficeBuilder builder(path, QStringLiteral("BENCH"));
    const Id user =
        builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    fill(builder, builder.RootFolder(user));
    builder.Commit();
  }
  return groupwise::store::PostOffice::Open(path);
}

// Opens the post office and reads its folder tree, as a login does.
void TopFolder(const QString& path) {
  auto office = groupwise::store::PostOffice::Open(path);
  office->RootFolder(office->FindUser(QStringLiteral("u"))->id);
}

void Report(const char* what, const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  std::printf("%-52s %8.3f s\n", what, timer.nsecsElapsed() / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;

  auto addressed = Built(dir.filePath(QStringLiteral("recipients.db")), [](PostOfficeBuilder& b, Id root) {
    postoffice::MessageSpec message;
    message.subject = QStringLiteral("Many recipients");
    for (int i = 0; i < 9000; ++i)
      message.recipients.push_back({QStringLiteral("R%1").arg(i), QStringLiteral("r%1@example.org").arg(i), i % 3});
    b.AddMessage(root, message);
  });
  const groupwise::store::FolderRecord addressedRoot =
      *addressed->RootFolder(addressed->FindUser(QStringLiteral("u"))->id);
  Report("message of 9,000 recipients written as MIME", [&] {
    groupwise::RenderMime(*addressed, addressed->Message(addressed->FolderMessages(addressedRoot).ids.front()));
  });

  auto wide = Built(dir.filePath(QStringLiteral("wide.db")), [](PostOfficeBuilder& b, Id root) {
    for (int i = 0; i < 20000; ++i) b.AddFolder(root, QStringLiteral("F%1").arg(i), 0);
  });
  Report("20,000 sibling folders walked", [&] {
    const groupwise::store::FolderRecord root = *wide->RootFolder(wide->FindUser(QStringLiteral("u"))->id);
    for (groupwise::store::RowId child : wide->ChildFolders(root.id)) wide->ChildFolders(child);
  });

  const QString deepPath = dir.filePath(QStringLiteral("deep.db"));
  Built(deepPath, [](PostOfficeBuilder& b, Id root) {
    for (int level = 1; level < 10000; ++level) root = b.AddFolder(root, QStringLiteral("L%1").arg(level), 0);
  });
  Report("post office 10,000 levels deep opened, its tree read", [&] { TopFolder(deepPath); });

  std::string raw = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
  for (int i = 0; i < 200000; ++i) raw += "--b\r\n\r\nx\r\n";
  Report("MIME copy of 200,000 parts counted to its refusal", [&] { mime::CountMimeParts(raw, mime::kMaxMimeParts); });

  Report("password checked against a yescrypt hash of count 7", [] {
    groupwise::store::VerifyPassword(QStringLiteral("p"), QStringLiteral("$y$jBT$TsOD8nvhBjeGo4RpnXpbP0$x"));
  });

  const QString large = dir.filePath(QStringLiteral("large.db"));
  Built(large, [](PostOfficeBuilder& b, Id root) {
    for (int f = 0; f < 20; ++f) {
      const Id folder = b.AddFolder(root, QStringLiteral("F%1").arg(f), 0);
      for (int i = 0; i < 5000; ++i) {
        postoffice::MessageSpec message;
        message.subject = QStringLiteral("Message %1").arg(i);
        message.bodyPlain = QString(500 + (i * 37) % 8000, u'b');
        b.AddMessage(folder, message);
      }
    }
  });
  const double largeMb = QFileInfo(large).size() / 1e6;
  Report(qPrintable(QStringLiteral("post office of 100,000 messages (%1 MB), a folder looked up").arg(largeMb, 0, 'f', 0)),
         [&] {
           auto office = groupwise::store::PostOffice::Open(large);
           const groupwise::store::FolderRecord top = *office->RootFolder(office->FindUser(QStringLiteral("u"))->id);
           office->FolderMessages(*office->Folder(office->ChildFolders(top.id).front()));
         });

  const QString lost = dir.filePath(QStringLiteral("lost.db"));
  Built(lost, [](PostOfficeBuilder& b, Id root) {
    for (int i = 0; i < 20000; ++i) b.AddFolder(root, QStringLiteral("F%1").arg(i), 0);
  });
  sqlite3* db = nullptr;
  sqlite3_open(lost.toUtf8().constData(), &db);
  sqlite3_exec(db, "UPDATE folders SET parent = id WHERE parent IS NOT NULL", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  Report("post office of 20,000 folders without a place, its tree read", [&] { TopFolder(lost); });

  std::printf("peak memory %.1f MB\n", bench::PeakRssMb());
  return 0;
}
