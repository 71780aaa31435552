// The live-export wizard from the main window's commands into the fixture organisation: the real
// Wellhead on the fixture post office, the bridge, Mailwright and the live session. The demo
// mailbox goes into a mailbox through a profile, into the public folders through a hosted logon
// and into an archive through a Live Exchange logon; every store file, as it was when the result
// was shown and after the log-off, is read back by our reader, readpst and pffexport.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <optional>
#include <utility>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "operations/frame/live_export_operation.h"
#include "operations/live/live_export_sheet.h"
#include "operations/live/live_status_page.h"
#include "operations/live/tests/live_test_support.h"
#include "formats/pst/testing/full_disk.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "platform/exchange/mailbox_database.h"
#include "targets/tests/target_test_support.h"

namespace live_testing {
namespace {

struct Target {
  const char* what;
  int command;
  std::function<void(CExportInLiveExchangeSheet&)> logon;  // fills the target page
  const char* store;                                       // StoreFile kind
  const char* top;  // the folder below the store's top that holds the exported folders; "" for the top
};

class LiveExportEndToEnd : public frame_testing::FrameEndToEnd {
 protected:
  // The directory server starts before the runtime folder is set: each test's end ends every
  // process that runs in that folder, and the server must outlive the first test.
  static void SetUpTestSuite() {
    StartOrganisation();
    FrameEndToEnd::SetUpTestSuite();
  }
  void SetUp() override {
    RegisterLiveExportOperations();
    FrameEndToEnd::SetUp();
  }

  // Runs the target's command for the whole mailbox, its target page filled by its logon.
  void Export(const Target& target) {
    RunWizard<CExportInLiveExchangeSheet>(target.command, [&](CExportInLiveExchangeSheet& sheet) {
      CSourceFolderTree& tree = sheet.FolderPage()->Tree();
      QTreeWidgetItem* mailbox = tree.GetRootItem()->child(0);
      mailbox->setCheckState(0, Qt::Checked);
      tree.PropagateCheck(mailbox);
      sheet.SetActivePage(2);
      target.logon(sheet);
    });
  }
};

void ProfileLogon(CExportInLiveExchangeSheet& sheet) {
  sheet.findChild<QRadioButton*>("ctl1168")->click();
  sheet.findChild<QComboBox*>("ctl1159")->setCurrentText("Alice Online");
}

void HostedPublicFolders(CExportInLiveExchangeSheet& sheet) {
  sheet.findChild<QComboBox*>("ctl1172")->setCurrentIndex(1);
  sheet.findChild<QComboBox*>("ctl1180")->setCurrentIndex(1);
  sheet.findChild<QLineEdit*>("ctl1177")->setText(kAliceAddress);
  sheet.findChild<QLineEdit*>("ctl1179")->setText(kAlicePassword);
}

void LiveMailboxLogon(CExportInLiveExchangeSheet& sheet) {
  sheet.findChild<QLineEdit*>("ctl1173")->setText("EXCH01");
  sheet.findChild<QLineEdit*>("ctl1175")->setText(kAliceAddress);
}

TEST_F(LiveExportEndToEnd, TheDemoMailboxGoesIntoEachStoreEveryItemInItsFolder) {
  const Target targets[] = {
      {"mailbox through a profile", cmd::kExportToLiveMailbox, ProfileLogon, "mailbox", ""},
      {"public folders through a hosted logon", cmd::kExportToPublicFolder, HostedPublicFolders, "public",
       "All Public Folders/"},
      {"archive through a Live Exchange logon", cmd::kExportToArchive, LiveMailboxLogon, "archive", ""},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.what);
    const qsizetype before = dialogs_.messageTexts().size();
    // The store as a crash of Tidemark right after the result would leave it: everything the run
    // counted is in it already.
    const QString file = dir_.filePath(QStringLiteral("at-result-%1.pst").arg(target.store));
    atResult_ = [&] { ASSERT_TRUE(QFile::copy(StoreFile(QString::fromUtf8(target.store)), file)); };
    Export(target);
    const QStringList texts = dialogs_.messageTexts().mid(before);
    EXPECT_EQ(texts, QStringList({"Process completed successfully."}));
    EXPECT_EQ(seen_, processed_);
    ASSERT_FALSE(grid_.isEmpty());
    for (const QString& row : grid_) EXPECT_TRUE(row.endsWith("|0|Completed")) << row.toStdString();

    const QStringList lines = targets::testing::DescribeFile(file.toStdString());
    const QString top = QString::fromUtf8(target.top);
    for (const char* expected :
         {"Mailbox/Project Kelp: Kelp kick-off", "Mailbox/Project Kelp/Vendors: Quote for kelp harvesters",
          "Sent Items: Re: Welcome to the demo mailbox", "Calendar: Design review",
          "Checklist: Write the quarterly report", "Cabinet/Archive 2025/Q1: Parking permit renewed"})
      EXPECT_TRUE(lines.contains(top + expected)) << expected << "\n" << lines.join('\n').toStdString();
    // Each item counted as processed and not failed is in the store once.
    EXPECT_EQ(lines.filter(QStringLiteral(": ")).size(), PlacedItems()) << lines.join('\n').toStdString();

    // After the log-off the store holds the same, and independent readers open it both then and
    // as it was at the result.
    const QString afterLogOff = StoreFile(QString::fromUtf8(target.store));
    QStringList finalLines = targets::testing::DescribeFile(afterLogOff.toStdString());
    QStringList resultLines = lines;
    finalLines.sort();
    resultLines.sort();
    EXPECT_EQ(finalLines, resultLines);
    for (const auto& [when, path] : {std::pair{"at-result", file}, std::pair{"after-log-off", afterLogOff}}) {
      SCOPED_TRACE(when);
      const QString pff = dir_.filePath(QStringLiteral("pff-%1-%2").arg(target.store, when));
      ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(pff, path)), 0);
      const QString pffText = frame_testing::AllText(pff + ".export");
      for (const char* subject : {"Kelp kick-off", "Quote for kelp harvesters", "Design review", "Parking permit renewed"})
        EXPECT_TRUE(pffText.contains(subject)) << "pffexport: " << subject;
      const QString readpst = dir_.filePath(QStringLiteral("readpst-%1-%2").arg(target.store, when));
      QDir().mkpath(readpst);
      ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("readpst -j 0 -S -D -b -o '%1' '%2'").arg(readpst, path)), 0);
      const QString readpstText = frame_testing::AllText(readpst);
      for (const char* subject : {"Kelp kick-off", "Quote for kelp harvesters", "Re: Welcome to the demo mailbox"})
        EXPECT_TRUE(readpstText.contains(QStringLiteral("Subject: ") + subject)) << "readpst: " << subject;
    }
  }
}

