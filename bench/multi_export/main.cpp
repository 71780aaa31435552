// Exports four generated mailboxes into four live mailboxes of a private organisation in one run
// of the multiple-mailbox wizard, after the single-mailbox live export of the first of them, over
// the same Wellhead (logged in online with the mailboxes its user may open as a proxy).
//
//   bench_multi_export [items per mailbox]     (1000 unless given)
//
// Items: half small text mails, half HTML mails with two attachments.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>

#include "app/application/tidemark_app.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "app/views/folder_view.h"
#include "bench/common/process_figures.h"
#include "bench/common/tidemark_session.h"
#include "bench/common/wizard_steps.h"
#include "operations/frame/live_export_operation.h"
#include "operations/frame/main_frame_links.h"
#include "operations/live/live_export_sheet.h"
#include "operations/live/live_status_page.h"
#include "operations/multi/multi_mapping_page.h"
#include "operations/multi/multi_sheet.h"
#include "operations/multi/multi_sheet_pages.h"
#include "operations/multi/multi_status_page.h"
#include "operations/multi/multi_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "platform/groupwise/client_config.h"
#include "platform/ui/scripted_dialog_service.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/postoffice/demo_mailbox.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

// Users of the generated post office, named as mailboxes of the fixture organisation; the first
// logs in and may open the others' mailboxes.
const postoffice::UserSpec kUsers[] = {
    {QStringLiteral("alice"), QStringLiteral("Alice Archer"), QStringLiteral("alice@bench.example"), {}},
    {QStringLiteral("bob"), QStringLiteral("Bob Baker"), QStringLiteral("bob@bench.example"), {}},
    {QStringLiteral("carol"), QStringLiteral("Carol Chen"), QStringLiteral("carol@bench.example"), {}},
    {QStringLiteral("zoe"), QString::fromUtf8("Zoë Ølund"), QStringLiteral("zoe@bench.example"), {}},
};
// Four, taken from the array's size; it is the number of folders the tree must show and the factor
// in the expected total of the multiple-mailbox run.
constexpr int kMailboxes = sizeof(kUsers) / sizeof(kUsers[0]);

// Writes bench.db into the folder with every user of kUsers, each holding a Mailbox folder of the
// given number of items, commits it, then writes client.conf beside it so the online login finds
// this file.
void BuildPostOffice(const QString& folder, int items) {
  const QString file = folder + "/bench.db";
  postoffice::PostOfficeBuilder builder(file, QStringLiteral("BENCH"));
  // One 24 KB buffer, used as the PDF attachment of every odd item.
  const QByteArray document(24 * 1024, 'd');
  postoffice::Id first = 0;
  for (const postoffice::UserSpec& spec : kUsers) {
    postoffice::UserSpec user = spec;
    user.password = QString::fromLatin1(postoffice::kDemoPassword);
    const postoffice::Id id = builder.AddUser(user);
    // While first is still 0, the user just added becomes first; each later user is passed to
    // GrantProxy together with the first user's id.
    if (!first) first = id;
    else builder.GrantProxy(id, first);
    const postoffice::Id mailbox = builder.AddFolder(builder.RootFolder(id), QStringLiteral("Mailbox"), 1);
    for (int i = 0; i < items; ++i) {
      postoffice::MessageSpec message;
      message.subject = QStringLiteral("%1 message %2").arg(user.userId).arg(i);
      // Senders cycle through 97 names and addresses, so item 100 gets Sender 3.
      message.senderDisplay = message.senderName = QStringLiteral("Sender %1").arg(i % 97);
      message.senderAddress = QStringLiteral("sender%1@test.example").arg(i % 97);
      // Each item is 1/1440 of a day after the one before it, so item 1440 falls on 45001.0.
      message.created = message.delivered = 45000.0 + i / 1440.0;
      message.recipients.push_back({user.displayName, user.email});
      message.bodyPlain = QStringLiteral("Hello,\n\nthis is message %1 of the benchmark. ").arg(i).repeated(4);
      // Only odd items carry the HTML part and the PDF, so 1000 items give 500 with two
      // attachments each.
      if (i % 2 == 1) {
        const QByteArray html = "<html><body><p>" + QByteArray("Some formatted text. ").repeated(40) + "</p></body></html>";
        message.attachments.push_back({QStringLiteral("text.htm"), html, QStringLiteral("text/html"), {}, nullptr});
        message.attachments.push_back({QStringLiteral("report.pdf"), document, QStringLiteral("application/pdf"), {}, nullptr});
      }
      builder.AddMessage(mailbox, message);
    }
  }
  // Commits before the config is written, so the file is complete by the time anything reads it.
  builder.Commit();
  // The online login reaches the post office where the demo's does.
  groupwise::ClientConfig config;
  config.defaultPostOffice = file;
  config.defaultUserId = kUsers[0].userId;
  // Points the demo's address and port at this file, so a login made as the demo's reaches it.
  config.postOffices.push_back({QString::fromLatin1(postoffice::kDemoAddress), postoffice::kDemoPort, file});
  config.Save(folder + "/client.conf");
}

