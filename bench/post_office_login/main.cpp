// bench_post_office_login: what a login costs as a post office grows, on a small post office and
// a multi-GB one side by side (its messages carry large MIME copies, as mail with attachments
// does; it is built on the fly and removed at the end):
//  - Tidemark started and logged in through the real Wellhead, until the folder tree shows;
//  - the GroupWise stand-in's login alone (the mailbox opened and its folder tree read), with the
//    right password and with a wrong one;
//  - the largest folder's items looked up (the first look-up makes the census of the messages'
//    table that checks the indexes) and looked up again.
// Each with the file in the page cache ("warm") and dropped from it first ("cold"); the stand-in's
// figures with the bytes its process read from files.
//
//   bench_post_office_login [GB] [folder]   (3 GB in $TMPDIR unless given)
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/application/tidemark_app.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "bench/common/tidemark_session.h"
#include "common/testing/bytes_read.h"
#include "platform/com/exceptions.h"
#include "platform/groupwise/login.h"
#include "platform/groupwise/register.h"
#include "platform/ui/scripted_dialog_service.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

constexpr int kFolders = 20;
constexpr int kMimeBytes = 100 * 1024;
constexpr int kWaitMs = 10 * 60 * 1000;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("p");
const QString kOnlineSwitch = QStringLiteral("/ipa-bench.local/ipp-1677");

struct PostOffice {
  QString file;
  QString config;
  double megabytes = 0;
};

// One user with kFolders folders of mail; each message carries a MIME copy of kMimeBytes and a
// body of a few KB, until the file holds the bytes asked for.
PostOffice Build(const QString& folder, qint64 bytes) {
  QDir().mkpath(folder);
  PostOffice office{folder + "/postoffice.db", folder + "/client.conf", 0};
  {
    postoffice::PostOfficeBuilder builder(office.file, QStringLiteral("BENCH"));
    const postoffice::Id user = builder.AddUser({kUser, QStringLiteral("Bench"), QStringLiteral("bench@x"), kPassword});
    std::vector<postoffice::Id> folders;
    for (int f = 0; f < kFolders; ++f)
      folders.push_back(builder.AddFolder(builder.RootFolder(user), QStringLiteral("Folder %1").arg(f), 0));
    const qint64 messages = std::max<qint64>(kFolders, bytes / (kMimeBytes + 3000));
    postoffice::MessageSpec message;
    message.rawMime = QByteArray(kMimeBytes, 'm');
    for (qint64 i = 0; i < messages; ++i) {
      message.subject = QStringLiteral("Message %1").arg(i);
      message.bodyPlain = QString(1000 + (i * 37) % 4000, u'b');
      builder.AddMessage(folders[i % kFolders], message);
    }
    builder.Commit();
  }
  bench::WriteClientConfig(office.file, kUser);
  office.megabytes = QFileInfo(office.file).size() / 1e6;
  return office;
}

// The file's pages leave the page cache, as after a restart or when other files pushed them out.
void DropFromPageCache(const QString& file) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

struct Figure {
  double seconds = -1;
  qint64 bytesRead = -1;
};

Figure Measure(const std::function<void()>& work) {
  const qint64 before = common::testing::BytesReadSoFar();
  QElapsedTimer timer;
  timer.start();
  work();
  return {timer.nsecsElapsed() / 1e9, common::testing::BytesReadSoFar() - before};
}

void WalkTree(groupwise::store::PostOffice& office, groupwise::store::RowId folder) {
  for (groupwise::store::RowId child : office.ChildFolders(folder)) WalkTree(office, child);
}

// The stand-in's login and folder tree; a wrong password ends at its refusal.
void LogIn(const PostOffice& office, const QString& password) {
  qputenv("KELVARA_GW_CONFIG", QFile::encodeName(office.config));
  try {
    groupwise::Mailbox mailbox = groupwise::OpenMailbox(kUser, kOnlineSwitch, password);
    WalkTree(*mailbox.office, mailbox.office->RootFolder(mailbox.user.id)->id);
  } catch (const com::DispatchException&) {
  }
}

// Tidemark started until the mailbox shows in its folder tree, then shut down; Wellhead reads the
// file in a process of its own. No time when it did not log in.
Figure TidemarkLogin(const PostOffice& office, const QString& work) {
  qputenv("KELVARA_GW_CONFIG", QFile::encodeName(office.config));
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService scoped(dialogs);
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<CTidemarkApp> app = bench::StartLoggedIn(QStringLiteral(MAILWRIGHT_LIBRARY), work, dialogs, kWaitMs);
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (!app) return {};
  app->mainFrame()->bridge()->OnShutdownReader();
  return {seconds, -1};
}

