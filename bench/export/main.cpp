// Exports generated post offices of two sizes into new PST files the way the wizard does, from
// the main window's bridge through Wellhead, the transfer files and Mailwright into the PST
// target, then the same mailbox into a live mailbox of a private organisation the way the
// live-export wizard does, and writes the same payload bytes sequentially to a plain file for
// comparison. The cost of an item must not grow with the mailbox: the rates and the processes'
// peak memory at both sizes are printed side by side, and each run's second half beside its
// first.
//
//   bench_export [small large [folders]]     (10000 50000 1 unless given)
//
// Each size runs in a child process of its own, with its own post office, Tidemark and
// Wellhead. Items: every 100th a mail with a 5 MB attachment; of the others, half small text
// mails and half HTML mails with two attachments; spread evenly over that many folders of the
// mailbox (in the mailbox itself for one). Each output is read back with our PST reader once
// its run is over: the items found there are printed beside the rate, and a run that placed
// fewer than the post office holds ends with status 1. The PST export's file is removed once it
// is read back, so a large size needs room for the post office and one output at a time. The
// processor time and peak memory of Wellhead are those of the one this Tidemark logged in with.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/application/large_blocks.h"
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
#include "platform/members/groupwise_values.h"
#include "platform/ui/scripted_dialog_service.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr int kWaitLimitMs = 24 * 3600 * 1000;
constexpr char kOneSize[] = "--one";
const char* const kExports[] = {"PST export", "live export"};

QByteArray Filler(qint64 size, char seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7 + seed) % 26);
  return bytes;
}

