// Listing speed:
//  - Wellhead's routines alone: a folder of the largest size listed (as under Wellhead's item
//    dialog, which takes the progress) and transferred with the session's routines, the rows and
//    summaries going through the window layer to a second process (this program started again)
//    that takes them and asks for nothing.
//  - Tidemark's item list: folders of 1,000, 10,000 and 100,000 items selected in the folder
//    tree of the real Tidemark window, listed by the real Wellhead through the bridge, timed until
//    the listing is over and every row is in the list; the largest listing's rate is printed
//    beside Wellhead's own.
//  - Tidemark's folder tree: Add GroupWise for mailboxes of 2,500, 5,000, 10,000 and 20,000
//    sibling folders, timed until the tree shows them all.
// Each prints its rate and, for Tidemark, the longest time its event loop was held meanwhile; then
// the peak memory of this process (where Tidemark runs) before and after the listings.
//
//   bench_folder_listing [largest folder] [largest tree]   (100000 and 20000 unless given)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "app/application/tidemark_app.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/views/folder_view.h"
#include "app/views/item_view.h"
#include "bench/common/own_figures.h"
#include "bench/common/tidemark_session.h"
#include "platform/groupwise/register.h"
#include "platform/members/groupwise_values.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/win/messages.h"
#include "reader/session/gw_session.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

constexpr int kListSizes[] = {1000, 10000, 100000};
constexpr int kTreeSizes[] = {2500, 5000, 10000, 20000};
constexpr int kWaitMs = 30 * 60 * 1000;
constexpr int kReportRows = 0x7F01;
constexpr int kReportSummaries = 0x7F02;
constexpr int kQuit = 0x7F03;

QString ListFolderName(int items) { return QStringLiteral("Items %1").arg(items); }
QString TreeUser(int folders) { return QStringLiteral("tree%1").arg(folders); }
QString TreeUserName(int folders) { return QStringLiteral("Tree %1").arg(folders); }

int RunBridge(QCoreApplication& app, const QString& title) {
  qintptr rows = 0, summaries = 0;
  win::Window window(title);
  window.setCopyDataHandler([&](quintptr, const win::CopyDataStruct& data) -> qintptr {
    switch (data.dwData) {
      case reader::RDN_LISTROW: return rows += data.cbData / sizeof(reader::ST_GW_LIST_ROW);
      case reader::RDN_ITEMINFO: return ++summaries;
      case kReportRows: return rows;
      case kReportSummaries: return summaries;
      case kQuit: QCoreApplication::quit(); return 0;
      default: return 0;
    }
  });
  return app.exec();
}

qintptr Ask(const QString& title, int code) {
  win::CopyDataStruct data{static_cast<quint64>(code), 0, nullptr};
  return win::SendCopyData(win::FindWindow(title), code, data);
}

// User "bench" with a folder of each listing size below its Mailbox; a user per tree size with
// that many sibling folders below its Mailbox, made in shuffled name order.
QString BuildPostOffice(const QString& folder, const std::vector<int>& listSizes, const std::vector<int>& treeSizes) {
  const QString file = folder + "/bench.db";
  postoffice::PostOfficeBuilder builder(file, QStringLiteral("BENCH"));
  namespace folder_type = groupwise::folder_type;
  const postoffice::Id mailbox = bench::AddBenchMailbox(builder);
  for (int items : listSizes) {
    const postoffice::Id listed = builder.AddFolder(mailbox, ListFolderName(items), folder_type::kPersonal);
    for (int i = 0; i < items; ++i) {
      postoffice::MessageSpec message;
      message.subject = QStringLiteral("Message %1").arg(i);
      message.senderDisplay = QStringLiteral("Sender %1").arg(i % 97);
      message.created = 45000.0 + i / 1440.0;
      builder.AddMessage(listed, message);
    }
  }
  std::mt19937 random(17);
  for (int folders : treeSizes) {
    const postoffice::Id owner = builder.AddUser({TreeUser(folders), TreeUserName(folders),
                                                  TreeUser(folders) + "@test.example", QStringLiteral("pw")});
    const postoffice::Id top =
        builder.AddFolder(builder.RootFolder(owner), QStringLiteral("Mailbox"), folder_type::kMailbox);
    std::vector<int> order(folders);
    for (int i = 0; i < folders; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order)
      builder.AddFolder(top, QStringLiteral("Folder %1").arg(i, 5, 10, QLatin1Char('0')), folder_type::kPersonal);
  }
  builder.Commit();
  return file;
}

