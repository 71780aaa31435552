// Exports a generated post office into a new PST file the way the wizard does, from the main
// window's bridge through Wellhead, the transfer files and Mailwright into the PST target, then
// the same mailbox into a live mailbox of a private organisation the way the live-export wizard
// does, and writes the same payload bytes sequentially to a plain file for comparison.
//
//   bench_export [items] [checkpoint]     (50000 and 5000 unless given)
//
// Items: every 100th a mail with a 5 MB attachment; of the others, half small text mails and
// half HTML mails with two attachments. Each output is read back with our PST reader once both
// runs are over: the items found there are printed beside the rate, and a run that placed fewer
// than the post office holds ends with status 1. The peak memory of Wellhead is that of the one
// this Tidemark logged in with.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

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
#include "operations/frame/live_export_operation.h"
#include "operations/frame/main_frame_links.h"
#include "operations/live/live_export_sheet.h"
#include "operations/live/live_status_page.h"
#include "platform/ui/scripted_dialog_service.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

QByteArray Filler(qint64 size, char seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7 + seed) % 26);
  return bytes;
}

// Builds the post office and its client configuration; returns the payload bytes of its items.
qint64 BuildPostOffice(const QString& folder, int items) {
  const QString file = folder + "/bench.db";
  postoffice::PostOfficeBuilder builder(file, QStringLiteral("BENCH"));
  const postoffice::Id user = builder.AddUser(
      {QStringLiteral("bench"), QStringLiteral("Bench"), QStringLiteral("bench@test.example"), QStringLiteral("pw")});
  const postoffice::Id mailbox = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Mailbox"), 1);
  const QByteArray big = Filler(5 * kMegabyte, 1);
  const QByteArray document = Filler(24 * 1024, 2);
  const QByteArray picture = Filler(12 * 1024, 3);
  qint64 payload = 0;
  for (int i = 0; i < items; ++i) {
    postoffice::MessageSpec message;
    message.subject = QStringLiteral("Message %1").arg(i);
    message.senderDisplay = message.senderName = QStringLiteral("Sender %1").arg(i % 97);
    message.senderAddress = QStringLiteral("sender%1@test.example").arg(i % 97);
    message.created = message.delivered = 45000.0 + i / 1440.0;
    message.recipients.push_back({QStringLiteral("Bench"), QStringLiteral("bench@test.example")});
    message.bodyPlain = QStringLiteral("Hello,\n\nthis is message %1 of the benchmark. ").arg(i).repeated(4);
    if (i % 100 == 99) {
      message.attachments.push_back({QStringLiteral("large.bin"), big, QStringLiteral("application/octet-stream"), {}, nullptr});
    } else if (i % 2 == 1) {
      const QByteArray html = "<html><body><h1>Message " + QByteArray::number(i) + "</h1><p>" +
                              QByteArray("Some formatted text. ").repeated(40) + "</p></body></html>";
      message.attachments.push_back({QStringLiteral("text.htm"), html, QStringLiteral("text/html"), {}, nullptr});
      message.attachments.push_back({QStringLiteral("report.pdf"), document, QStringLiteral("application/pdf"), {}, nullptr});
      message.attachments.push_back({QStringLiteral("chart.png"), picture, QStringLiteral("image/png"), {}, nullptr});
    }
    payload += message.subject.toUtf8().size() + message.bodyPlain.toUtf8().size();
    for (const auto& attachment : message.attachments) payload += attachment.content.size();
    builder.AddMessage(mailbox, message);
  }
  builder.Commit();
  bench::WriteClientConfig(file, QStringLiteral("bench"));
  return payload;
}

// Writes the bytes in 1 MB pieces to a new file and syncs it; returns the seconds taken.
double PlainWrite(const QString& path, qint64 bytes) {
  const QByteArray piece = Filler(kMegabyte, 4);
  QElapsedTimer timer;
  timer.start();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return 0;
  for (qint64 left = bytes; left > 0; left -= piece.size()) file.write(piece.constData(), std::min<qint64>(left, piece.size()));
  file.flush();
  ::fsync(file.handle());
  file.close();
  return timer.elapsed() / 1000.0;
}