// The largest folder's items looked up twice in one login: the first look-up makes the census
// of the messages' table that checks the indexes, the second uses it.
void LookUpLargestFolder(const PostOffice& office, bool cold) {
  qputenv("KELVARA_GW_CONFIG", QFile::encodeName(office.config));
  groupwise::Mailbox mailbox = groupwise::OpenMailbox(kUser, kOnlineSwitch, kPassword);
  groupwise::store::PostOffice& store = *mailbox.office;
  const groupwise::store::FolderRecord folder =
      *store.Folder(store.ChildFolders(store.RootFolder(mailbox.user.id)->id).front());
  if (cold) DropFromPageCache(office.file);
  size_t items = 0;
  const Figure first = Measure([&] { items = store.FolderMessages(folder).ids.size(); });
  const Figure second = Measure([&] { store.FolderMessages(folder); });
  std::printf("a folder of %zu items looked up, %s: first %.3f s (%lld KB read), again %.3f s (%lld KB read)\n", items,
              cold ? "cold" : "warm", first.seconds, static_cast<long long>(first.bytesRead / 1024), second.seconds,
              static_cast<long long>(second.bytesRead / 1024));
  std::fflush(stdout);
}

void PrintRow(const char* what, const Figure& small, const Figure& large) {
  auto bytes = [](qint64 b) { return b < 0 ? QStringLiteral("-") : QStringLiteral("%1 KB").arg(b / 1024); };
  std::printf("%-44s %9.3f s %12s   %9.3f s %12s\n", what, small.seconds, qPrintable(bytes(small.bytesRead)),
              large.seconds, qPrintable(bytes(large.bytesRead)));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const double gigabytes = argc > 1 ? std::atof(argv[1]) : 3.0;
  const QString place = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
  if (gigabytes <= 0) {
    std::fprintf(stderr, "usage: bench_post_office_login [GB] [folder]\n");
    return 2;
  }
  QTemporaryDir dir(place + "/post-office-login-XXXXXX");
  if (!dir.isValid()) {
    std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(place));
    return 1;
  }
  bench::UsePrivateFolders(dir.path());
  groupwise::Register();

  QElapsedTimer timer;
  timer.start();
  const PostOffice small = Build(dir.filePath("small"), 1'000'000);
  const PostOffice large = Build(dir.filePath("large"), static_cast<qint64>(gigabytes * 1e9));
  std::printf("post offices built in %.0f s: %.1f MB and %.0f MB\n\n", timer.elapsed() / 1000.0, small.megabytes,
              large.megabytes);
  std::printf("%-44s %26s   %26s\n", "", qPrintable(QStringLiteral("small (%1 MB)").arg(small.megabytes, 0, 'f', 1)),
              qPrintable(QStringLiteral("large (%1 MB)").arg(large.megabytes, 0, 'f', 0)));

  bool loggedIn = true;
  for (const bool cold : {false, true}) {
    const QString state = QLatin1String(cold ? "cold" : "warm");
    // Small, then large; the warm figures come from a second run, after the first brought the
    // pages in.
    auto side = [&](const std::function<Figure(const PostOffice&)>& work) {
      if (!cold) {
        work(small);
        work(large);
      }
      std::pair<Figure, Figure> figures;
      for (Figure* figure : {&figures.first, &figures.second}) {
        const PostOffice& office = figure == &figures.first ? small : large;
        if (cold) DropFromPageCache(office.file);
        *figure = work(office);
        loggedIn = loggedIn && figure->seconds >= 0;
      }
      return figures;
    };
    const auto [tidemarkSmall, tidemarkLarge] =
        side([&](const PostOffice& office) { return TidemarkLogin(office, dir.path()); });
    PrintRow(qPrintable("Tidemark started and logged in, " + state), tidemarkSmall, tidemarkLarge);
    const auto [rightSmall, rightLarge] =
        side([&](const PostOffice& office) { return Measure([&] { LogIn(office, kPassword); }); });
    PrintRow(qPrintable("login and folder tree, " + state), rightSmall, rightLarge);
    const auto [wrongSmall, wrongLarge] =
        side([&](const PostOffice& office) { return Measure([&] { LogIn(office, QStringLiteral("wrong")); }); });
    PrintRow(qPrintable("login with a wrong password, " + state), wrongSmall, wrongLarge);
  }

  std::printf("\nthe large post office:\n");
  for (const bool cold : {true, false}) LookUpLargestFolder(large, cold);
  return loggedIn ? 0 : 1;
}
