// The save-attachments run over a scripted reader: folders on disk by folder name, date and
// subject, duplicate file names, the counts of the grid and the total.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "model/item/item.h"
#include "operations/attach/save_attach_sheet.h"
#include "operations/attach/save_attach_status_page.h"
#include "operations/attach/save_attach_target_page.h"
#include <QComboBox>
#include <QLineEdit>
#include "operations/run/tests/scripted_run_reader.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "operations/source/tests/test_support.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/ui/testing/tree_rows.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

QStringList Tree(const QString& root) {
  QStringList entries;
  for (const QFileInfo& info : QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
    entries << info.fileName();
    if (info.isDir())
      for (const QString& inner : Tree(info.filePath())) entries << info.fileName() + "/" + inner;
  }
  return entries;
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One announced item: its subject, date, whether it has attachments, and the files the reader
// saves for it (name and content).
struct ScriptedItem {
  QString subject;
  double date = 0;
  bool attachmentFlag = true;
  QList<std::pair<QString, QByteArray>> files;
  bool readable = true;
  int kind = 1;
};

// Acme with Inbox and Inbox/Sub checked; the reader announces the scripted items.
struct SaveAttachWizard {
  FakeMainFolderTree main;
  QTreeWidgetItem* acme = main.AddMailbox("Acme");
  QTreeWidgetItem* inbox = main.AddFolder(acme, "Inbox");
  QTreeWidgetItem* sub = main.AddFolder(inbox, "Sub");
  QTreeWidgetItem* other = main.AddFolder(acme, "Other");

  QTemporaryDir temp;
  QString target = temp.filePath("out/target");
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs{dialogs};
  ScriptedRunReader reader;
  std::map<QString, ScriptedItem> items;
  int savedFiles = 0;
  std::unique_ptr<CSaveAttachSheet> sheet = std::make_unique<CSaveAttachSheet>();
  CSaveAttachStatusPage* page = sheet->StatusPage();

  SaveAttachWizard() {
    QDir().mkpath(target);
    reader.describe = [this](const QString& id) {
      const ScriptedItem& item = items[id];
      ST_GW_ITEM_INFO info;
      info.subject = item.subject;
      info.date = item.date;
      info.attachmentFlag = item.attachmentFlag ? 1 : 0;
      info.kind = item.kind;
      info.type = 3;
      return info;
    };
    reader.fetch = [this](const QString& id, bool, CQvGWItem* record, QString& errorText) {
      const ScriptedItem& item = items[id];
      if (!item.readable) {
        errorText = QStringLiteral("The item cannot be opened");
        return false;
      }
      for (const auto& [name, content] : item.files) {
        const QString folder = temp.filePath(QStringLiteral("saved/%1").arg(++savedFiles));
        QDir().mkpath(folder);
        auto attachment = std::make_unique<CQvGWAttachment>();
        attachment->name = name;
        attachment->savedFilePath = folder + "/" + name;
        QFile file(attachment->savedFilePath);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        record->attachments->Add(std::move(attachment));
      }
      return true;
    };
    // The wizard opens on Inbox: it and its sub-folder are checked.
    main.setCurrentItem(inbox);
    page->SetReader(&reader);
    sheet->SetMainWindow(main.Links());
    sheet->show();
    HandlePostedMessages();
  }
  ~SaveAttachWizard() { sheet.reset(); }


  template <typename Widget>
  Widget* Control(int id) {
    return sheet->findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
  }
  void Next() { sheet->findChild<QAbstractButton*>(ui::kNextButtonName)->click(); }
  // Chooses the options on the target page as a user would, then goes on to the run.
  void Run(const SaveAttachTarget& options) {
    sheet->SetActivePage(2);
    dialogs.AnswerFolder(target);
    Control<QAbstractButton>(1126)->click();
    Control<QAbstractButton>(1128)->setChecked(options.byFolderName != 0);
    if (options.byMessageDate) {
      Control<QAbstractButton>(1129)->click();
      Control<QComboBox>(1130)->setCurrentText(options.dateFormat);
    }
    Control<QAbstractButton>(1137)->setChecked(options.bySubjectName != 0);
    Next();
    ASSERT_EQ(sheet->GetActiveIndex(), 3);
    EXPECT_TRUE(QTest::qWaitFor([this] { return page->IsCompleted(); }, 20000));
    HandlePostedMessages();
  }
  QStringList Rows() const { return ui::testing::TreeRows(*page->Grid()); }
  QString Total() const { return page->findChild<QLabel*>("ctl1134")->text(); }
};

// 1 January 2015, noon.
constexpr double kNewYear2015 = 42005.5;

TEST(SaveAttachStatusPage, ByFolderNameAndSubjectWithDuplicateNamesAndItemsWithoutAttachments) {
  SaveAttachWizard w;
  w.reader.folders = {{"Acme<<GWTAG>>Inbox", {"m1", "m2", "m3", "m5"}}, {"Acme<<GWTAG>>Inbox<<GWTAG>>Sub", {"m4"}}};
  w.items["m1"] = {"Report", kNewYear2015, true, {{"notes.txt", "one"}, {"notes.txt", "two"}}};
  w.items["m2"] = {"No files", kNewYear2015, false, {}};
  w.items["m3"] = {"  ", 0, true, {{"README", "r"}, {".profile", "p"}}};
  w.items["m4"] = {"..\\..\\x", 0, true, {{"x.txt", "x"}}};
  // Announced without the flag, as Wellhead announces items outside a listing: the item tells.
  w.items["m5"] = {"Unflagged", 0, false, {{"late.txt", "l"}}};
  w.Run({{}, 1, 0, {}, 1});
  EXPECT_EQ(Tree(w.temp.filePath("out")),
            QStringList({"target", "target/Acme", "target/Acme/Inbox", "target/Acme/Inbox/Report",
                         "target/Acme/Inbox/Report/notes.txt", "target/Acme/Inbox/Report/notes1.txt",
                         "target/Acme/Inbox/Sub", "target/Acme/Inbox/Sub/....x", "target/Acme/Inbox/Sub/....x/x.txt",
                         "target/Acme/Inbox/Unflagged", "target/Acme/Inbox/Unflagged/late.txt",
                         "target/Acme/Inbox/Unknown", "target/Acme/Inbox/Unknown/.profile",
                         "target/Acme/Inbox/Unknown/README"}));
  EXPECT_EQ(Read(w.target + "/Acme/Inbox/Report/notes1.txt"), "two");
  const QString inbox = w.target + "/Acme/Inbox";
  EXPECT_EQ(w.Rows(), QStringList({"Acme\\Inbox|" + inbox + "|3|0|3|5|Completed",
                                   "Acme\\Inbox\\Sub|" + inbox + "/Sub|1|0|1|1|Completed"}));
  EXPECT_EQ(w.Total(), "Total attachment save count = 6");
  EXPECT_EQ(w.page->ItemsSeen(), 4);
  EXPECT_EQ(w.page->ItemsProcessedOrFiltered(), 4);
  EXPECT_EQ(w.reader.fetches(), QStringList({"m1", "m2", "m3", "m5", "m4"}));
  EXPECT_EQ(w.dialogs.messages().last().text, "Process completed successfully.");
}

// A folder whose disk folder cannot be made fails on its row with the reason, and so does the
// folder below it: no attachment of theirs goes into another folder.
TEST(SaveAttachStatusPage, AFolderThatCannotBeMadeFailsOnItsRow) {
  SaveAttachWizard w;
  w.reader.folders = {{"Acme<<GWTAG>>Inbox", {"m1"}}, {"Acme<<GWTAG>>Inbox<<GWTAG>>Sub", {"m2"}}};
  w.items["m1"] = {"Report", kNewYear2015, true, {{"notes.txt", "one"}}};
  w.items["m2"] = {"Sub report", kNewYear2015, true, {{"sub.txt", "two"}}};
  ASSERT_TRUE(QDir().mkpath(w.target + "/Acme"));
  QFile blocker(w.target + "/Acme/Inbox");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  w.Run({{}, 1, 0, {}, 0});
  const QString inbox = w.target + "/Acme/Inbox";
  const QString reason = "The folder \"" + inbox + "\" could not be made: something that is not a folder has its name.";
  EXPECT_EQ(w.Rows(), QStringList({"Acme\\Inbox|" + inbox + "|0|0|0|0|" + reason,
                                   "Acme\\Inbox\\Sub|" + inbox + "/Sub|0|0|0|0|" + reason}));
  EXPECT_EQ(Tree(w.temp.filePath("out")), QStringList({"target", "target/Acme", "target/Acme/Inbox"}));
  EXPECT_TRUE(w.reader.fetches().isEmpty());
  EXPECT_EQ(w.dialogs.messages().last().text, "Process completed with 2 folders failed.");
}

TEST(SaveAttachStatusPage, ByDateIntoTheTargetItselfFilteredAndUnreadableItems) {
  SaveAttachWizard w;
  w.reader.folders = {{"Acme<<GWTAG>>Inbox", {"m1", "m2", "m3", "m4"}}, {"Acme<<GWTAG>>Inbox<<GWTAG>>Sub", {"m5"}}};
  w.items["m1"] = {"Report", kNewYear2015, true, {{"a.pdf", "1"}, {"b.pdf", "2"}}};
  w.items["m2"] = {"Broken", kNewYear2015, true, {}, false};
  w.items["m3"] = {"Meeting", kNewYear2015, true, {{"c.ics", "3"}}, true, 7};
  w.items["m4"] = {"Undated", 0, true, {{"a.pdf", "4"}}};
  w.items["m5"] = {"Later", kNewYear2015 + 1, true, {{"a.pdf", "5"}}};
  // Appointments are not taken.
  w.sheet->SetActivePage(1);
  w.Control<QAbstractButton>(1166)->click();
  w.Next();
  w.Run({{}, 0, 1, "%d-%m-%Y", 0});
  EXPECT_EQ(Tree(w.target), QStringList({"01-01-2015", "01-01-2015/a.pdf", "01-01-2015/b.pdf", "02-01-2015",
                                         "02-01-2015/a.pdf", "Unknown Date", "Unknown Date/a.pdf"}));
  // Seen 4: m1, m2 (not read: not processed), m3 (filtered), m4.
  EXPECT_EQ(w.Rows(), QStringList({"Acme\\Inbox|" + w.target + "|4|1|2|3|Completed",
                                   "Acme\\Inbox\\Sub|" + w.target + "|1|0|1|1|Completed"}));
  EXPECT_EQ(w.Total(), "Total attachment save count = 4");
  EXPECT_EQ(w.page->ItemsSeen(), 5);
  EXPECT_EQ(w.page->ItemsProcessedOrFiltered(), 4);
  EXPECT_EQ(w.reader.fetches(), QStringList({"m1", "m2", "m4", "m5"}));
  // m2 could not be read.
  EXPECT_EQ(w.dialogs.messages().last().text, "Process completed with 1 item failed.");
}

// An item announced without the flag that cannot be read may have had attachments: it counts as
// an item tried, and failed, as a flagged one does; a folder of nothing else failed.
TEST(SaveAttachStatusPage, AnUnflaggedItemThatCannotBeReadCountsAsTriedAndFailed) {
  SaveAttachWizard w;
  w.reader.folders = {{"Acme<<GWTAG>>Inbox", {"m1", "m2"}}, {"Acme<<GWTAG>>Inbox<<GWTAG>>Sub", {"m3"}}};
  w.items["m1"] = {"Broken", 0, false, {}, false};
  w.items["m2"] = {"Report", 0, false, {{"a.pdf", "1"}}};
  w.items["m3"] = {"Broken too", 0, false, {}, false};
  w.Run({{}, 1, 0, {}, 0});
  const QString inbox = w.target + "/Acme/Inbox";
  EXPECT_EQ(w.Rows(), QStringList({"Acme\\Inbox|" + inbox + "|2|0|1|1|Completed",
                                   "Acme\\Inbox\\Sub|" + inbox + "/Sub|1|0|0|0|Failed"}));
  EXPECT_EQ(w.page->ItemsSeen(), 3);
  EXPECT_EQ(w.page->ItemsProcessedOrFiltered(), 1);
  EXPECT_EQ(w.dialogs.messages().last().text, "Process completed with 1 folder and 2 items failed.");
  EXPECT_EQ(w.page->Grid()->topLevelItem(1)->toolTip(CSaveAttachStatusPage::kStatusColumn),
            "Failed\nThe item could not be read for its attachment files: The item cannot be opened (\"Broken too\")");
}

// A stop that comes while an item is fetched cuts the fetch short: that item fails nothing, with
// or without the attachment flag, and the folder says the stop left it with the rest.
TEST(SaveAttachStatusPage, AFetchAStopCutsShortFailsNothing) {
  for (const bool flagged : {true, false}) {
    SCOPED_TRACE(flagged ? "flagged" : "unflagged");
    SaveAttachWizard w;
    w.reader.folders = {{"Acme<<GWTAG>>Inbox", {"m1", "m2", "m3"}}, {"Acme<<GWTAG>>Inbox<<GWTAG>>Sub", {"m4"}}};
    for (const char* id : {"m1", "m2", "m3", "m4"}) w.items[id] = {"Report", 0, flagged, {{"a.pdf", "1"}}};
    w.reader.CutShortByStop("m2", [&] {
      w.dialogs.AnswerMessage(ui::IDYES);
      w.sheet->reject();
    });
    w.Run({{}, 1, 0, {}, 0});
    EXPECT_EQ(w.Rows(), QStringList({"Acme\\Inbox|" + w.target + "/Acme/Inbox|1|0|1|1|Stopped"}));
    EXPECT_EQ(w.dialogs.messages().last().text, "Process stop by user. 1 folder stopped with 2 items not exported.");
    EXPECT_EQ(w.page->Failures().items, 0);
    EXPECT_EQ(w.page->ItemsSeen(), w.page->ItemsProcessedOrFiltered());
  }
}

// Once the reader is gone, each checked folder left gets a row in the form of the others: its
// whole source path and the disk folder its files would have gone to, which is not made.
TEST(SaveAttachStatusPage, FoldersLeftNotExportedAreNamedAsTheOthers) {
  for (const bool byFolderName : {true, false}) {
    SCOPED_TRACE(byFolderName ? "by folder name" : "into the target");
    SaveAttachWizard w;
    w.reader.folders = {{"Acme<<GWTAG>>Inbox", {"m1", "m2"}}, {"Acme<<GWTAG>>Inbox<<GWTAG>>Sub", {"m3"}}};
    for (const char* id : {"m1", "m2", "m3"}) w.items[id] = {"Report", 0, true, {{"a.pdf", "1"}}};
    w.reader.goneIn = "Acme<<GWTAG>>Inbox";
    w.Run({{}, byFolderName ? 1 : 0, 0, {}, 0});
    const QString inbox = byFolderName ? w.target + "/Acme/Inbox" : w.target;
    EXPECT_EQ(w.Rows(), QStringList({"Acme\\Inbox|" + inbox + "|1|0|1|1|Failed",
                                     "Acme\\Inbox\\Sub|" + (byFolderName ? inbox + "/Sub" : w.target) +
                                         "|0|0|0|0|Not exported"}));
    EXPECT_EQ(Tree(w.target), byFolderName ? QStringList({"Acme", "Acme/Inbox", "Acme/Inbox/a.pdf"})
                                           : QStringList({"a.pdf"}));
  }
}

TEST(SaveAttachSheet, TargetPageAsksForAFolderAndOffersTheSubjectLevel) {
  SaveAttachWizard w;
  w.sheet->SetActivePage(2);
  EXPECT_EQ(w.sheet->windowTitle(), "Save Attachment in Disk");
  EXPECT_EQ(w.Control<QAbstractButton>(1126)->text(), "Brose..");
  EXPECT_EQ(w.Control<QAbstractButton>(1137)->text(), "By Subject name");
  EXPECT_FALSE(w.Control<QAbstractButton>(1137)->isChecked());
  EXPECT_TRUE(w.Control<QAbstractButton>(1128)->isChecked());
  EXPECT_EQ(w.sheet->findChild<QWidget*>("ctl1163"), nullptr);
  w.Next();
  EXPECT_EQ(w.sheet->GetActiveIndex(), 2);
  EXPECT_EQ(w.dialogs.messages().last().text, "Please select the folder path to save file.");
  EXPECT_TRUE(w.reader.transfers().isEmpty());
}

}  // namespace
