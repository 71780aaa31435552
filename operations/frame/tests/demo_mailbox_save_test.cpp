// Saving to disk end to end: Tidemark of the test's own, the real Wellhead logged in to the demo
// post office, the real builder library. Rows of Alice's Mailbox saved by the list-save dialogs,
// and the attachments of the whole folder by the save-attachments wizard opened by its command.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QCheckBox>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "app/tests/tidemark_fixture.h"
#include "app/views/item_view.h"
#include "app/views/operation_registry.h"
#include "operations/attach/dlg_list_attachment_save.h"
#include "operations/attach/save_attach_sheet.h"
#include "operations/attach/save_attach_status_page.h"
#include "operations/frame/frame_operations.h"
#include "operations/save/dlg_list_item_save.h"
#include "operations/source/source_folder_page.h"
#include "operations/source/source_folder_tree.h"
#include "reader/testing/fixture_post_office.h"

namespace {

// Lists everything below root, hidden entries included, as '/'-separated paths relative to root,
// sorted by name within each folder. A directory adds only what it holds, so an empty sub-folder
// adds nothing.
QStringList Files(const QString& root) {
  QStringList files;
  for (const QFileInfo& info : QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
    if (info.isDir())
      for (const QString& inner : Files(info.filePath())) files << info.fileName() + "/" + inner;
    else
      files << info.fileName();
  }
  return files;
}

QByteArray Read(const QString& path) {
  QFile file(path);
  // An absent or unreadable file reads as the text <missing>, so a failed comparison shows that
  // instead of matching empty content.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ListSaveDemoTest : public TidemarkFixture {
 protected:
  void SetUp() override {
    TidemarkFixture::SetUp();
    // The post office and the self-logging scripted Wellhead must both be in place before the
    // application starts.
    ASSERT_TRUE(postOffice_.isValid());
    ASSERT_EQ(QString(SCRIPTED_WELLHEAD), reader::testing::AutoLoginWellheadProgram());
    Start();
    QTreeWidget& tree = frame().folderView().tree();
    QTreeWidgetItem* mailbox = nullptr;
    // Waits until the first account under the tree's root shows a child named Mailbox and the
    // bridge has no request in flight; the scripted dialogs are passed along to the wait.
    ASSERT_TRUE(WaitAfterWellheadStart(
        [&] {
          QTreeWidgetItem* root = tree.topLevelItem(0);
          QTreeWidgetItem* account = root && root->childCount() ? root->child(0) : nullptr;
          for (int i = 0; account && i < account->childCount() && !mailbox; ++i)
            if (account->child(i)->text(0) == "Mailbox") mailbox = account->child(i);
          return mailbox != nullptr && !frame().bridge()->IsRequestInFlight();
        },
        dialogs_));
    // Selecting the mailbox fills the item grid. Rows and an enabled item view are awaited so that
    // the tests can select rows at once.
    tree.setCurrentItem(mailbox);
    ASSERT_TRUE(WaitUntil([&] { return grid().topLevelItemCount() > 0 && frame().itemView().isEnabled(); }, 60000));
    target_ = dir_.filePath("target");
    ASSERT_TRUE(QDir().mkpath(target_));
  }

  CQvItemList& grid() { return frame().itemView().grid(); }
  // Selects the rows with these subjects; returns how many were found.
  int Select(const QStringList& subjects) {
    // Earlier selections are cleared first, so only the given subjects end up selected.
    grid().clearSelection();
    int found = 0;
    for (int row = 0; row < grid().topLevelItemCount(); ++row)
      if (subjects.contains(grid().topLevelItem(row)->text(itemgrid::kSubject))) {
        grid().topLevelItem(row)->setSelected(true);
        ++found;
      }
    return found;
  }
  // Queues target_ as the answer to the folder prompt opened by ctl1126, then starts the run with
  // ctl1. It waits until the dialog is idle and a new message has appeared, and returns the last
  // message's text, or an empty string if there is none.
  QString Run(CListSaveDialog& dialog) {
    dialogs_.AnswerFolder(target_);
    dialog.findChild<QPushButton*>("ctl1126")->click();
    // Counted before the run starts, so a message already shown is not taken as this run's result.
    const qsizetype shown = Messages().size();
    dialog.findChild<QPushButton*>("ctl1")->click();
    EXPECT_TRUE(WaitUntil([&] { return dialog.IsIdle() && Messages().size() > shown; }, 60000));
    return Messages().isEmpty() ? QString() : Messages().last().text;
  }

  reader::testing::FixturePostOffice postOffice_;
  QString target_;
};

// The first test expects no attachment folder for the first subject.
const QStringList kSubjects = {"Welcome to the demo mailbox", "Quarterly figures", "Newsletter with pictures",
                               "Signed contract"};

TEST_F(ListSaveDemoTest, AttachmentsOfTheSelectedRowsLandInTheirSubjectFolders) {
  ASSERT_EQ(Select(kSubjects), 4);
  CDlgListAttachmentSave dialog(frame());
  dialog.show();
  dialog.findChild<QCheckBox*>("ctl1137")->click();
  EXPECT_EQ(Run(dialog), "Process completed successfully.");
  // Attachments land below target_ under the account and folder, then in one folder per item
  // subject.
  const QString folder = target_ + "/Alice Archer/Mailbox";
  const QStringList files = Files(folder);
  EXPECT_EQ(Read(folder + "/Quarterly figures/figures.csv"), "quarter,revenue\nQ4,100\nQ1,112\n");
  EXPECT_EQ(Read(folder + "/Signed contract/contract.txt"), "Contract text.\n");
  EXPECT_TRUE(files.contains("Newsletter with pictures/programme.pdf")) << files.join(", ").toStdString();
  EXPECT_TRUE(files.contains("Newsletter with pictures/office.png")) << files.join(", ").toStdString();
  EXPECT_FALSE(files.join('\n').contains("Welcome to the demo mailbox/"));
  // The saved counter must equal the number of files found under the folder.
  EXPECT_EQ(dialog.findChild<QLabel*>("ctl1143")->text(), QStringLiteral("%1 Attachment Saved").arg(files.size()));
  // All four selected rows were processed.
  EXPECT_EQ(dialog.findChild<QLabel*>("ctl1142")->text(), "Process 4 of 4 Item");
  // Nothing was written to the target outside the mailbox folder.
  EXPECT_EQ(Files(target_).size(), files.size());
}

TEST_F(ListSaveDemoTest, SelectedRowsBecomeMessageFilesThatAnIndependentReaderOpens) {
  ASSERT_EQ(Select(kSubjects), 4);
  CDlgListItemSave dialog(frame());
  dialog.show();
  EXPECT_EQ(Run(dialog), "Process completed successfully.");
  const QString folder = target_ + "/Alice Archer/Mailbox";
  QStringList expected;
  // Sorted so it compares with the by-name order that Files returns.
  for (const QString& subject : kSubjects) expected << subject + ".msg";
  expected.sort();
  EXPECT_EQ(Files(folder), expected);
  for (const QString& subject : kSubjects) {
    QProcess reader;
    // Each saved file is opened with olefile outside the application, and the string read from one
    // stream must equal the row's subject.
    reader.start("/usr/bin/python3", {"-c",
                                      "import olefile,sys\n"
                                      "o=olefile.OleFileIO(sys.argv[1])\n"
                                      "print(o.openstream('__substg1.0_0037001F').read().decode('utf-16-le'))",
                                      folder + "/" + subject + ".msg"});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput().trimmed()), subject);
  }
}

