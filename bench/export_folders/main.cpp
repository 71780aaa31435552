// Exports mailboxes of many sibling folders into new PST files the way the wizard does, from the
// main window's bridge through Wellhead, the transfer files and Mailwright into the PST target.
//
//   bench_export_folders [folders ...]     (100 1000 2500 unless given)
//
// Each count runs in a child process of its own, with its own post office, Tidemark and
// Wellhead: a mailbox whose folder "Projects" holds that many sibling folders of one small mail
// each. Prints folders per second and the peak memory of Tidemark and of the Wellhead it logged in
// with; once the run is over the output is read back with our PST reader, and a run that placed
// fewer folders or items than the mailbox holds ends with status 1.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/application/tidemark_app.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "app/views/folder_view.h"
#include "bench/common/process_figures.h"
#include "bench/common/pst_read_back.h"
#include "bench/common/tidemark_session.h"
#include "bench/common/wizard_steps.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/export/pst_session_target.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/main_frame_links.h"
#include "platform/members/groupwise_values.h"
#include "platform/ui/scripted_dialog_service.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

constexpr char kOneCount[] = "--one";
constexpr int kWaitLimitMs = 24 * 3600 * 1000;

void BuildPostOffice(const QString& folder, int folders) {
  const QString file = folder + "/bench.db";
  postoffice::PostOfficeBuilder builder(file, QStringLiteral("BENCH"));
  const postoffice::Id mailbox = bench::AddBenchMailbox(builder);
  const postoffice::Id projects = builder.AddFolder(mailbox, QStringLiteral("Projects"), groupwise::folder_type::kPersonal);
  for (int i = 0; i < folders; ++i) {
    const QString name = QStringLiteral("Project %1").arg(i, 5, 10, QLatin1Char('0'));
    const postoffice::Id folderId = builder.AddFolder(projects, name, groupwise::folder_type::kPersonal);
    postoffice::MessageSpec message;
    message.subject = QStringLiteral("Status of ") + name;
    message.senderDisplay = message.senderName = QStringLiteral("Sender %1").arg(i % 97);
    message.senderAddress = QStringLiteral("sender%1@test.example").arg(i % 97);
    message.created = message.delivered = 45000.0 + i / 1440.0;
    message.recipients.push_back({QStringLiteral("Bench"), QStringLiteral("bench@test.example")});
    message.bodyPlain = QStringLiteral("Hello,\n\nthis is the status of %1.").arg(name);
    builder.AddMessage(folderId, message);
  }
  builder.Commit();
  bench::WriteClientConfig(file, QStringLiteral("bench"));
}

// One count, in this process. 0 when every folder and item was read back from the output.
int RunOne(int folders) {
  QTemporaryDir dir;
  bench::UsePrivateFolders(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("office"));
  QDir(dir.path()).mkpath(QStringLiteral("out"));
  BuildPostOffice(dir.filePath("office"), folders);
  qputenv("KELVARA_GW_CONFIG", QFile::encodeName(dir.filePath("office/client.conf")));

  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService scoped(dialogs);
  RegisterExportOperations();
  std::unique_ptr<CTidemarkApp> app = bench::StartLoggedIn(QStringLiteral(MAILWRIGHT_LIBRARY), dir.path(), dialogs, 600000);
  if (!app) return 1;
  CMainFrame& frame = *app->mainFrame();
  auto idle = [&] { return frame.bridge() && !frame.bridge()->IsRequestInFlight(); };
  frame.folderView().tree().setCurrentItem(frame.folderView().tree().topLevelItem(0)->child(0));
  bench::WaitUntil(idle, 600000);
  const qint64 wellhead = bench::ReaderProcess(*app);
  MainFrameLinks links(frame);

  double seconds = 0;
  int items = 0;
  double tidemarkPeak = 0;
  double wellheadPeak = 0;
  {
    CExportSheet sheet;
    sheet.SetMainWindow(links.Links());
    sheet.StatusPage()->SetBuilder(&app->builder());
    sheet.StatusPage()->SetPstTarget(std::make_unique<PstSessionTarget>());
    sheet.show();
    bench::WaitUntil([&] { return sheet.FolderPage()->Tree().GetRootItem() != nullptr; }, 60000);
    bench::CheckMailbox(sheet, 0);
    sheet.SetActivePage(2);
    sheet.findChild<QLineEdit*>(QStringLiteral("ctl1125"))->setText(dir.filePath("out"));
    CExportStatusPage& page = *sheet.StatusPage();
    bench::ResetPeak(QCoreApplication::applicationPid());
    bench::ResetPeak(wellhead);
    QElapsedTimer timer;
    timer.start();
    bench::PressNext(sheet);
    if (sheet.GetActiveIndex() != 3) {
      std::fprintf(stderr, "the target page refused: %s\n", qPrintable(dialogs.messageTexts().join(" / ")));
      return 1;
    }
    bench::WaitUntil([&] { return page.IsCompleted(); }, kWaitLimitMs);
    seconds = timer.elapsed() / 1000.0;
    items = page.ItemsProcessedOrFiltered();
    tidemarkPeak = bench::PeakMegabytes(QCoreApplication::applicationPid());
    wellheadPeak = bench::PeakMegabytes(wellhead);
    sheet.done(QDialog::Accepted);
  }
  frame.bridge()->OnShutdownReader();

  std::printf("%d folders (%d items) in %.1f s: %.1f folders/s, peak memory Tidemark %.0f MB, Wellhead %.0f MB\n",
              folders, items, seconds, folders / seconds, tidemarkPeak, wellheadPeak);
  // Projects and Mailbox hold the folders; Mailbox itself may be a folder of the file or its root.
  const bench::PstContent found = bench::ReadBack(bench::PstFilesIn(dir.filePath("out")));
  std::printf("  read back: %d folders, %d items\n", found.folders, found.messages);
  std::fflush(stdout);
  if (found.folders >= folders + 1 && found.messages >= folders) return 0;
  std::fprintf(stderr, "%d folders: fewer folders or items in the output than in the mailbox\n", folders);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QStringList arguments = application.arguments().mid(1);
  if (arguments.size() == 2 && arguments[0] == QLatin1String(kOneCount)) return RunOne(arguments[1].toInt());

  std::vector<int> counts;
  for (const QString& argument : arguments) counts.push_back(argument.toInt());
  if (counts.empty()) counts = {100, 1000, 2500};
  for (int count : counts) {
    if (count > 0) continue;
    std::fprintf(stderr, "usage: bench_export_folders [folders ...]\n");
    return 2;
  }
  int status = 0;
  for (int count : counts) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kOneCount), QString::number(count)});
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) status = 1;
  }
  return status;
}