struct Figures {
  int items = 0;
  int found = -1;  // read back from the output once every timed run ended
  double seconds = 0;
  qint64 pstBytes = 0;
  double tidemarkPeak = 0;
  double wellheadPeak = 0;
};

void Print(const QString& label, const Figures& f, double payloadMb, double plainMbPerSecond) {
  const double mbPerSecond = payloadMb / f.seconds;
  const QString found = f.found < 0 ? QString() : QStringLiteral(" (%1 found in the output)").arg(f.found);
  std::printf("%s: %d items%s in %.1f s: %.0f items/s, %.1f MB/s of payload (%.4f x the plain write), "
              "PST %.0f MB, peak memory Tidemark %.0f MB, Wellhead %.0f MB\n",
              qPrintable(label), f.items, qPrintable(found), f.seconds, f.items / f.seconds, mbPerSecond,
              mbPerSecond / plainMbPerSecond, f.pstBytes / double(kMegabyte), f.tidemarkPeak, f.wellheadPeak);
  std::fflush(stdout);
}

struct Measurement {
  int items = 0;  // the post office's
  int checkpoint = 0;
  double payloadMb = 0;
  double plainMbPerSecond = 0;
  qint64 wellhead = 0;
};

// Checks the whole mailbox on the sheet's folder page, lets fillTarget fill its target page, then
// runs it from Next to the end; prints the figures at the checkpoint and returns those at the end.
// The output file is measured at both.
template <typename Sheet>
Figures RunWizard(Sheet& sheet, const std::function<void()>& fillTarget, const QString& output, const QString& label,
                  const Measurement& m) {
  sheet.show();
  QTest::qWait(50);
  bench::CheckMailbox(sheet, 0);
  sheet.SetActivePage(2);
  fillTarget();
  auto& page = *sheet.StatusPage();
  bench::ResetPeak(QCoreApplication::applicationPid());
  bench::ResetPeak(m.wellhead);
  QElapsedTimer timer;
  timer.start();
  bench::PressNext(sheet);
  if (sheet.GetActiveIndex() != 3) return {};  // the target page refused: nothing runs
  auto measure = [&](Figures& f) {
    f.items = page.ItemsProcessedOrFiltered();
    f.seconds = timer.elapsed() / 1000.0;
    f.pstBytes = QFileInfo(output).size();
    f.tidemarkPeak = bench::PeakMegabytes(QCoreApplication::applicationPid());
    f.wellheadPeak = bench::PeakMegabytes(m.wellhead);
  };
  Figures atCheckpoint, atEnd;
  bench::WaitUntil([&] { return page.ItemsProcessedOrFiltered() >= m.checkpoint || page.IsCompleted(); }, 24 * 3600 * 1000);
  measure(atCheckpoint);
  Print(label + QStringLiteral(", first items"), atCheckpoint, m.payloadMb * atCheckpoint.items / m.items,
        m.plainMbPerSecond);
  bench::WaitUntil([&] { return page.IsCompleted(); }, 24 * 3600 * 1000);
  measure(atEnd);
  if (page.ItemsSeen() != m.items || atEnd.items != m.items)
    std::fprintf(stderr, "warning: %s: %d items announced, %d handled\n", qPrintable(label), page.ItemsSeen(), atEnd.items);
  return atEnd;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int items = argc > 1 ? std::atoi(argv[1]) : 50000;
  const int checkpoint = argc > 2 ? std::atoi(argv[2]) : 5000;
  if (items <= 0 || checkpoint <= 0 || checkpoint > items) {
    std::fprintf(stderr, "usage: bench_export [items] [checkpoint <= items]\n");
    return 2;
  }

  QTemporaryDir dir;
  bench::UsePrivateFolders(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("office"));
  QDir(dir.path()).mkpath(QStringLiteral("out"));

  QElapsedTimer timer;
  timer.start();
  const qint64 payload = BuildPostOffice(dir.filePath("office"), items);
  const double payloadMb = payload / double(kMegabyte);
  std::printf("post office of %d items (%.0f MB of payload) built in %.1f s\n", items, payloadMb, timer.elapsed() / 1000.0);
  qputenv("KELVARA_GW_CONFIG", QFile::encodeName(dir.filePath("office/client.conf")));
  const double plainSeconds = PlainWrite(dir.filePath("plain.bin"), payload);
  QFile::remove(dir.filePath("plain.bin"));
  const double plainMbPerSecond = payloadMb / plainSeconds;
  std::printf("plain write: %.0f MB in %.2f s, %.1f MB/s\n", payloadMb, plainSeconds, plainMbPerSecond);
  std::fflush(stdout);

  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService scoped(dialogs);
  RegisterExportOperations();
  std::unique_ptr<CTidemarkApp> app =
      bench::StartLoggedIn(QStringLiteral(MAILWRIGHT_LIBRARY), dir.path(), dialogs, 120000);
  if (!app) return 1;
  CMainFrame& frame = *app->mainFrame();
  QTreeWidgetItem* mailbox = frame.folderView().tree().topLevelItem(0)->child(0);
  auto idle = [&] { return frame.bridge() && !frame.bridge()->IsRequestInFlight(); };
  const qint64 wellhead = bench::ReaderProcess(*app);

  const Measurement measurement{items, checkpoint, payloadMb, plainMbPerSecond, wellhead};
  MainFrameLinks links(frame);
  frame.folderView().tree().setCurrentItem(mailbox);
  bench::WaitUntil(idle, 600000);

  Figures pstFigures;
  {
    CExportSheet sheet;
    sheet.SetMainWindow(links.Links());
    sheet.StatusPage()->SetBuilder(&app->builder());
    sheet.StatusPage()->SetPstTarget(std::make_unique<PstSessionTarget>());
    pstFigures = RunWizard(
        sheet, [&] { sheet.findChild<QLineEdit*>(QStringLiteral("ctl1125"))->setText(dir.filePath("out")); },
        dir.filePath("out/Bench.pst"), QStringLiteral("PST export"), measurement);
  }

  // The live mailbox is a private organisation's; its store is a PST file of the same engine,
  // copied before and after the run to be read back once the timed runs are over.
  const QString liveBefore = dir.filePath("live-before.pst");
  const QString liveAfter = dir.filePath("live-after.pst");
  Figures liveFigures;
  {
    RegisterLiveExportOperations();
    organisation::testing::FixtureOrganisation organisation;
    const QString store = organisation.File().storeFolder + QStringLiteral("/mailbox-alice.pst");
    QFile::copy(store, liveBefore);
    CExportInLiveExchangeSheet sheet(QStringLiteral("Export In Live Exchange"));
    sheet.SetMainWindow(links.Links());
    sheet.StatusPage()->SetBuilder(&app->builder());
    liveFigures = RunWizard(
        sheet,
        [&] {
          sheet.findChild<QLineEdit*>(QStringLiteral("ctl1173"))->setText(QStringLiteral("EXCH01"));
          sheet.findChild<QLineEdit*>(QStringLiteral("ctl1175"))->setText(QStringLiteral("alice@fixture.kelvara.test"));
        },
        store, QStringLiteral("live export"), measurement);
    if (liveFigures.items == 0)
      std::fprintf(stderr, "the live export did not run: %s\n", qPrintable(dialogs.messageTexts().join(" / ")));
    sheet.done(QDialog::Accepted);
    liveFigures.pstBytes = QFileInfo(store).size();
    QFile::copy(store, liveAfter);
  }
  frame.bridge()->OnShutdownReader();
  pstFigures.found = bench::ReadBack(bench::PstFilesIn(dir.filePath("out"))).messages;
  liveFigures.found = bench::ReadBack({liveAfter}).messages -
                      (QFileInfo::exists(liveBefore) ? bench::ReadBack({liveBefore}).messages : 0);

  Print(QStringLiteral("PST export, all items"), pstFigures, payloadMb, plainMbPerSecond);
  Print(QStringLiteral("live export, all items"), liveFigures, payloadMb, plainMbPerSecond);
  std::printf("live export rate: %.2f x the PST export's\n",
              (liveFigures.items / liveFigures.seconds) / (pstFigures.items / pstFigures.seconds));
  bool shortfall = false;
  for (const auto& [label, figures] : {std::pair{"PST export", pstFigures}, std::pair{"live export", liveFigures}}) {
    if (figures.found >= items) continue;
    std::fprintf(stderr, "%s: %d of %d items found in the output\n", label, figures.found, items);
    shortfall = true;
  }
  return shortfall ? 1 : 0;
}