// All zero when MeasureRun finds that a page refused to move on.
struct Figures {
  int items = 0;
  double seconds = 0;
  double tidemarkPeak = 0;
  double wellheadPeak = 0;
};

void Print(const char* label, const Figures& f) {
  std::printf("%s: %d items in %.1f s: %.0f items/s, peak memory Tidemark %.0f MB, Wellhead %.0f MB\n", label, f.items,
              f.seconds, f.items / f.seconds, f.tidemarkPeak, f.wellheadPeak);
  std::fflush(stdout);
}

void Next(ui::WizardSheet& sheet) {
  bench::PressNext(sheet);
  // Gives the pages' posted events 20 ms to run before the caller reads or changes the sheet.
  QTest::qWait(20);  // the pages post their messages
}

// Runs the sheet's last Next to the end of the run and measures it.
template <typename Sheet, typename Page>
Figures MeasureRun(Sheet& sheet, Page& page, int runPage, qint64 wellhead) {
  // Both processes' peaks are reset first, so the figures cover only this run.
  bench::ResetPeak(QCoreApplication::applicationPid());
  bench::ResetPeak(wellhead);
  QElapsedTimer timer;
  timer.start();
  Next(sheet);
  // If Next did not land on runPage, the run never started and the zero Figures are returned.
  if (sheet.GetActiveIndex() != runPage) return {};  // a page refused: nothing runs
  // Waits up to 24 hours for the status page to finish.
  bench::WaitUntil([&] { return page.IsCompleted(); }, 24 * 3600 * 1000);
  // The count includes filtered items, so a run that skips items still reaches the expected total.
  return {page.ItemsProcessedOrFiltered(), timer.elapsed() / 1000.0, bench::PeakMegabytes(QCoreApplication::applicationPid()),
          bench::PeakMegabytes(wellhead)};
}

}  // namespace