// The disk under the public folders' store is full: the items whose placement or commit failed
// count as failed, the end says so, and the store holds exactly the items not counted failed,
// already when the result is shown, for our reader and pffexport.
TEST_F(LiveExportEndToEnd, AFullDiskUnderTheStoreFailsTheItemsNotInItAndTheEndSaysSo) {
  const QString store = StoreFile("public");
  // The store is there before the run, new as the organisation makes it: space that earlier runs
  // freed inside the file would take items below the limit.
  QFile::remove(store);
  exchange::MailboxDatabase(FixtureOrganisation::Shared().File().storeFolder).OpenPublicFolders()->store();
  const QStringList before = targets::testing::DescribeFile(store.toStdString()).filter(QStringLiteral(": "));
  const qsizetype messagesBefore = dialogs_.messageTexts().size();
  const uint64_t usedEnd = pst::testing::UsedEnd(store.toStdString());
  std::optional<pst::testing::FileSizeLimit> full;
  const QString atResult = dir_.filePath(QStringLiteral("at-result-full.pst"));
  atResult_ = [&] {
    full.reset();
    ASSERT_TRUE(QFile::copy(store, atResult));
  };
  RunWizard<CExportInLiveExchangeSheet>(
      cmd::kExportToPublicFolder,
      [&](CExportInLiveExchangeSheet& sheet) {
        CSourceFolderTree& tree = sheet.FolderPage()->Tree();
        QTreeWidgetItem* mailbox = tree.GetRootItem()->child(0);
        mailbox->setCheckState(0, Qt::Checked);
        tree.PropagateCheck(mailbox);
        sheet.SetActivePage(2);
        HostedPublicFolders(sheet);
        // The logon only reads the store, so the disk is full before anything of the run can
        // reach it, however the threads are scheduled.
        full.emplace(usedEnd);
      });
  full.reset();
  const QStringList texts = dialogs_.messageTexts().mid(messagesBefore);
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.last().startsWith("Process completed with ") && texts.last().endsWith(" failed."))
      << texts.join(" / ").toStdString();
  const int failed = frame_testing::FailedItems(grid_);
  EXPECT_GT(failed, 0) << grid_.join('\n').toStdString();

  // Every item seen and not counted failed was in the store when the result was shown, and no
  // other.
  const QStringList items = targets::testing::DescribeFile(atResult.toStdString()).filter(QStringLiteral(": "));
  const qsizetype added = items.size() - before.size();
  EXPECT_EQ(added, frame_testing::SeenItems(grid_) - failed) << items.join('\n').toStdString();
  const frame_testing::PffexportFinding pff =
      frame_testing::FindWithPffexport(atResult, dir_.filePath(QStringLiteral("pff-full")), items);
  EXPECT_EQ(pff.lacking.size(), pff.skipped) << pff.lacking.join(" / ").toStdString();
  EXPECT_EQ(pff.exported + pff.skipped, items.size()) << "pffexport";
}

}  // namespace
}  // namespace live_testing