// Builds the post office and its client configuration; returns the payload bytes of its items.
qint64 BuildPostOffice(const QString& folder, int items, int folders) {
  const QString file = folder + "/bench.db";
  postoffice::PostOfficeBuilder builder(file, QStringLiteral("BENCH"));
  const postoffice::Id mailbox = bench::AddBenchMailbox(builder);
  std::vector<postoffice::Id> targets;
  for (int f = 0; f < folders && folders > 1; ++f)
    targets.push_back(builder.AddFolder(mailbox, QStringLiteral("Folder %1").arg(f + 1), groupwise::folder_type::kPersonal));
  if (targets.empty()) targets.push_back(mailbox);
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
    // In blocks of neighbouring items, as a mailbox sorted into folders holds them.
    builder.AddMessage(targets[static_cast<size_t>(qint64{i} * static_cast<qint64>(targets.size()) / items)], message);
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

// What a run had done at one moment, counted from its start.
struct Progress {
  int items = 0;
  double seconds = 0;
  bench::ProcessUse tidemark;
  bench::ProcessUse wellhead;
};

bench::ProcessUse Since(const bench::ProcessUse& now, const bench::ProcessUse& start) {
  return {now.cpuSeconds - start.cpuSeconds, now.pageFaults - start.pageFaults};
}

struct Figures {
  Progress half;  // once half the items were handled
  Progress end;
  int found = -1;  // read back from the output once the run ended
  qint64 outputBytes = 0;
  double tidemarkPeak = 0;
  double wellheadPeak = 0;

  double Rate() const { return end.items / end.seconds; }
  double SecondHalfRate() const { return (end.items - half.items) / (end.seconds - half.seconds); }
  double PerItem(double total) const { return total / std::max(end.items, 1); }

  QJsonObject ToJson() const {
    return {{"rate", Rate()},
            {"tidemark", PerItem(1000 * end.tidemark.cpuSeconds)},
            {"wellhead", PerItem(1000 * end.wellhead.cpuSeconds)},
            {"tidemarkFaults", PerItem(end.tidemark.pageFaults)},
            {"wellheadFaults", PerItem(end.wellhead.pageFaults)},
            {"tidemarkPeak", tidemarkPeak},
            {"wellheadPeak", wellheadPeak}};
  }
};

struct Measurement {
  int items = 0;  // the post office's
  double payloadMb = 0;
  double plainMbPerSecond = 0;
  qint64 wellhead = 0;
};

void Print(const QString& label, const Figures& f, const Measurement& m) {
  const double mbPerSecond = m.payloadMb * f.end.items / m.items / f.end.seconds;
  std::printf("%s: %d items (%d found in the output) in %.1f s: %.0f items/s (first half %.0f, second half %.0f), "
              "%.1f MB/s of payload (%.4f x the plain write); per item processor time Tidemark %.2f ms, "
              "Wellhead %.2f ms, page faults Tidemark %.1f, Wellhead %.1f; output %.0f MB, peak memory "
              "Tidemark %.0f MB, Wellhead %.0f MB\n",
              qPrintable(label), f.end.items, f.found, f.end.seconds, f.Rate(), f.half.items / f.half.seconds,
              f.SecondHalfRate(), mbPerSecond, mbPerSecond / m.plainMbPerSecond,
              f.PerItem(1000 * f.end.tidemark.cpuSeconds), f.PerItem(1000 * f.end.wellhead.cpuSeconds),
              f.PerItem(f.end.tidemark.pageFaults), f.PerItem(f.end.wellhead.pageFaults),
              f.outputBytes / double(kMegabyte), f.tidemarkPeak, f.wellheadPeak);
  std::fflush(stdout);
}

// Checks the whole mailbox on the sheet's folder page, lets fillTarget fill its target page, then
// runs it from Next to the end; the output file is measured at the end.
template <typename Sheet>
Figures RunWizard(Sheet& sheet, const std::function<void()>& fillTarget, const QString& output, const QString& label,
                  const Measurement& m) {
  sheet.show();
  QTest::qWait(50);
  bench::CheckMailbox(sheet, 0);
  sheet.SetActivePage(2);
  fillTarget();
  auto& page = *sheet.StatusPage();
  const qint64 tidemark = QCoreApplication::applicationPid();
  bench::ResetPeak(tidemark);
  bench::ResetPeak(m.wellhead);
  const bench::ProcessUse tidemarkStart = bench::Use(tidemark);
  const bench::ProcessUse wellheadStart = bench::Use(m.wellhead);
  QElapsedTimer timer;
  timer.start();
  bench::PressNext(sheet);
  if (sheet.GetActiveIndex() != 3) return {};  // the target page refused: nothing runs
  auto progress = [&] {
    return Progress{page.ItemsProcessedOrFiltered(), timer.elapsed() / 1000.0,
                    Since(bench::Use(tidemark), tidemarkStart), Since(bench::Use(m.wellhead), wellheadStart)};
  };
  Figures f;
  bench::WaitUntil([&] { return page.ItemsProcessedOrFiltered() >= m.items / 2 || page.IsCompleted(); }, kWaitLimitMs);
  f.half = progress();
  bench::WaitUntil([&] { return page.IsCompleted(); }, kWaitLimitMs);
  f.end = progress();
  f.outputBytes = QFileInfo(output).size();
  f.tidemarkPeak = bench::PeakMegabytes(tidemark);
  f.wellheadPeak = bench::PeakMegabytes(m.wellhead);
  if (page.ItemsSeen() != m.items || f.end.items != m.items)
    std::fprintf(stderr, "warning: %s: %d items announced, %d handled\n", qPrintable(label), page.ItemsSeen(), f.end.items);
  return f;
}

// One size, in this process; writes both exports' figures to the file. 0 when every item was
// read back from both outputs.
int RunOne(int items, int folders, const QString& figuresFile) {
  QTemporaryDir dir;
  bench::UsePrivateFolders(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("office"));
  QDir(dir.path()).mkpath(QStringLiteral("out"));

  QElapsedTimer timer;
  timer.start();
  const qint64 payload = BuildPostOffice(dir.filePath("office"), items, folders);
  const double payloadMb = payload / double(kMegabyte);
  std::printf("%d items in %d folder(s): post office (%.0f MB of payload) built in %.1f s\n", items, folders, payloadMb,
              timer.elapsed() / 1000.0);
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
  const Measurement measurement{items, payloadMb, plainMbPerSecond, bench::ReaderProcess(*app)};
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
  const QStringList pstFiles = bench::PstFilesIn(dir.filePath("out"));
  pstFigures.found = bench::ReadBack(pstFiles).messages;
  for (const QString& file : pstFiles) QFile::remove(file);
  Print(QStringLiteral("PST export"), pstFigures, measurement);

  // The live mailbox is a private organisation's; its store is a PST file of the same engine,
  // read back before and after the run.
  Figures liveFigures;
  {
    RegisterLiveExportOperations();
    organisation::testing::FixtureOrganisation organisation;
    const QString store = organisation.File().storeFolder + QStringLiteral("/mailbox-alice.pst");
    const int before = QFileInfo::exists(store) ? bench::ReadBack({store}).messages : 0;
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
    if (liveFigures.end.items == 0)
      std::fprintf(stderr, "the live export did not run: %s\n", qPrintable(dialogs.messageTexts().join(" / ")));
    sheet.done(QDialog::Accepted);
    liveFigures.outputBytes = QFileInfo(store).size();
    liveFigures.found = bench::ReadBack({store}).messages - before;
  }
  frame.bridge()->OnShutdownReader();
  Print(QStringLiteral("live export"), liveFigures, measurement);
  std::printf("live export rate: %.2f x the PST export's\n", liveFigures.Rate() / pstFigures.Rate());
  std::fflush(stdout);

  QFile out(figuresFile);
  if (out.open(QIODevice::WriteOnly))
    out.write(QJsonDocument(QJsonObject{{kExports[0], pstFigures.ToJson()}, {kExports[1], liveFigures.ToJson()}}).toJson());
  bool shortfall = false;
  for (const auto& [label, figures] : {std::pair{kExports[0], pstFigures}, std::pair{kExports[1], liveFigures}}) {
    if (figures.found >= items) continue;
    std::fprintf(stderr, "%s: %d of %d items found in the output\n", label, figures.found, items);
    shortfall = true;
  }
  return shortfall ? 1 : 0;
}

// Runs one size in a child process; its figures, empty when it wrote none.
QJsonObject RunChild(int items, int folders, int& status) {
  QTemporaryDir dir;
  const QString figuresFile = dir.filePath(QStringLiteral("figures.json"));
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QLatin1String(kOneSize), QString::number(items), QString::number(folders), figuresFile});
  child.waitForFinished(-1);
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) status = 1;
  QFile in(figuresFile);
  return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object() : QJsonObject{};
}

}  // namespace

