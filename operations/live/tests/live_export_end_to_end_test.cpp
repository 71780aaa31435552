// The live-export wizard from the main window's commands into the fixture organisation: the real
// Wellhead on the fixture post office, the bridge, Mailwright and the live session. The demo
// mailbox goes into a mailbox through a profile, into the public folders through a hosted logon
// and into an archive through a Live Exchange logon; every store file is read back by our reader,
// readpst and pffexport.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <gtest/gtest.h>

#include "app/application/tidemark_app.h"
#include "app/binding/mail_dll_loader.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/tests/reader_start_wait.h"
#include "app/views/folder_view.h"
#include "operations/live/live_export_operation.h"
#include "operations/live/live_export_sheet.h"
#include "operations/live/live_status_page.h"
#include "operations/live/tests/live_test_support.h"
#include "operations/source_folder_page.h"
#include "platform/ui/testing/tree_rows.h"
#include "reader/testing/fixture_post_office.h"
#include "targets/tests/target_test_support.h"

namespace live_testing {
namespace {

template <typename Predicate>
bool WaitUntil(Predicate done, int timeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) QTest::qWait(10);
  return done();
}

// Every file below a folder, one after another.
QString AllText(const QString& folder) {
  QString text;
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
  }
  return text;
}

struct Target {
  const char* what;
  int command;
  std::function<void(CExportInLiveExchangeSheet&)> logon;  // fills the target page
  const char* store;                                       // StoreFile kind
  const char* top;  // the folder below the store's top that holds the exported folders; "" for the top
};

