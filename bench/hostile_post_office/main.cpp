// bench_hostile_post_office: the work of the costliest content a post office may hold within its
// bounds, each on its own: a message of 9,000 recipients written as MIME, a flat tree of 20,000
// folders walked, a tree 10,000 levels deep read, a MIME copy of 200,000 parts refused, and a
// login checked against the strongest hash allowed; and the opening of a large post office with
// the first look-up of a folder's items (which counts the messages' and attachments' tables
// once), and the tree of one with 20,000 folders without a place in it; a message whose subject
// is 200,000,000 characters long read, its MIME copy refused; and an address-book entry whose
// display text is 200,000,000 characters long listed, its text refused. Prints seconds each, the
// peak memory while that message and that entry were read, and the peak memory of the whole run.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "bench/common/own_figures.h"
#include "bench/common/process_figures.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/exceptions.h"
#include "formats/mime/eml_file.h"
#include "formats/mime/mime_cost.h"
#include "platform/groupwise/mime_renderer.h"
#include "platform/groupwise/objects/objects.h"
#include "platform/groupwise/store/password_hash.h"
#include "platform/groupwise/store/post_office.h"
#include "platform/members/groupwise.h"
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

// A change behind the builder's back, as a hostile file holds it.
void Edit(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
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
        if (i % 5 == 0)
          message.attachments.push_back({QStringLiteral("a.bin"), QByteArray(2000 + (i * 53) % 6000, 'a'), {}, {}, nullptr});
        b.AddMessage(folder, message);
      }
    }
  });
  const double largeMb = QFileInfo(large).size() / 1e6;
  Report(qPrintable(QStringLiteral("post office of 100,000 messages and 20,000 attachments (%1 MB), a folder looked up")
                        .arg(largeMb, 0, 'f', 0)),
         [&] {
           auto office = groupwise::store::PostOffice::Open(large);
           const groupwise::store::FolderRecord top = *office->RootFolder(office->FindUser(QStringLiteral("u"))->id);
           office->FolderMessages(*office->Folder(office->ChildFolders(top.id).front()));
         });

  const QString lost = dir.filePath(QStringLiteral("lost.db"));
  Built(lost, [](PostOfficeBuilder& b, Id root) {
    for (int i = 0; i < 20000; ++i) b.AddFolder(root, QStringLiteral("F%1").arg(i), 0);
  });
  Edit(lost, "UPDATE folders SET parent = id WHERE parent IS NOT NULL");
  Report("post office of 20,000 folders without a place, its tree read", [&] { TopFolder(lost); });

  const QString longSubject = dir.filePath(QStringLiteral("subject.db"));
  Built(longSubject, [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, {}); });
  Edit(longSubject, "UPDATE messages SET subject = replace(hex(zeroblob(100000000)), '00', 'SS')");
  bench::ResetPeak(QCoreApplication::applicationPid());
  Report("message of a 200,000,000-character subject refused", [&] {
    auto office = groupwise::store::PostOffice::Open(longSubject);
    const groupwise::store::FolderRecord top = *office->RootFolder(office->FindUser(QStringLiteral("u"))->id);
    try {
      groupwise::RenderMime(*office, office->Message(office->FolderMessages(top).ids.front()));
    } catch (const com::DispatchException&) {
    }
  });
  std::printf("peak memory while it was read %.1f MB\n", bench::PeakMegabytes(QCoreApplication::applicationPid()));

  const QString longEntry = dir.filePath(QStringLiteral("entry.db"));
  Built(longEntry, [](PostOfficeBuilder& b, Id root) {
    b.AddEntry(b.FolderAddressBook(b.AddFolder(root, QStringLiteral("Contacts"), 14)), {QStringLiteral("e"), {}, {}, {}, {}});
  });
  Edit(longEntry, "UPDATE entries SET display_text = replace(hex(zeroblob(100000000)), '00', 'DD') WHERE display_text = 'e'");
  bench::ResetPeak(QCoreApplication::applicationPid());
  Report("address-book entry of a 200,000,000-character display text refused", [&] {
    auto office = groupwise::store::PostOffice::Open(longEntry);
    const groupwise::store::UserRecord user = *office->FindUser(QStringLiteral("u"));
    const groupwise::store::FolderRecord contacts =
        *office->Folder(office->ChildFolders(office->RootFolder(user.id)->id).front());
    for (groupwise::store::RowId id : office->Entries(*contacts.addressBook, user.id, contacts.name).ids) {
      com::DispatchDriver entry(groupwise::MakeEntry(office, id));
      try {
        entry.GetProperty(groupwise::member::entry::kDisplayText);
      } catch (const com::DispatchException&) {
      }
    }
  });
  std::printf("peak memory while it was read %.1f MB\n", bench::PeakMegabytes(QCoreApplication::applicationPid()));

  std::printf("peak memory %.1f MB\n", bench::PeakRssMb());
  return 0;
}
