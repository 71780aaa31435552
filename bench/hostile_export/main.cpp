// bench_hostile_export: exports post offices of the costliest shapes a message's MIME form may take,
// hostile and sound, into a PST file through Tidemark, Wellhead and Mailwright as the wizard does:
// one post office a shape, holding the shaped message and an ordinary one after it, each exported
// in a process of its own. Prints for each the seconds, the items placed and failed, the peak memory
// of Tidemark and of Wellhead during the export, and the recipients our PST reader finds on the
// items placed. The hostile shapes fail at once with their reason; the sound ones are placed whole.
//
//   bench_hostile_export
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>

#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "app/views/folder_view.h"
#include "bench/common/process_figures.h"
#include "bench/common/tidemark_session.h"
#include "bench/common/wizard_steps.h"
#include "formats/pst/messaging/store.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/export/pst_session_target.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/main_frame_links.h"
#include "platform/members/groupwise_values.h"
#include "platform/ui/scripted_dialog_service.h"
#include "tools/postoffice/post_office_builder.h"
#include "tools/postoffice/testing/large_messages.h"

namespace {

// This is the limit in milliseconds given to WaitUntil for one export: 3600 × 1000 is one hour.
constexpr int kWaitLimitMs = 3600 * 1000;
// main reruns this program with this flag and a shape's index, which puts the process into
// single-shape mode.
constexpr char kOneShape[] = "--shape";

using postoffice::MessageSpec;
using postoffice::testing::Addressed;
using postoffice::testing::AttachedHtmlMessages;

MessageSpec Raw(const QString& subject, const QByteArray& header) {
  MessageSpec message;
  message.subject = subject;
  // The header text must end in CRLF itself, so that the "\r\n" after it forms the blank line that
  // ends the headers. Every caller's header does.
  message.rawMime = "Subject: " + subject.toUtf8() + "\r\nMIME-Version: 1.0\r\n" + header + "\r\nbody\r\n";
  return message;
}

// The message is made by a function, so the large text is built only in the child process that
// runs that shape. The parent only counts the shapes.
struct Shape {
  const char* label;
  std::function<MessageSpec()> message;
};

// A shape is identified by its position in this array, which the parent passes to the child as a
// number.
const Shape kShapes[] = {
    {"3,000,000 header lines \": y\"", [] { return Raw(QStringLiteral("Colons"), QByteArray(": y\r\n").repeated(3000000)); }},
    {"99,990 names without domains",
     [] { return Raw(QStringLiteral("Names"), "To: " + QByteArray("a,").repeated(99989) + "a\r\n"); }},
    {"99,990 names of two words", [] { return Raw(QStringLiteral("Words"), "To: " + QByteArray("a b,").repeated(99990) + "\r\n"); }},
    {"groups nested 60,000 deep", [] { return Raw(QStringLiteral("Groups"), "To: " + QByteArray("a:").repeated(60000) + "\r\n"); }},
    {"subject of 200,000,000 characters",
     [] {
       MessageSpec message;
       message.subject = QStringLiteral("Long");
       // Only the MIME form carries the 200,000,000-byte subject; the stored subject stays short.
       // Unlike Raw, no MIME-Version header is written.
       message.rawMime = "Subject: " + QByteArray(200000000, 'S') + "\r\n\r\nbody\r\n";
       return message;
     }},
    {"2,500 attached HTML messages", [] { return AttachedHtmlMessages(2500); }},
    {"20,000 recipients", [] { return Addressed(20000, [](int i) { return QStringLiteral("R%1").arg(i); }); }},
    {"9,000 names holding commas, semicolons and colons",
     [] { return Addressed(9000, [](int i) { return QStringLiteral("Baker, Ann; Sales: East, %1; Floor: 3").arg(i); }); }},
    {"MIME copy to 20,000 \"Surname, Given\"",
     [] {
       QByteArray to = "To: ";
       // Every address after the first begins a folded continuation line, so the To header spans
       // 20,000 lines. Each display name is quoted because it holds a comma.
       for (int i = 0; i < 20000; ++i) to += (i > 0 ? ",\r\n " : "") + QStringLiteral("\"Baker%1, Ann\" <a%1@x.org>").arg(i).toUtf8();
       return Raw(QStringLiteral("Surnames"), to + "\r\n");
     }},
};

// The shaped message and an ordinary one after it, in the mailbox's folder "Shape".
void BuildPostOffice(const QString& folder, const Shape& shape) {
  const QString file = folder + "/bench.db";
  postoffice::PostOfficeBuilder builder(file, QStringLiteral("BENCH"));
  const postoffice::Id mailbox = bench::AddBenchMailbox(builder);
  const postoffice::Id shaped = builder.AddFolder(mailbox, QStringLiteral("Shape"), groupwise::folder_type::kPersonal);
  builder.AddMessage(shaped, shape.message());
  // The ordinary message follows the shaped one in the same folder. Its presence among the placed
  // items shows whether the export carried on past the shaped message.
  MessageSpec after;
  after.subject = QStringLiteral("After");
  after.bodyPlain = QStringLiteral("read as any other");
  builder.AddMessage(shaped, after);
  builder.Commit();
  // RunShape later points the config variable at client.conf in this same folder.
  bench::WriteClientConfig(file, QStringLiteral("bench"));
}

// The recipients of each message of the file's folders.
QStringList RecipientsIn(const QString& pst) {
  QStringList recipients;
  auto store = pst::messaging::Store::Open(QFile::encodeName(pst).toStdString(), false);
  // A std::function lets the lambda call itself to descend into subfolders, depth first. Each
  // message adds its recipient count as text, in visiting order.
  std::function<void(pst::ndb::Nid)> walk = [&](pst::ndb::Nid folder) {
    for (pst::ndb::Nid id : store->Messages(folder)) recipients << QString::number(store->ReadMessage(id).recipients.size());
    for (const pst::messaging::FolderInfo& sub : store->SubFolders(folder)) walk(sub.id);
  };
  walk(store->IpmSubtree());
  return recipients;
}

// One shape, in a process of its own: its peaks are its own.
int RunShape(const Shape& shape) {
  QTemporaryDir dir;
  bench::UsePrivateFolders(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("office"));
  QDir(dir.path()).mkpath(QStringLiteral("out"));
  BuildPostOffice(dir.filePath("office"), shape);
  // The config variable is set before the application starts and logs in.
  qputenv("KELVARA_GW_CONFIG", QFile::encodeName(dir.filePath("office/client.conf")));

  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService scoped(dialogs);
  RegisterExportOperations();
  // A failed start returns 1, which the parent counts as a failed shape.
  std::unique_ptr<CTidemarkApp> app = bench::StartLoggedIn(QStringLiteral(MAILWRIGHT_LIBRARY), dir.path(), dialogs, 120000);
  if (!app) return 1;
  CMainFrame& frame = *app->mainFrame();
  MainFrameLinks links(frame);
  const qint64 tidemark = QCoreApplication::applicationPid();
  // The ids of this process and of the reader process are taken so the peak memory of each can be
  // reset and read separately.
  const qint64 wellhead = bench::ReaderProcess(*app);
  CExportSheet sheet;
  sheet.SetMainWindow(links.Links());
  sheet.StatusPage()->SetBuilder(&app->builder());
  sheet.StatusPage()->SetPstTarget(std::make_unique<PstSessionTarget>());
  sheet.show();
  // The short wait lets the freshly shown sheet process its events before the mailbox is checked.
  QTest::qWait(50);
  bench::CheckMailbox(sheet, 0);
  sheet.SetActivePage(2);
  // The output field on page 2 is found by its object name and given the out folder.
  sheet.findChild<QLineEdit*>(QStringLiteral("ctl1125"))->setText(dir.filePath("out"));
  // Both peaks are reset just before the export starts, so they exclude startup and login.
  bench::ResetPeak(tidemark);
  bench::ResetPeak(wellhead);
  QElapsedTimer timer;
  timer.start();
  bench::PressNext(sheet);
  const CExportStatusPage& page = *sheet.StatusPage();
  bench::WaitUntil([&] { return page.IsCompleted(); }, kWaitLimitMs);
  const double seconds = timer.elapsed() / 1000.0;
  // The peaks are read as soon as the export completes, before the sheet and reader are closed.
  const double tidemarkPeak = bench::PeakMegabytes(tidemark);
  const double wellheadPeak = bench::PeakMegabytes(wellhead);
  int placed = 0, failed = 0;
  // The processed and failed columns are summed over every row of the grid. toInt gives 0 for an
  // empty cell.
  for (int row = 0; row < page.Grid()->topLevelItemCount(); ++row) {
    placed += page.Grid()->topLevelItem(row)->text(CExportStatusPage::kProcessedColumn).toInt();
    failed += page.Grid()->topLevelItem(row)->text(CExportStatusPage::kFailedColumn).toInt();
  }
  sheet.done(QDialog::Accepted);
  // The sheet is closed and the reader shut down before the output PST files are opened below.
  frame.bridge()->OnShutdownReader();
  QStringList recipients;
  // Every .pst in the out folder is read, and its per-item recipient counts are joined into one
  // list.
  for (const QString& pst : QDir(dir.filePath("out")).entryList({QStringLiteral("*.pst")}, QDir::Files))
    recipients << RecipientsIn(dir.filePath("out/" + pst));
  std::printf("%-50s %7.2f s, %d placed, %d failed; peak Tidemark %6.0f MB, Wellhead %6.0f MB; recipients of the "
              "placed items: %s\n",
              shape.label, seconds, placed, failed, tidemarkPeak, wellheadPeak,
              qPrintable(recipients.join(QStringLiteral(", "))));
  // Flushing before returning puts this line out before the process ends, since the parent
  // forwards the child's output.
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is used unless one is already set, so the run needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QStringList arguments = application.arguments().mid(1);
  // In child mode, the second argument is the index into kShapes.
  if (arguments.size() == 2 && arguments[0] == QLatin1String(kOneShape)) return RunShape(kShapes[arguments[1].toInt()]);
  int status = 0;
  // Each shape runs in a fresh child process, one after another, so its peak memory is not raised
  // by earlier shapes.
  for (size_t shape = 0; shape < std::size(kShapes); ++shape) {
    QProcess child;
    // The child's standard output goes straight to this process's own output.
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kOneShape), QString::number(shape)});
    child.waitForFinished(-1);
    // A crash or nonzero exit of any child makes the overall status 1. The remaining shapes still
    // run.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) status = 1;
  }
  return status;
}