class LiveExportEndToEnd : public LiveWizardTest {
 protected:
  // One runtime folder for the program's life, as the window layer keeps the first it saw.
  static void SetUpTestSuite() {
    LiveWizardTest::SetUpTestSuite();
    runtime_ = new QTemporaryDir(QStringLiteral("/tmp/tm-XXXXXX"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
  }
  static void TearDownTestSuite() {
    delete runtime_;
    runtime_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(postOffice_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("config"));
    RegisterLiveExportOperations();
    const QString mailwright = qEnvironmentVariable("TIDEMARK_BIN_DIR") + "/Mailwright.Dll";
    app_ = std::make_unique<CTidemarkApp>(std::make_unique<CMailDllLoader>(mailwright, dir_.path()));
    app_->setReaderProgram(reader::testing::AutoLoginWellheadProgram());
    app_->setReaderStartLimit(reader::testing::kWellheadStartBound);
    app_->InitInstance();
    ASSERT_TRUE(WaitAfterWellheadStart([&] { return Mailbox() && Idle(); }, dialogs_))
        << "Wellhead did not log in: " << postOffice_.WellheadMessages().join(" / ").toStdString();
  }

  void TearDown() override {
    if (app_ && frame().bridge()) {
      WaitUntil([&] { return Idle(); });
      frame().bridge()->OnShutdownReader();
    }
    app_.reset();
    // A Wellhead that did not come up in time would stay behind; it is this test's when it runs
    // in this runtime folder.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      QFile file(QStringLiteral("/proc/%1/environ").arg(entry));
      if (entry.toInt() > 0 && entry.toInt() != QCoreApplication::applicationPid() && file.open(QIODevice::ReadOnly) &&
          file.readAll().contains(QFile::encodeName("XDG_RUNTIME_DIR=" + runtime_->path()) + '\0'))
        ::kill(entry.toInt(), SIGKILL);
    }
    LiveWizardTest::TearDown();
  }

  CMainFrame& frame() { return *app_->mainFrame(); }
  bool Idle() { return frame().bridge() && !frame().bridge()->IsRequestInFlight(); }
  QTreeWidgetItem* Mailbox() {
    QTreeWidgetItem* root = frame().folderView().tree().topLevelItem(0);
    return root && root->childCount() > 0 ? root->child(0) : nullptr;
  }

  // Runs the command for the whole mailbox, the target page filled by logon, to the end of the run.
  void Export(const Target& target) {
    frame().folderView().tree().setCurrentItem(Mailbox());
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    bool driven = false;
    QTimer::singleShot(0, [&] {
      CExportInLiveExchangeSheet* sheet = nullptr;
      WaitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
          if (auto* found = qobject_cast<CExportInLiveExchangeSheet*>(widget); found && found->isVisible()) sheet = found;
        return sheet != nullptr;
      });
      ASSERT_NE(sheet, nullptr);
      struct CloseOnFailure {
        CExportInLiveExchangeSheet* sheet;
        ~CloseOnFailure() {
          if (sheet->isVisible()) sheet->done(QDialog::Rejected);
        }
      } closeOnFailure{sheet};
      ASSERT_TRUE(WaitUntil([&] { return sheet->FolderPage()->Tree().GetRootItem() != nullptr; }));
      CSourceFolderTree& tree = sheet->FolderPage()->Tree();
      QTreeWidgetItem* mailbox = tree.GetRootItem()->child(0);
      mailbox->setCheckState(0, Qt::Checked);
      tree.PropagateCheck(mailbox);
      sheet->SetActivePage(2);
      target.logon(*sheet);
      sheet->findChild<QPushButton*>(ui::kNextButtonName)->click();
      ASSERT_EQ(sheet->GetActiveIndex(), 3) << Messages().join(" / ").toStdString();
      QPushButton* finish = sheet->findChild<QPushButton*>(ui::kFinishButtonName);
      EXPECT_TRUE(WaitUntil([&] { return sheet->StatusPage()->IsCompleted() && finish->isEnabled(); }, 120000));
      grid_ = ui::testing::TreeRows(*sheet->StatusPage()->Grid());
      seen_ = sheet->StatusPage()->ItemsSeen();
      processed_ = sheet->StatusPage()->ItemsProcessedOrFiltered();
      finish->click();
      driven = !sheet->isVisible();
    });
    frame().SendCommand(target.command);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(frame().isEnabled());
  }

  QTemporaryDir dir_;
  static inline QTemporaryDir* runtime_ = nullptr;
  reader::testing::FixturePostOffice postOffice_;
  std::unique_ptr<CTidemarkApp> app_;
  QStringList grid_;
  int seen_ = -1;
  int processed_ = -1;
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
    const qsizetype before = Messages().size();
    Export(target);
    const QStringList texts = Messages().mid(before);
    EXPECT_EQ(texts, QStringList({"Process completed successfully."}));
    EXPECT_EQ(seen_, processed_);
    ASSERT_FALSE(grid_.isEmpty());
    for (const QString& row : grid_) EXPECT_TRUE(row.endsWith("|0|Completed")) << row.toStdString();

    const QString file = StoreFile(QString::fromUtf8(target.store));
    const QStringList lines = targets::testing::DescribeFile(file.toStdString());
    const QString top = QString::fromUtf8(target.top);
    for (const char* expected :
         {"Mailbox/Project Kelp: Kelp kick-off", "Mailbox/Project Kelp/Vendors: Quote for kelp harvesters",
          "Sent Items: Re: Welcome to the demo mailbox", "Calendar: Design review",
          "Checklist: Write the quarterly report", "Cabinet/Archive 2025/Q1: Parking permit renewed"})
      EXPECT_TRUE(lines.contains(top + expected)) << expected << "\n" << lines.join('\n').toStdString();
    // Each item counted as processed and not failed is in the store once.
    int placed = 0;
    for (const QString& row : grid_) placed += row.section('|', 3, 3).toInt() - row.section('|', 5, 5).toInt();
    int items = 0;
    for (const QString& line : lines) items += line.contains(QStringLiteral(": ")) ? 1 : 0;
    EXPECT_EQ(items, placed) << lines.join('\n').toStdString();

    // Independent readers open the store.
    const QString pff = dir_.filePath(QStringLiteral("pff-%1").arg(target.store));
    ASSERT_EQ(targets::testing::RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(pff, file).toStdString()), 0);
    const QString pffText = AllText(pff + ".export");
    for (const char* subject : {"Kelp kick-off", "Quote for kelp harvesters", "Design review", "Parking permit renewed"})
      EXPECT_TRUE(pffText.contains(subject)) << "pffexport: " << subject;
    const QString readpst = dir_.filePath(QStringLiteral("readpst-%1").arg(target.store));
    QDir().mkpath(readpst);
    ASSERT_EQ(targets::testing::RunQuietly(
                  QStringLiteral("readpst -j 0 -S -D -b -o '%1' '%2'").arg(readpst, file).toStdString()), 0);
    const QString readpstText = AllText(readpst);
    for (const char* subject : {"Kelp kick-off", "Quote for kelp harvesters", "Re: Welcome to the demo mailbox"})
      EXPECT_TRUE(readpstText.contains(QStringLiteral("Subject: ") + subject)) << "readpst: " << subject;
  }
}

}  // namespace
}  // namespace live_testing