int main(int argc, char** argv) {
  // Runs without a display unless the caller has picked a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int items = argc > 1 ? std::atoi(argv[1]) : 1000;
  // atoi gives 0 for a non-number, so a bad argument is refused with exit code 2.
  if (items <= 0) {
    std::fprintf(stderr, "usage: bench_multi_export [items per mailbox]\n");
    return 2;
  }

  QTemporaryDir dir;
  bench::UsePrivateFolders(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("office"));
  QElapsedTimer timer;
  timer.start();
  BuildPostOffice(dir.filePath("office"), items);
  std::printf("post office of %d mailboxes of %d items built in %.1f s\n", kMailboxes, items, timer.elapsed() / 1000.0);
  // Both variables must be set before StartLoggedIn: they name the config file and the user the
  // automatic login uses as proxy.
  qputenv("KELVARA_GW_CONFIG", QFile::encodeName(dir.filePath("office/client.conf")));
  qputenv("WELLHEAD_AUTOLOGIN_PROXY_USER", kUsers[0].userId.toUtf8());

  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService scoped(dialogs);
  RegisterLiveExportOperations();
  // Waits up to 120 s for the login; a null app means it failed, and the run stops with 1.
  std::unique_ptr<CTidemarkApp> app =
      bench::StartLoggedIn(QStringLiteral(MAILWRIGHT_LIBRARY), dir.path(), dialogs, 120000);
  if (!app) return 1;
  CMainFrame& frame = *app->mainFrame();
  QTreeWidgetItem* root = frame.folderView().tree().topLevelItem(0);
  auto idle = [&] { return frame.bridge() && !frame.bridge()->IsRequestInFlight(); };
  // Waits up to 10 minutes for the tree to show all four mailboxes with no request in flight; the
  // count is checked again below because the wait can end on its timeout.
  bench::WaitUntil([&] { return idle() && root->childCount() == kMailboxes; }, 600000);
  if (root->childCount() != kMailboxes) {
    std::fprintf(stderr, "Wellhead opened %d mailboxes, not %d\n", root->childCount(), kMailboxes);
    return 1;
  }
  // The reader's process id, used to reset and read Wellhead's peak memory.
  const qint64 wellhead = bench::ReaderProcess(*app);
  MainFrameLinks links(frame);
  // Selects the first mailbox and lets the reader settle before any sheet opens.
  frame.folderView().tree().setCurrentItem(root->child(0));
  bench::WaitUntil(idle, 600000);

  // The first mailbox alone, into its live mailbox.
  Figures single;
  {
    // A fresh fixture organisation for each run, alive until the sheet closes.
    organisation::testing::FixtureOrganisation organisation;
    CExportInLiveExchangeSheet sheet(QStringLiteral("Export In Live Exchange"));
    sheet.SetMainWindow(links.Links());
    sheet.StatusPage()->SetBuilder(&app->builder());
    sheet.show();
    bench::WaitUntil([&] { return sheet.FolderPage()->Tree().GetRootItem() != nullptr; }, 60000);
    // Checks only mailbox 0, then jumps straight to page 2 to fill in the server and the target
    // address.
    bench::CheckMailbox(sheet, 0);
    sheet.SetActivePage(2);
    sheet.findChild<QLineEdit*>(QStringLiteral("ctl1173"))->setText(QStringLiteral("EXCH01"));
    sheet.findChild<QLineEdit*>(QStringLiteral("ctl1175"))->setText(QStringLiteral("alice@fixture.kelvara.test"));
    // Page 3 is the status page, where the run takes place.
    single = MeasureRun(sheet, *sheet.StatusPage(), 3, wellhead);
    sheet.done(QDialog::Accepted);
  }
  // A short count is only reported; the figures are still printed.
  if (single.items != items)
    std::fprintf(stderr, "warning: single-mailbox export: %d of %d items: %s\n", single.items, items,
                 qPrintable(dialogs.messageTexts().join(" / ")));

  // Every mailbox, each into the organisation's mailbox of its name.
  Figures multi;
  {
    organisation::testing::FixtureOrganisation organisation;
    CExportMultipleMailboxInLiveSheet sheet;
    sheet.SetMainWindow(links.Links());
    sheet.StatusPage()->SetBuilder(&app->builder());
    sheet.show();
    bench::WaitUntil([&] { return sheet.FolderPage()->Tree().GetRootItem() != nullptr; }, 60000);
    // Checks every mailbox under the root, not only the first.
    for (int index = 0; index < sheet.FolderPage()->Tree().GetRootItem()->childCount(); ++index)
      bench::CheckMailbox(sheet, index);
    Next(sheet);
    sheet.TargetPage()->ProfileRadio()->click();
    sheet.TargetPage()->ProfileCombo()->setCurrentText(QStringLiteral("Alice Online"));
    // Lists target mailboxes from the address book, so the mapping grid can name them.
    sheet.TargetPage()->ListingCombo()->setCurrentIndex(CExportMultipleMailboxInLiveTargetPage::kAddressBookListing);
    Next(sheet);
    QTreeWidget* mapping = sheet.MappingPage()->Grid();
    // The grid may be missing; each row's target is set to its own source name, so each mailbox
    // goes to the organisation's mailbox of the same name.
    for (int index = 0; mapping && index < mapping->topLevelItemCount(); ++index) {
      QTreeWidgetItem* row = mapping->topLevelItem(index);
      row->setText(CExportMultipleMailboxInLiveMappingPage::kTargetMailboxColumn,
                   row->text(CExportMultipleMailboxInLiveMappingPage::kSourceMailboxColumn));
    }
    Next(sheet);
    // Reports where the wizard stopped and what dialogs said, but goes on; MeasureRun then returns
    // zeros if the status page is not reached.
    if (sheet.GetActiveIndex() != kMultiFilterPagePosition)
      std::fprintf(stderr, "the wizard stopped on page %d: %s\n", sheet.GetActiveIndex(),
                   qPrintable(dialogs.messageTexts().join(" / ")));
    // No folder mapping: this run would not apply one.
    sheet.FilterPage()->findChild<QAbstractButton*>(QStringLiteral("ctl1170"))->click();
    // Measures from the last Next to the end of the run.
    multi = MeasureRun(sheet, *sheet.StatusPage(), kMultiStatusPagePosition, wellhead);
    sheet.done(QDialog::Accepted);
  }
  if (multi.items != kMailboxes * items)
    std::fprintf(stderr, "warning: multiple-mailbox export: %d of %d items: %s\n", multi.items, kMailboxes * items,
                 qPrintable(dialogs.messageTexts().join(" / ")));
  // Shuts the reader down once both runs are done and before the results are printed.
  frame.bridge()->OnShutdownReader();

  Print("single-mailbox live export", single);
  Print("multiple-mailbox export", multi);
  // Per-item rate of the multiple run over that of the single one; 1.00 means the same speed per
  // item.
  std::printf("multiple-mailbox rate: %.2f x the single-mailbox export's\n",
              (multi.items / multi.seconds) / (single.items / single.seconds));
  return 0;
}