// Stands in for Wellhead's item dialog: takes the listing's progress and counts its rows.
class CountingItemDialog : public reader::ItemDialogWindow {
 public:
  void PostListProgress(int code, int value) override {
    if (code == reader::LPN_ROW) rows += value;
  }
  int rows = 0;
};

struct AloneRates {
  bool ok = false;
  double rowsPerSecond = 0;
};

// Wellhead's routines on their own, against a bridge process that only counts.
AloneRates RunSessionAlone(const QString& work, int items) {
  const QString bridgeTitle = QStringLiteral("bench-bridge-%1").arg(QCoreApplication::applicationPid());
  QProcess bridge;
  bridge.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bridge"), bridgeTitle});
  for (int tries = 0; tries < 200 && !win::FindWindow(bridgeTitle); ++tries) QThread::msleep(25);
  if (!win::FindWindow(bridgeTitle)) {
    std::fprintf(stderr, "the bridge process did not come up\n");
    return {};
  }
  reader::CQvGWSession session(work);
  session.setGuiWindowTitle(bridgeTitle);
  QString error;
  if (!session.MainLogin(QStringLiteral("bench"), QStringLiteral("bench.local"), 1677, QStringLiteral("pw"), error, 0)) {
    std::fprintf(stderr, "login failed: %s\n", qPrintable(error));
    return {};
  }
  const QString path = QStringLiteral("Bench<<GWTAG>>Mailbox<<GWTAG>>") + ListFolderName(items);
  CountingItemDialog dialog;
  QElapsedTimer timer;
  timer.start();
  session.setItemDialogWindow(&dialog);
  session.FillAllItems(path, error);
  session.setItemDialogWindow(nullptr);
  const double listSeconds = timer.elapsed() / 1000.0;
  const qintptr rows = Ask(bridgeTitle, kReportRows);
  timer.restart();
  session.GetAllItemFromFolder(path, error);
  const double transferSeconds = timer.elapsed() / 1000.0;
  const qintptr summaries = Ask(bridgeTitle, kReportSummaries);
  Ask(bridgeTitle, kQuit);
  bridge.waitForFinished(5000);
  std::printf("Wellhead alone, listing:  %6lld rows in %7.2f s, %8.0f rows per second\n", static_cast<long long>(rows),
              listSeconds, rows / listSeconds);
  std::printf("Wellhead alone, transfer: %6lld summaries in %7.2f s, %8.0f summaries per second\n",
              static_cast<long long>(summaries), transferSeconds, summaries / transferSeconds);
  std::fflush(stdout);
  return {rows == items && dialog.rows == items && summaries == items, rows / listSeconds};
}

// Turns the event loop until done() holds, noting the longest time between two turns of a timer
// that asks every 5 ms: how long the loop was held at a time.
struct Waited {
  bool done = false;
  double seconds = 0;
  double longestHoldMs = 0;
};

Waited WaitTimed(const std::function<bool()>& done) {
  Waited waited;
  QElapsedTimer clock;
  clock.start();
  qint64 lastTurn = clock.nsecsElapsed();
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    waited.longestHoldMs = std::max(waited.longestHoldMs, (now - lastTurn) / 1e6);
    lastTurn = now;
    if (done() || clock.elapsed() >= kWaitMs) loop.quit();
  });
  check.start(5);
  loop.exec();
  waited.seconds = clock.nsecsElapsed() / 1e9;
  waited.done = done();
  return waited;
}

QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text) {
  for (int i = 0; node && i < node->childCount(); ++i)
    if (node->child(i)->text(0) == text) return node->child(i);
  return nullptr;
}

// Each folder selected in the tree, listed into the item list; the rate of the last (largest).
bool RunListings(CMainFrame& frame, const std::vector<int>& sizes, double* lastRowsPerSecond) {
  CQvFoldersTree& tree = frame.folderView().tree();
  CQvItemList& grid = frame.itemView().grid();
  bool ok = true;
  for (int items : sizes) {
    QTreeWidgetItem* mailbox = Child(Child(tree.topLevelItem(0), QStringLiteral("Bench")), QStringLiteral("Mailbox"));
    QTreeWidgetItem* folder = Child(mailbox, ListFolderName(items));
    if (!folder) {
      std::fprintf(stderr, "no folder %s in the tree\n", qPrintable(ListFolderName(items)));
      return false;
    }
    tree.setCurrentItem(folder);
    const Waited waited = WaitTimed([&] {
      return !frame.bridge()->IsRequestInFlight() && frame.itemView().isEnabled() && grid.topLevelItemCount() == items;
    });
    *lastRowsPerSecond = grid.topLevelItemCount() / waited.seconds;
    std::printf("Tidemark, item list: %6d rows in %7.2f s, %8.0f rows per second; event loop held at most %.0f ms\n",
                grid.topLevelItemCount(), waited.seconds, *lastRowsPerSecond, waited.longestHoldMs);
    std::fflush(stdout);
    ok = waited.done && ok;
  }
  return ok;
}