TEST_F(ListSaveDemoTest, TheWizardSavesTheAttachmentsOfTheSelectedFolderByDateAndSubject) {
  // Makes SendCommand find the save-attachments wizard; the commands are unregistered again after
  // the run.
  RegisterFrameOperations();
  QStringList rows;
  int total = -1;
  // Fires once an event loop turns, which happens inside the sheet's exec started by SendCommand
  // below, so this lambda drives the sheet while that call blocks.
  QTimer::singleShot(0, [&] {
    auto* sheet = qobject_cast<CSaveAttachSheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    // Whatever fails below, the sheet closes, so the command returns.
    const std::unique_ptr<CSaveAttachSheet, void (*)(CSaveAttachSheet*)> closing(
        sheet, [](CSaveAttachSheet* s) { if (s->isVisible()) s->done(0); });
    const auto next = [sheet] { sheet->findChild<QAbstractButton*>(ui::kNextButtonName)->click(); };
    // The tree opens on the selected folder, checked with its sub-folders, once it is on screen.
    CSourceFolderTree& tree = sheet->FolderPage()->Tree();
    // The wait covers the tree filling in after it is shown. A folder with sub-folders counts as
    // ready only once its first child is checked too.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const QTreeWidgetItem* selected = tree.GetSelectedItem();
      return selected && CSourceFolderTree::IsChecked(selected) &&
             (selected->childCount() == 0 || CSourceFolderTree::IsChecked(selected->child(0)));
    }, 30000));
    // Two Next clicks pass the folder and filter pages; on failure, the last message is printed.
    next();
    next();
    ASSERT_EQ(sheet->GetActiveIndex(), 2) << (Messages().isEmpty() ? "" : Messages().last().text.toStdString());
    dialogs_.AnswerFolder(target_);
    sheet->findChild<QAbstractButton*>("ctl1126")->click();
    sheet->findChild<QAbstractButton*>("ctl1129")->click();
    sheet->findChild<QAbstractButton*>("ctl1137")->click();
    // Next from the target page starts the save.
    next();
    CSaveAttachStatusPage* page = sheet->StatusPage();
    // Finish is enabled a turn of the event loop after the run completes.
    QAbstractButton* finish = sheet->findChild<QAbstractButton*>(ui::kFinishButtonName);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->IsCompleted() && finish->isEnabled(); }, 60000));
    for (int i = 0; i < page->Grid()->topLevelItemCount(); ++i) {
      QStringList cells;
      // Each row becomes its first cell, then the cells from the third column on, joined with '|';
      // the second column is left out.
      for (int c = 2; c < page->Grid()->columnCount(); ++c) cells << page->Grid()->topLevelItem(i)->text(c);
      rows << page->Grid()->topLevelItem(i)->text(0) + "|" + cells.join('|');
    }
    total = page->AttachmentsSaved();
    finish->click();
    // Finish closes the sheet, so SendCommand returns.
    EXPECT_FALSE(sheet->isVisible());
  });
  frame().SendCommand(cmd::kSaveFolderAttachments);
  // Only the three save commands are unregistered here.
  UnregisterOperation(cmd::kSaveFolderAttachments);
  UnregisterOperation(cmd::kSaveListItems);
  UnregisterOperation(cmd::kSaveListAttachments);

  // By folder name, then the date in the first format, then the subject.
  const QString mailbox = target_ + "/Alice Archer/Mailbox";
  EXPECT_EQ(Read(mailbox + "/11-03-25/Quarterly figures/figures.csv"), "quarter,revenue\nQ4,100\nQ1,112\n")
      << Files(target_).join(", ").toStdString() << " rows: " << rows.join("; ").toStdString();
  EXPECT_EQ(Read(mailbox + "/19-03-25/Signed contract/contract.txt"), "Contract text.\n");
  const QStringList files = Files(target_);
  // The page's saved total must equal every file under the target.
  EXPECT_EQ(total, files.size()) << files.join(", ").toStdString();
  ASSERT_FALSE(rows.isEmpty());
  // The first grid row names the mailbox folder and ends with its Completed status.
  EXPECT_TRUE(rows.first().startsWith("Alice Archer\\Mailbox|")) << rows.join("; ").toStdString();
  EXPECT_TRUE(rows.first().endsWith("|Completed")) << rows.join("; ").toStdString();
  EXPECT_EQ(Messages().last().text, "Process completed successfully.");
}

}  // namespace
