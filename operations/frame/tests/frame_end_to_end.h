// What the wizards' end-to-end tests share: Tidemark's main window with Mailwright and the real
// Wellhead logged in on the fixture post office (in a runtime folder of the test program's own),
// a wizard sheet opened by its main-window command on the mailbox and run from its target page
// to the end, and the text of the files an independent reader exported.
#pragma once

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/application/tidemark_app.h"
#include "app/binding/mail_dll_loader.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "app/tests/reader_start_wait.h"
#include "app/views/folder_view.h"
#include "operations/source/source_folder_page.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/ui/testing/tree_rows.h"
#include "reader/testing/fixture_post_office.h"

namespace frame_testing {

template <typename Predicate>
bool WaitUntil(Predicate done, int timeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) QTest::qWait(10);
  return done();
}

// Every file below a folder, one after another.
inline QString AllText(const QString& folder) {
  QString text;
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
  }
  return text;
}

inline int RunQuietly(const QString& command) {
  return std::system((command + " >/dev/null 2>&1").toLocal8Bit().constData());
}

// The items pffexport wrote into each sub-folder of folder (a folder of its export), sorted.
inline QList<int> PffexportItemCountsBelow(const QString& folder) {
  const QDir parent(folder);
  QList<int> counts;
  for (const QString& sub : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    counts << QDir(parent.filePath(sub)).entryList({"Message*"}, QDir::Dirs).size();
  std::sort(counts.begin(), counts.end());
  return counts;
}

// What pffexport makes of a PST file's items, given as our reader lists them ("path: title"):
// the titles its export lacks, how many items it exported (a folder each, such as
// "Message00001", apart from those inside other items) and how many it said it skipped (classes
// it does not export); -1 when it did not run to the end.
struct PffexportFinding {
  QStringList lacking;
  qsizetype exported = -1;
  qsizetype skipped = -1;
};
inline PffexportFinding FindWithPffexport(const QString& file, const QString& target, const QStringList& items) {
  PffexportFinding finding;
  QProcess pffexport;
  pffexport.start(QStringLiteral("pffexport"), {QStringLiteral("-q"), QStringLiteral("-t"), target, file});
  if (!pffexport.waitForFinished(60000) || pffexport.exitCode() != 0) return finding;
  finding.skipped = QString::fromUtf8(pffexport.readAllStandardOutput()).count(QStringLiteral("Skipped item"));
  const QRegularExpression itemFolder(QStringLiteral("^[A-Za-z]+[0-9]{5}$"));
  const QString top = target + QStringLiteral(".export/Top of Personal Folders");
  finding.exported = 0;
  for (QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
    const QStringList path = QDir(top).relativeFilePath(it.next()).split(u'/');
    const auto isItem = [&](const QString& name) { return itemFolder.match(name).hasMatch(); };
    if (isItem(path.last()) && std::none_of(path.begin(), path.end() - 1, isItem)) ++finding.exported;
  }
  const QString text = AllText(target + QStringLiteral(".export"));
  for (const QString& item : items) {
    // Past a subject's prefix ("Re: ").
    const QString title = item.mid(item.lastIndexOf(QStringLiteral(": ")) + 2);
    if (!text.contains(title)) finding.lacking << title;
  }
  return finding;
}

// The items readpst finds in a PST file: those it wrote, a file each (named by a number; with
// -S), and those it said it skipped (classes it does not export); -1 when it did not run to the
// end.
inline qsizetype CountWithReadpst(const QString& file, const QString& target) {
  QDir().mkpath(target);
  QProcess readpst;
  readpst.setProcessChannelMode(QProcess::MergedChannels);
  // One job: readpst's parallel jobs can lose an item's file when each item gets its own (-S).
  readpst.start(QStringLiteral("readpst"),
                {QStringLiteral("-j"), QStringLiteral("0"), QStringLiteral("-S"), QStringLiteral("-D"), QStringLiteral("-b"),
                 QStringLiteral("-o"), target, file});
  if (!readpst.waitForFinished(60000) || readpst.exitCode() != 0) return -1;
  qsizetype found = 0;
  const QRegularExpression skipped(QStringLiteral("([0-9]+) items skipped"));
  for (auto match = skipped.globalMatch(QString::fromUtf8(readpst.readAll())); match.hasNext();)
    found += match.next().captured(1).toLongLong();
  const QRegularExpression itemFile(QStringLiteral("^[0-9]+$"));
  for (QDirIterator it(target, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    if (itemFile.match(QFileInfo(it.next()).fileName()).hasMatch()) ++found;
  return found;
}

// The sum of one column of a grid's rows.
inline int ColumnTotal(const QStringList& grid, int column) {
  int total = 0;
  for (const QString& row : grid) total += row.section('|', column, column).toInt();
  return total;
}
// Items counted as seen, processed and failed in a grid whose third, fourth and sixth columns
// count them.
inline int SeenItems(const QStringList& grid) { return ColumnTotal(grid, 2); }
inline int ProcessedItems(const QStringList& grid) { return ColumnTotal(grid, 3); }
inline int FailedItems(const QStringList& grid) { return ColumnTotal(grid, 5); }

class FrameEndToEnd : public ::testing::Test {
 protected:
  // One runtime folder for the program's life, as the window layer keeps the first it saw.
  static void SetUpTestSuite() {
    runtime_ = new QTemporaryDir(QStringLiteral("/tmp/tm-XXXXXX"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
  }
  static void TearDownTestSuite() {
    delete runtime_;
    runtime_ = nullptr;
  }

  // The wizards' commands are registered before this runs.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(postOffice_.isValid());
    ASSERT_TRUE(runtime_->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("config"));
    QDir(dir_.path()).mkpath("out");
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
    // A Wellhead that did not come up in time would stay behind; it is this test's when it
    // runs in this runtime folder.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      const QString environment = QStringLiteral("/proc/%1/environ").arg(entry);
      QFile file(environment);
      if (entry.toInt() > 0 && entry.toInt() != QCoreApplication::applicationPid() && file.open(QIODevice::ReadOnly) &&
          file.readAll().contains(QFile::encodeName("XDG_RUNTIME_DIR=" + runtime_->path()) + '\0'))
        ::kill(entry.toInt(), SIGKILL);
    }
  }

  CMainFrame& frame() { return *app_->mainFrame(); }
  QString MessageTexts() const { return dialogs_.messageTexts().join(" / "); }
  bool Idle() { return frame().bridge() && !frame().bridge()->IsRequestInFlight(); }
  QTreeWidgetItem* Mailbox() {
    QTreeWidgetItem* root = frame().folderView().tree().topLevelItem(0);
    return root && root->childCount() > 0 ? root->child(0) : nullptr;
  }
  // The accounts the tree shows, by their names there.
  QStringList Accounts() {
    QStringList names;
    QTreeWidgetItem* root = frame().folderView().tree().topLevelItem(0);
    for (int index = 0; root && index < root->childCount(); ++index) names << root->child(index)->text(0);
    return names;
  }

  // The sheet is on screen once exec has shown it; none when it did not show in time.
  template <typename Sheet>
  static Sheet* ShownSheet() {
    Sheet* sheet = nullptr;
    WaitUntil([&] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Sheet*>(widget); found && found->isVisible()) sheet = found;
      return sheet != nullptr;
    });
    return sheet;
  }

  // A driver that fails closes the sheet again, so that its exec returns.
  template <typename Sheet>
  struct CloseOnFailure {
    Sheet* sheet;
    ~CloseOnFailure() {
      if (sheet->isVisible()) sheet->done(QDialog::Rejected);
    }
  };

  // Sends the command with the mailbox selected; once the sheet is open and its folder page has
  // its tree, prepare sets up the pages, then the run goes from the target page's Next to the end,
  // while whileRunning looks in between the steps of the run. The grid and counters are kept.
  template <typename Sheet>
  void RunWizard(int command, const std::function<void(Sheet&)>& prepare,
                 const std::function<void(Sheet&)>& whileRunning = {}) {
    frame().folderView().tree().setCurrentItem(Mailbox());
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    bool driven = false;
    QTimer::singleShot(0, [&] {
      Sheet* sheet = ShownSheet<Sheet>();
      ASSERT_NE(sheet, nullptr);
      CloseOnFailure<Sheet> closeOnFailure{sheet};
      // The folder page fills its tree once it is on screen.
      ASSERT_TRUE(WaitUntil([&] { return sheet->FolderPage()->Tree().GetRootItem() != nullptr; }));
      prepare(*sheet);
      sheet->template findChild<QPushButton*>(ui::kNextButtonName)->click();
      ASSERT_EQ(sheet->GetActiveIndex(), 3) << MessageTexts().toStdString();
      // Finish is enabled a turn of the event loop after the run completes.
      QPushButton* finish = sheet->template findChild<QPushButton*>(ui::kFinishButtonName);
      EXPECT_TRUE(WaitUntil([&] {
        if (whileRunning) whileRunning(*sheet);
        return sheet->StatusPage()->IsCompleted() && finish->isEnabled();
      }, 120000));
      frameEnabledAtEnd_ = frame().isEnabled();
      grid_ = ui::testing::TreeRows(*sheet->StatusPage()->Grid());
      seen_ = sheet->StatusPage()->ItemsSeen();
      processed_ = sheet->StatusPage()->ItemsProcessedOrFiltered();
      if (atResult_) atResult_();
      finish->click();
      driven = !sheet->isVisible();
    });
    frame().SendCommand(command);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(frame().isEnabled());
  }

  // Items counted as processed and not failed in the grid, whose fourth column counts the
  // processed items and sixth the failed ones.
  int PlacedItems() const {
    int placed = 0;
    for (const QString& row : grid_) placed += row.section('|', 3, 3).toInt() - row.section('|', 5, 5).toInt();
    return placed;
  }

  QTemporaryDir dir_;
  static inline QTemporaryDir* runtime_ = nullptr;
  reader::testing::FixturePostOffice postOffice_;
  ui::ScriptedDialogService dialogs_;
  ui::ScopedDialogService scoped_{dialogs_};
  std::unique_ptr<CTidemarkApp> app_;
  // Called once the result is shown, before Finish.
  std::function<void()> atResult_;
  bool frameEnabledAtEnd_ = true;
  QStringList grid_;
  int seen_ = -1;
  int processed_ = -1;
};

}  // namespace frame_testing