// Add GroupWise for each tree user (the auto-login Wellhead takes the default mailbox).
bool RunTrees(CMainFrame& frame, const QString& postOffice, const std::vector<int>& sizes) {
  CQvFoldersTree& tree = frame.folderView().tree();
  bool ok = true;
  for (int folders : sizes) {
    bench::WriteClientConfig(postOffice, TreeUser(folders));
    frame.SendCommand(cmd::kAddGroupWise);
    const Waited waited = WaitTimed([&] {
      QTreeWidgetItem* mailbox = Child(Child(tree.topLevelItem(0), TreeUserName(folders)), QStringLiteral("Mailbox"));
      return mailbox && mailbox->childCount() == folders && !frame.bridge()->IsRequestInFlight() &&
             frame.folderView().isEnabled();
    });
    std::printf("Tidemark, folder tree: %6d sibling folders in %7.2f s, %8.0f folders per second; "
                "event loop held at most %.0f ms\n",
                folders, waited.seconds, folders / waited.seconds, waited.longestHoldMs);
    std::fflush(stdout);
    ok = waited.done && ok;
  }
  return ok;
}

template <size_t N>
std::vector<int> UpTo(const int (&sizes)[N], int largest) {
  std::vector<int> chosen;
  for (int size : sizes)
    if (size <= largest) chosen.push_back(size);
  return chosen;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--bridge") {
    QCoreApplication app(argc, argv);
    return RunBridge(app, QString::fromLocal8Bit(argv[2]));
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int largestList = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int largestTree = argc > 2 ? std::atoi(argv[2]) : 20000;
  const std::vector<int> listSizes = UpTo(kListSizes, largestList);
  const std::vector<int> treeSizes = UpTo(kTreeSizes, largestTree);
  if (listSizes.empty()) {
    std::fprintf(stderr, "usage: bench_folder_listing [largest folder >= 1000] [largest tree]\n");
    return 2;
  }

  QTemporaryDir dir;
  bench::UsePrivateFolders(dir.path());
  QElapsedTimer timer;
  timer.start();
  const QString postOffice = BuildPostOffice(dir.path(), listSizes, treeSizes);
  std::printf("post office built in %.1f s\n", timer.elapsed() / 1000.0);
  std::fflush(stdout);
  bench::WriteClientConfig(postOffice, QStringLiteral("bench"));
  qputenv("KELVARA_GW_CONFIG", QFile::encodeName(dir.filePath("client.conf")));
  groupwise::Register();

  const AloneRates alone = RunSessionAlone(dir.path(), listSizes.back());
  bool ok = alone.ok;
  // This process's peak so far is the routines' own; Tidemark's listings come on top.
  const double peakBefore = bench::PeakRssMb();

  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService scoped(dialogs);
  std::unique_ptr<CTidemarkApp> app =
      bench::StartLoggedIn(QStringLiteral(MAILWRIGHT_LIBRARY), dir.path(), dialogs, 120000);
  if (!app) return 1;
  CMainFrame& frame = *app->mainFrame();
  double windowRowsPerSecond = 0;
  ok = RunListings(frame, listSizes, &windowRowsPerSecond) && ok;
  std::printf("%d rows listed: Wellhead alone %.0f rows per second, through Tidemark's window %.0f (%.0f%% of "
              "Wellhead's own rate)\n",
              listSizes.back(), alone.rowsPerSecond, windowRowsPerSecond,
              alone.rowsPerSecond > 0 ? 100 * windowRowsPerSecond / alone.rowsPerSecond : 0.0);
  std::printf("peak memory: %.0f MB before Tidemark started, %.0f MB after its listings\n", peakBefore,
              bench::PeakRssMb());
  ok = RunTrees(frame, postOffice, treeSizes) && ok;
  if (!dialogs.messageTexts().isEmpty())
    std::fprintf(stderr, "messages shown: %s\n", qPrintable(dialogs.messageTexts().join(" / ")));
  frame.bridge()->OnShutdownReader();
  return ok ? 0 : 1;
}