int main(int argc, char** argv) {
  // As Tidemark's own start does: this process is the Tidemark whose memory is measured.
  MapLargeBlocksApart();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QStringList arguments = application.arguments().mid(1);
  if (arguments.size() == 4 && arguments[0] == QLatin1String(kOneSize))
    return RunOne(arguments[1].toInt(), arguments[2].toInt(), arguments[3]);

  const int small = arguments.size() > 0 ? arguments[0].toInt() : 10000;
  const int large = arguments.size() > 1 ? arguments[1].toInt() : 50000;
  const int folders = arguments.size() > 2 ? arguments[2].toInt() : 1;
  if (arguments.size() == 1 || arguments.size() > 3 || small <= 0 || large <= 0 || folders <= 0 || folders > small ||
      folders > large) {
    std::fprintf(stderr, "usage: bench_export [small large [folders <= small, large]]\n");
    return 2;
  }
  int status = 0;
  const QJsonObject atSmall = RunChild(small, folders, status);
  const QJsonObject atLarge = RunChild(large, folders, status);
  std::printf("\nat %d -> %d items, in %d folder(s): items/s; per item processor time and page faults\n", small,
              large, folders);
  for (const char* label : kExports) {
    const QJsonObject a = atSmall[label].toObject(), b = atLarge[label].toObject();
    auto both = [&](const char* key) { return std::pair{a[key].toDouble(), b[key].toDouble()}; };
    const auto [rateA, rateB] = both("rate");
    const auto [tidemarkA, tidemarkB] = both("tidemark");
    const auto [wellheadA, wellheadB] = both("wellhead");
    const auto [tidemarkFaultsA, tidemarkFaultsB] = both("tidemarkFaults");
    const auto [wellheadFaultsA, wellheadFaultsB] = both("wellheadFaults");
    const auto [tidemarkPeakA, tidemarkPeakB] = both("tidemarkPeak");
    const auto [wellheadPeakA, wellheadPeakB] = both("wellheadPeak");
    std::printf("  %s: %.0f -> %.0f items/s (%.2f x); Tidemark %.2f -> %.2f ms, %.1f -> %.1f faults, peak memory "
                "%.0f -> %.0f MB; Wellhead %.2f -> %.2f ms, %.1f -> %.1f faults, peak memory %.0f -> %.0f MB\n",
                label, rateA, rateB, rateB / rateA, tidemarkA, tidemarkB, tidemarkFaultsA, tidemarkFaultsB,
                tidemarkPeakA, tidemarkPeakB, wellheadA, wellheadB, wellheadFaultsA, wellheadFaultsB, wellheadPeakA,
                wellheadPeakB);
  }
  return status;
}
