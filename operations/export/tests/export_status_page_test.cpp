// The export run page over a scripted reader, the tests' builder library and a scripted PST
// target: new files per mailbox, an existing file, the split, failed opens, and items that cannot
// be fetched, built or placed.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "app/binding/mail_dll_loader.h"
#include "app/tests/test_mailwright.h"
#include "model/item/item.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/export/export_target_page.h"
#include "operations/export/tests/scripted_pst_target.h"
#include "operations/run/tests/scripted_run_reader.h"
#include "operations/source/folder_mapping_file.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "operations/source/tests/test_support.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/ui/testing/tree_rows.h"

// Readable failures for the texts compared below.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

// Acme and a second mailbox also named Acme, and Beta with nothing checked.
struct ExportWizard {
  FakeMainFolderTree main;
  QTreeWidgetItem* acme = main.AddMailbox("Acme");
  QTreeWidgetItem* inbox = main.AddFolder(acme, "Inbox");
  QTreeWidgetItem* calendar = main.AddFolder(acme, "Calendar", 1);
  QTreeWidgetItem* acme2 = main.AddMailbox("Acme");
  QTreeWidgetItem* inbox2 = main.AddFolder(acme2, "Inbox");
  QTreeWidgetItem* beta = main.AddMailbox("Beta");
  QTreeWidgetItem* betaInbox = main.AddFolder(beta, "Inbox");

  QTemporaryDir temp;
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs{dialogs};
  ScriptedRunReader reader;
  ScriptedPstTarget::Shared files;
  void* library = dlopen(TEST_MAILWRIGHT_FULL, RTLD_NOW);
  TestMailwrightState* builderState = nullptr;
  CMailDllLoader builder{TEST_MAILWRIGHT_FULL, temp.path()};
  std::unique_ptr<CExportSheet> sheet = std::make_unique<CExportSheet>();

  ExportWizard() {
    builderState = reinterpret_cast<TestMailwrightStateFn>(dlsym(library, kTestMailwrightStateExport))();
    *builderState = TestMailwrightState{};
    // Items named "n..." are not built; "e..." cannot be read.
    builderState->unbuiltSenderPrefix = "n";
    reader.fetch = [](const QString& id, bool, CQvGWItem* item, QString& errorText) {
      item->senderName = id;
      if (id.startsWith('e')) errorText = "The item cannot be opened";
      return !id.startsWith('e');
    };
    reader.folders = {{"Acme<<GWTAG>>Inbox", {"a1", "a2", "a3"}}, {"Acme<<GWTAG>>Calendar", {"c1"}}};
    main.setCurrentItem(inbox);
    sheet->StatusPage()->SetReader(&reader);
    sheet->StatusPage()->SetBuilder(&builder);
    sheet->StatusPage()->SetPstTarget(std::make_unique<ScriptedPstTarget>(files));
    sheet->SetMainWindow(main.Links());
    sheet->show();
    HandlePostedMessages();
    Check("0/Inbox");
    Check("0/Calendar");
    Check("1/Inbox");
  }
  ~ExportWizard() {
    sheet.reset();
    dlclose(library);
  }

  // A mailbox by its position, then folder names.
  QTreeWidgetItem* Find(const QString& path) {
    const QStringList parts = path.split('/');
    QTreeWidgetItem* item = sheet->FolderPage()->Tree().GetRootItem()->child(parts[0].toInt());
    for (const QString& text : parts.mid(1)) {
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < item->childCount() && !next; ++i)
        if (item->child(i)->text(0) == text) next = item->child(i);
      item = next;
    }
    return item;
  }
  void Check(const QString& path) { Find(path)->setCheckState(0, Qt::Checked); }
  void Uncheck(const QString& path) { Find(path)->setCheckState(0, Qt::Unchecked); }

  template <typename Widget>
  Widget* Control(int id) {
    return sheet->findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
  }
  void ToTargetPage() { sheet->SetActivePage(2); }
  void Type(int id, const QString& text) { Control<QLineEdit>(id)->setText(text); }
  void Click(int id) { Control<QAbstractButton>(id)->click(); }

  // New files in the temporary folder unless the target page was set up otherwise.
  void Run(bool prepared = false) {
    if (!prepared) {
      ToTargetPage();
      Type(1125, temp.path());
    }
    sheet->findChild<QPushButton*>(ui::kNextButtonName)->click();
    ASSERT_EQ(sheet->GetActiveIndex(), 3);
    EXPECT_TRUE(QTest::qWaitFor([this] { return sheet->StatusPage()->IsCompleted(); }, 10000));
    HandlePostedMessages();
  }

  QStringList Rows() const { return ui::testing::TreeRows(*sheet->StatusPage()->Grid()); }
  QStringList Messages() const { return dialogs.messageTexts(); }
  // The run's log after its name and start.
  QStringList LogEntries() const {
    QFile log(sheet->StatusPage()->LogPath());
    if (!log.open(QIODevice::ReadOnly)) return {"<no log>"};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts).mid(2);
  }
  QStringList PstFiles() const { return QDir(temp.path()).entryList({"*.pst"}, QDir::Files, QDir::Name); }
};

TEST(ExportStatusPage, NewFilesPerMailboxWithUniqueNames) {
  ExportWizard wizard;
  wizard.reader.folders["Acme<<GWTAG>>Inbox"] = {"a1", "a2"};
  wizard.Run();
  EXPECT_EQ(wizard.PstFiles(), QStringList({"Acme.pst", "Acme1.pst"}));
  EXPECT_EQ(wizard.files.Calls(),
            QStringList({"open Acme.pst as Acme unicode", "chain Calendar<<GWTAG>> IPM.Appointment<<GWTAG>>",
                         "place Acme.pst Calendar<<GWTAG>>", "chain Inbox<<GWTAG>> IPM.NOTE<<GWTAG>>",
                         "place Acme.pst Inbox<<GWTAG>>", "place Acme.pst Inbox<<GWTAG>>", "close Acme.pst", "open Acme1.pst as Acme unicode", "chain Inbox<<GWTAG>> IPM.NOTE<<GWTAG>>",
                         "place Acme1.pst Inbox<<GWTAG>>", "place Acme1.pst Inbox<<GWTAG>>", "close Acme1.pst"}));
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar|Calendar|1|1|0|0|Completed", "Inbox|Inbox|2|2|0|0|Completed",
                                        "Inbox|Inbox|2|2|0|0|Completed"}));
  EXPECT_EQ(wizard.Messages().last(), "Process completed successfully.");
  EXPECT_EQ(wizard.sheet->StatusPage()->ItemsSeen(), 5);
  EXPECT_EQ(wizard.sheet->StatusPage()->ItemsProcessedOrFiltered(), 5);
}

TEST(ExportStatusPage, ItemsThatCannotBeReadBuiltOrPlacedCountAsFailedOnce) {
  ExportWizard wizard;
  wizard.Uncheck("1/Inbox");
  wizard.Check("0/Calendar");
  wizard.reader.folders = {{"Acme<<GWTAG>>Inbox", {"a1", "e2", "n3", "a4"}}, {"Acme<<GWTAG>>Calendar", {"c1"}}};
  // The calendar's chain cannot be made: its created item is processed and failed.
  wizard.files.failingFiles.clear();
  wizard.sheet->FolderPage()->Tree().GetRootItem()->child(0)->child(0)->setText(0, "Broken");
  wizard.reader.folders["Acme<<GWTAG>>Broken"] = {"c1"};
  wizard.Run();
  ASSERT_EQ(wizard.Rows().size(), 2);
  // Its only item failed: so did the folder.
  EXPECT_EQ(wizard.Rows()[0], "Broken|Broken|1|1|0|1|Failed");
  EXPECT_EQ(wizard.Rows()[1], "Inbox|Inbox|4|2|0|2|Completed");
  EXPECT_EQ(wizard.sheet->StatusPage()->ItemsSeen(), 5);
  EXPECT_EQ(wizard.sheet->StatusPage()->ItemsProcessedOrFiltered(), 5);
}

// Each failed item is named on its folder's row, subject and reason, the reason saying what the
// run was doing with it; the run's log holds them all with their folders.
TEST(ExportStatusPage, FailedItemsAreNamedWithWhatTheRunWasDoing) {
  ExportWizard wizard;
  wizard.Uncheck("1/Inbox");
  wizard.reader.folders = {{"Acme<<GWTAG>>Inbox", {"a1", "e2", "n3"}}, {"Acme<<GWTAG>>Calendar", {"c1", "c2"}}};
  wizard.reader.describe = [](const QString& id) {
    ST_GW_ITEM_INFO info;
    info.subject = "Subject " + id;
    return info;
  };
  // The calendar's items are placed, but the commit that would keep them fails.
  wizard.files.failingSaves = 1;
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar|Calendar|2|2|0|2|Failed", "Inbox|Inbox|3|1|0|2|Completed"}));
  const QString saveFailure = "The item could not be saved in the PST file: No space left on device";
  const QStringList calendar = {saveFailure + " (\"Subject c1\")", saveFailure + " (\"Subject c2\")"};
  const QStringList inbox = {"The item could not be read for the PST file: The item cannot be opened (\"Subject e2\")",
                             "The item could not be built for the PST file. (\"Subject n3\")"};
  const QTreeWidget& grid = *wizard.sheet->StatusPage()->Grid();
  EXPECT_EQ(grid.topLevelItem(0)->toolTip(CExportStatusPage::kStatusColumn), ("Failed\n" + calendar.join('\n')));
  EXPECT_EQ(grid.topLevelItem(1)->toolTip(CExportStatusPage::kFailedColumn), ("Completed\n" + inbox.join('\n')));
  EXPECT_EQ(wizard.Messages().last(), "Process completed with 1 folder and 4 items failed.");

  QFile log(wizard.sheet->StatusPage()->LogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], "Export Item in PST");
  EXPECT_TRUE(lines[1].startsWith("Started ")) << lines[1].toStdString();
  EXPECT_EQ(lines.mid(2, 5),
            QStringList({"Item failed in \"Acme\\Calendar\", subject \"Subject c1\": " + saveFailure,
                         "Item failed in \"Acme\\Calendar\", subject \"Subject c2\": " + saveFailure,
                         "Folder \"Acme\\Calendar\" failed",
                         "Item failed in \"Acme\\Inbox\", subject \"Subject e2\": The item could not be read for the PST "
                         "file: The item cannot be opened",
                         "Item failed in \"Acme\\Inbox\", subject \"Subject n3\": The item could not be built for the PST "
                         "file."}));
  EXPECT_TRUE(lines[7].endsWith(": Process completed with 1 folder and 4 items failed.")) << lines[7].toStdString();
}

// A stop that comes while an item is fetched cuts the fetch short: that item fails nothing, and
// the folder says the stop left it with the rest.
TEST(ExportStatusPage, AFetchAStopCutsShortFailsNothing) {
  ExportWizard wizard;
  wizard.Uncheck("1/Inbox");
  wizard.reader.CutShortByStop("a2", [&] {
    wizard.dialogs.AnswerMessage(ui::IDYES);
    wizard.sheet->reject();
  });
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar|Calendar|1|1|0|0|Completed", "Inbox|Inbox|1|1|0|0|Stopped"}));
  EXPECT_EQ(wizard.Messages().last(), "Process stop by user. 1 folder stopped with 2 items not exported.");
  EXPECT_EQ(wizard.sheet->StatusPage()->Failures().items, 0);
  EXPECT_EQ(wizard.sheet->StatusPage()->ItemsSeen(), wizard.sheet->StatusPage()->ItemsProcessedOrFiltered());
  QFile log(wizard.sheet->StatusPage()->LogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_FALSE(text.contains("Item failed")) << text.toStdString();
  EXPECT_TRUE(text.contains("Folder \"Acme\\Inbox\" stopped: 2 of its 3 items were not exported.\n")) << text.toStdString();
}

TEST(ExportStatusPage, FilteredItemsAreNeitherFetchedNorBuilt) {
  ExportWizard wizard;
  wizard.Uncheck("1/Inbox");
  wizard.reader.describe = [](const QString& id) {
    ST_GW_ITEM_INFO info;
    info.kind = id == "a2" ? 7 : 1;  // a2 is an appointment
    return info;
  };
  wizard.sheet->SetActivePage(1);
  wizard.Click(1166);  // calendar items are not taken
  wizard.sheet->findChild<QPushButton*>(ui::kNextButtonName)->click();
  wizard.Run();
  EXPECT_EQ(wizard.reader.fetches(), QStringList({"c1", "a1", "a3"}));
  EXPECT_EQ(wizard.Rows()[1], "Inbox|Inbox|3|2|1|0|Completed");
}

TEST(ExportStatusPage, TargetFoldersFollowTheFolderMappingWhileItIsOn) {
  for (const bool mappingOn : {true, false}) {
    ExportWizard wizard;
    wizard.Uncheck("1/Inbox");
    const QString mappingFile = wizard.temp.filePath("FolderMapping.dat");
    QString error;
    ASSERT_TRUE(WriteFolderMappingFile(mappingFile, {{"inbox", "Posteingang"}}, &error));
    auto* filterPage = wizard.sheet->GetPageAs<CSourceFilterPage>(1);
    filterPage->SetFolderMappingFile(mappingFile);
    wizard.sheet->SetActivePage(1);
    if (!mappingOn) wizard.Click(1170);  // "GroupWise Folder Mapping" off
    wizard.sheet->findChild<QPushButton*>(ui::kNextButtonName)->click();
    wizard.Run();
    const QString inboxTarget = mappingOn ? "Posteingang" : "Inbox";
    EXPECT_EQ(wizard.Rows()[1], "Inbox|" + inboxTarget + "|3|3|0|0|Completed");
    EXPECT_TRUE(wizard.files.Calls().contains("chain " + inboxTarget + "<<GWTAG>> IPM.NOTE<<GWTAG>>"));
  }
}

TEST(ExportStatusPage, AnExistingFileTakesEveryMailboxAndItsNameComesFromThePath) {
  ExportWizard wizard;
  const QString existing = wizard.temp.filePath("old.mail.store/Archive.2020.pst");
  QDir().mkpath(QFileInfo(existing).path());
  QFile(existing).open(QIODevice::WriteOnly);
  wizard.ToTargetPage();
  wizard.Click(1144);
  wizard.Type(1161, existing);
  wizard.Run(true);
  EXPECT_EQ(wizard.files.Calls().first(), "open Archive.2020.pst as Archive.2020 unicode");
  EXPECT_EQ(wizard.files.Calls().filter("open").size(), 1);
  EXPECT_EQ(wizard.files.Calls().filter("close").size(), 1);
  EXPECT_EQ(wizard.files.Calls().last(), "close Archive.2020.pst");
  EXPECT_EQ(wizard.Rows().size(), 3);
  EXPECT_EQ(wizard.PstFiles(), QStringList());
}

TEST(ExportStatusPage, AnExistingFileThatCannotBeOpenedEndsTheRunWithoutSuccess) {
  ExportWizard wizard;
  const QString existing = wizard.temp.filePath("Broken.pst");
  wizard.files.failingFiles << "Broken.pst";
  wizard.ToTargetPage();
  wizard.Click(1144);
  wizard.Type(1161, existing);
  wizard.Run(true);
  EXPECT_TRUE(wizard.Rows().isEmpty());
  EXPECT_TRUE(wizard.reader.transfers().isEmpty());
  EXPECT_EQ(wizard.Messages(), QStringList({"cannot open Broken.pst", "Process could not be completed."}));
  // The log holds the reason the box gave, not only the end.
  const QStringList log = wizard.LogEntries();
  ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
  EXPECT_EQ(log[0], "Message: cannot open Broken.pst");
  EXPECT_TRUE(log[1].endsWith(": Process could not be completed.")) << log[1].toStdString();
}

// The mailbox without a file counts failed and each of its checked folders has a row that says
// it was not exported; nothing of it is made or transferred.
TEST(ExportStatusPage, ANewFileThatCannotBeOpenedLeavesItsMailboxOut) {
  ExportWizard wizard;
  wizard.files.failingFiles << "Acme.pst";
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar|Calendar|0|0|0|0|Not exported", "Inbox|Inbox|0|0|0|0|Not exported",
                                        "Inbox|Inbox|3|3|0|0|Completed"}));
  EXPECT_EQ(wizard.reader.transfers(), QStringList({"Acme<<GWTAG>>Inbox"}));
  EXPECT_TRUE(wizard.files.Calls().filter("chain").filter("Calendar").isEmpty());
  EXPECT_EQ(wizard.Messages(),
            QStringList({"cannot open Acme.pst", "Process completed with 1 mailbox failed; 2 folders not exported."}));
  // The log names the folders with their mailbox, as the rows' groups do not.
  EXPECT_EQ(wizard.LogEntries().mid(0, 3), QStringList({"Message: cannot open Acme.pst", "Folder \"Acme\\Calendar\" not exported",
                                                        "Folder \"Acme\\Inbox\" not exported"}));
}

TEST(ExportStatusPage, SplitsWhenTheFileReachesTheLimitAndGoesOnInTheSameFolder) {
  ExportWizard wizard;
  wizard.Uncheck("1/Inbox");
  wizard.files.itemBytes = 50 * kMegabyte;  // two items reach 100 MB exactly
  wizard.reader.folders["Acme<<GWTAG>>Calendar"] = {};
  wizard.ToTargetPage();
  wizard.Type(1125, wizard.temp.path());
  wizard.Type(1046, "secret");
  wizard.Click(1150);
  wizard.Click(1156);
  wizard.Type(1160, "100");
  wizard.Run(true);
  EXPECT_EQ(wizard.PstFiles(), QStringList({"Acme.pst", "Acme1.pst"}));
  EXPECT_EQ(QFileInfo(wizard.temp.filePath("Acme.pst")).size(), 100 * kMegabyte);
  EXPECT_EQ(wizard.files.Calls().filter("open"),
            QStringList({"open Acme.pst as Acme unicode password secret", "open Acme1.pst as Acme unicode password secret"}));
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar|Calendar|0|0|0|0|Completed", "Inbox|Inbox|2|2|0|0|Completed",
                                        "Inbox|Inbox|1|1|0|0|Completed"}));
  EXPECT_EQ(wizard.files.Calls().filter("place"),
            QStringList({"place Acme.pst Inbox<<GWTAG>>", "place Acme.pst Inbox<<GWTAG>>",
                         "place Acme1.pst Inbox<<GWTAG>>"}));
  // The rest of Inbox goes into the same folder chain of the new file.
  EXPECT_EQ(wizard.files.Calls().filter("chain"),
            QStringList({"chain Calendar<<GWTAG>> IPM.Appointment<<GWTAG>>", "chain Inbox<<GWTAG>> IPM.NOTE<<GWTAG>>",
                         "chain Inbox<<GWTAG>> IPM.NOTE<<GWTAG>>"}));
}

TEST(ExportStatusPage, AContinuationThatCannotBeOpenedStopsItsMailbox) {
  ExportWizard wizard;
  wizard.files.itemBytes = 60 * kMegabyte;
  wizard.files.failingFiles << "Acme1.pst";
  wizard.reader.folders["Acme<<GWTAG>>Calendar"] = {"c1", "c2", "c3"};
  wizard.ToTargetPage();
  wizard.Type(1125, wizard.temp.path());
  wizard.Click(1156);
  wizard.Type(1160, "100");
  wizard.Run(true);
  // Acme's Calendar fails after its second item and its Inbox is not exported; the second Acme
  // gets the next free name and splits in its turn.
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar|Calendar|2|2|0|0|Failed", "Inbox|Inbox|0|0|0|0|Not exported",
                                        "Inbox|Inbox|2|2|0|0|Completed", "Inbox|Inbox|1|1|0|0|Completed"}));
  const QStringList calls = wizard.files.Calls();
  EXPECT_FALSE(calls.contains("place Acme.pst Inbox<<GWTAG>>"));
  EXPECT_GT(calls.indexOf("chain Inbox<<GWTAG>> IPM.NOTE<<GWTAG>>"), calls.indexOf("open Acme1.pst as Acme unicode"));
  EXPECT_EQ(calls.filter("open"), QStringList({"open Acme.pst as Acme unicode", "open Acme1.pst as Acme unicode",
                                               "open Acme1.pst as Acme unicode", "open Acme2.pst as Acme unicode"}));
  EXPECT_EQ(wizard.Messages(), QStringList({"cannot open Acme1.pst",
                                            "Process completed with 1 mailbox and 1 folder failed; 1 folder not exported."}));
}

// One existing file whose continuation cannot be opened takes nothing more: every mailbox after
// counts failed too, each of its folders reported not exported.
TEST(ExportStatusPage, AnExistingFileWhoseContinuationCannotBeOpenedFailsTheMailboxesAfter) {
  ExportWizard wizard;
  const QString existing = wizard.temp.filePath("Archive.pst");
  QFile(existing).open(QIODevice::WriteOnly);
  wizard.files.itemBytes = 60 * kMegabyte;
  wizard.files.failingFiles << "Archive1.pst";
  wizard.reader.folders["Acme<<GWTAG>>Calendar"] = {"c1", "c2", "c3"};
  wizard.ToTargetPage();
  wizard.Click(1144);
  wizard.Type(1161, existing);
  wizard.Click(1156);
  wizard.Type(1160, "100");
  wizard.Run(true);
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar|Calendar|2|2|0|0|Failed", "Inbox|Inbox|0|0|0|0|Not exported",
                                        "Inbox|Inbox|0|0|0|0|Not exported"}));
  EXPECT_EQ(wizard.reader.transfers(), QStringList({"Acme<<GWTAG>>Calendar"}));
  EXPECT_EQ(wizard.Messages(),
            QStringList({"cannot open Archive1.pst",
                         "Process completed with 2 mailboxes and 1 folder failed; 2 folders not exported."}));
}

// The outcome of an item built and placed while the next is announced lands on its own folder's
// row, also when it is the last of its folder.
TEST(ExportStatusPage, ItemsThatFailWhileTheNextIsAnnouncedCountOnTheirOwnRow) {
  ExportWizard wizard;
  wizard.Uncheck("1/Inbox");
  wizard.sheet->FolderPage()->Tree().GetRootItem()->child(0)->child(0)->setText(0, "Broken");
  // Broken's items cannot be placed; n... cannot be built.
  wizard.reader.folders = {{"Acme<<GWTAG>>Broken", {"c1", "c2"}}, {"Acme<<GWTAG>>Inbox", {"n1", "a2", "n3"}}};
  wizard.Run();
  EXPECT_EQ(wizard.Rows(), QStringList({"Broken|Broken|2|2|0|2|Failed", "Inbox|Inbox|3|1|0|2|Completed"}));
  EXPECT_EQ(wizard.sheet->StatusPage()->ItemsProcessedOrFiltered(), 5);
}

// Each folder's items are committed when the folder ends; a commit that fails (a full disk)
// fails every item it held, on that folder's row and in the run's end: a folder none of whose
// items made it failed.
TEST(ExportStatusPage, EachFolderIsSavedAsItEndsAndAFailedSaveFailsTheItemsItHeld) {
  ExportWizard wizard;
  wizard.Uncheck("1/Inbox");
  wizard.reader.folders["Acme<<GWTAG>>Calendar"] = {"c1", "c2"};
  wizard.files.failingSaves = 1;
  wizard.Run();
  EXPECT_EQ(wizard.files.saves, QStringList({"Acme.pst 2", "Acme.pst 3"}));
  EXPECT_EQ(wizard.Rows(), QStringList({"Calendar|Calendar|2|2|0|2|Failed", "Inbox|Inbox|3|3|0|0|Completed"}));
  EXPECT_EQ(wizard.Messages().last(), "Process completed with 1 folder and 2 items failed.");
}

// The item that fills the file ends its mailbox when no continuation opens: an announcement after
// it is fetched meanwhile but neither counted nor placed, and when it was its folder's last, no
// further folder starts: the rest are reported not exported.
TEST(ExportStatusPage, AContinuationThatCannotBeOpenedEndsTheMailboxAtTheItemThatFilledTheFile) {
  struct Case {
    QStringList calendar;
    QStringList fetches;
  } cases[] = {{{"c1", "c2", "c3", "c4"}, {"c1", "c2", "c3"}}, {{"c1", "c2"}, {"c1", "c2"}}};
  for (const auto& [calendar, fetches] : cases) {
    SCOPED_TRACE(calendar.join(",").toStdString());
    ExportWizard wizard;
    wizard.Uncheck("1/Inbox");
    wizard.files.itemBytes = 60 * kMegabyte;
    wizard.files.failingFiles << "Acme1.pst";
    wizard.reader.folders["Acme<<GWTAG>>Calendar"] = calendar;
    wizard.ToTargetPage();
    wizard.Type(1125, wizard.temp.path());
    wizard.Click(1156);
    wizard.Type(1160, "100");
    wizard.Run(true);
    EXPECT_EQ(wizard.reader.fetches(), fetches);
    EXPECT_EQ(wizard.files.Calls().filter("place").size(), 2);
    EXPECT_EQ(wizard.Rows(), QStringList({"Calendar|Calendar|2|2|0|0|Failed", "Inbox|Inbox|0|0|0|0|Not exported"}));
    EXPECT_EQ(wizard.reader.transfers(), QStringList({"Acme<<GWTAG>>Calendar"}));
    EXPECT_EQ(wizard.sheet->StatusPage()->ItemsSeen(), 2);
  }
}

// What ends a folder while its item is in flight: the item is counted on the folder's row as it
// was before, the next announcement (fetched meanwhile) is neither counted nor placed, and no
// transfer file stays.
TEST(ExportStatusPage, AFolderEndedWhileAnItemIsInFlightCountsItAndLeavesNoFiles) {
  enum class End { Stop, Skip, ReaderGone };
  struct Case {
    const char* name;
    End end;
    QStringList rows;
    QStringList fetches;
    QString message;
  } cases[] = {
      {"stop", End::Stop, {"Calendar|Calendar|1|1|0|0|Completed", "Inbox|Inbox|1|1|0|0|Stopped"}, {"c1", "a1", "a2"},
       "Process stop by user. 1 folder stopped with 2 items not exported."},
      {"skip", End::Skip,
       {"Calendar|Calendar|1|1|0|0|Completed", "Inbox|Inbox|1|1|0|0|Process Skiped", "Inbox|Inbox|3|3|0|0|Completed"},
       {"c1", "a1", "a2", "a1", "a2", "a3"}, "Process completed with 1 folder skipped with 2 items not exported."},
      {"reader gone", End::ReaderGone,
       {"Calendar|Calendar|1|1|0|0|Completed", "Inbox|Inbox|1|1|0|0|Failed", "Inbox|Inbox|0|0|0|0|Not exported"},
       {"c1", "a1"},
       "Process could not be completed. 1 folder failed; 2 items of failed folders not exported; 1 folder not exported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWizard wizard;
    const QString transferFolder = wizard.temp.filePath("transfer");
    QDir().mkpath(transferFolder);
    // Each fetched item owns a transfer file, as the reader's records do.
    const auto fetch = wizard.reader.fetch;
    wizard.reader.fetch = [&](const QString& id, bool contact, CQvGWItem* item, QString& errorText) {
      item->mimeFilePath = transferFolder + "/" + id + ".mime";
      QFile(item->mimeFilePath).open(QIODevice::WriteOnly);
      return fetch(id, contact, item, errorText);
    };
    // The user ends the folder once a1 is in flight, before the reader announces a2.
    std::atomic<bool> ended{false};
    wizard.reader.describe = [&](const QString& id) {
      if (id == "a2" && c.end != End::ReaderGone && !ended.exchange(true)) {
        wizard.dialogs.AnswerMessage(ui::IDYES);
        CExportStatusPage* page = wizard.sheet->StatusPage();
        QMetaObject::invokeMethod(
            page,
            [&] {
              if (c.end == End::Stop)
                wizard.sheet->reject();
              else
                page->OnSkipProcess();
            },
            Qt::BlockingQueuedConnection);
      }
      return ST_GW_ITEM_INFO{};
    };
    if (c.end == End::ReaderGone) wizard.reader.goneIn = "Acme<<GWTAG>>Inbox";
    wizard.Run();
    EXPECT_EQ(wizard.Rows(), c.rows);
    EXPECT_EQ(wizard.reader.fetches(), c.fetches);
    EXPECT_EQ(wizard.Messages().last(), c.message);
    EXPECT_EQ(wizard.sheet->StatusPage()->ItemsSeen(), wizard.sheet->StatusPage()->ItemsProcessedOrFiltered());
    EXPECT_EQ(QDir(transferFolder).entryList(QDir::Files), QStringList());
  }
}

// The announcements go on while items are placed, several behind, unless the file may split or the
// items' transfer files are large: then each item is placed before the one after the next is
// fetched.
TEST(ExportStatusPage, AnnouncementsRunAheadOfPlacementUnlessTheFileMaySplitOrItemsAreLarge) {
  const struct Case {
    const char* name;
    bool split;
    qint64 transferBytes;
  } cases[] = {{"small items", false, 0}, {"a file that may split", true, 0}, {"40 MB items", false, 40 * kMegabyte}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWizard wizard;
    wizard.Uncheck("0/Calendar");
    wizard.Uncheck("1/Inbox");
    wizard.reader.folders["Acme<<GWTAG>>Inbox"] = {"a1", "a2", "a3", "a4"};
    const auto fetch = wizard.reader.fetch;
    wizard.reader.fetch = [&](const QString& id, bool contact, CQvGWItem* item, QString& errorText) {
      wizard.files.Add("fetch " + id);
      if (c.transferBytes) {
        // Sparse: its size counts, not its blocks.
        item->mimeFilePath = wizard.temp.filePath(id + ".mime");
        QFile file(item->mimeFilePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(c.transferBytes));
      }
      return fetch(id, contact, item, errorText);
    };
    // The first item is held until every item was fetched: small items get there, the others
    // cannot, and are let go after a while.
    const bool ahead = !c.split && !c.transferBytes;
    std::atomic<bool> held{true};
    wizard.files.beforePlace = [&] {
      if (held.exchange(false)) {
        EXPECT_EQ(QTest::qWaitFor([&] { return wizard.files.Calls().contains("fetch a4"); }, ahead ? 10000 : 300), ahead);
      }
    };
    wizard.ToTargetPage();
    wizard.Type(1125, wizard.temp.path());
    if (c.split) {
      wizard.Click(1156);
      wizard.Type(1160, "100");
    }
    wizard.Run(true);
    const QStringList order = wizard.files.Calls().filter(QRegularExpression("^(fetch|place)"));
    if (!ahead) {
      // Fetching a(k) waits for the place of a(k-2): the fetch of a(k-1) overlaps the one before.
      int placed = 0;
      for (const QString& call : order) {
        if (call.startsWith("place"))
          ++placed;
        else
          EXPECT_GE(placed, call.mid(7).toInt() - 2) << call.toStdString();
      }
    } else {
      EXPECT_LT(order.indexOf("fetch a4"), order.indexOf("place Acme.pst Inbox<<GWTAG>>"));
    }
    EXPECT_EQ(order.filter("place").size(), 4);
    EXPECT_EQ(wizard.Rows(), QStringList({"Inbox|Inbox|4|4|0|0|Completed"}));
    EXPECT_EQ(QDir(wizard.temp.path()).entryList({"*.mime"}, QDir::Files), QStringList());
  }
}

// However long an item takes to be placed, the window stays alive and a Stop runs: while an
// announced item waits for room behind it, and while the folder's last items are finished.
TEST(ExportStatusPage, AnItemBeingPlacedNeverHoldsUpTheWindowOrStop) {
  const struct Case {
    const char* name;
    QStringList inbox;
    bool split;  // each announced item waits until the one before is placed
    QStringList fetches;
    const char* status;
    const char* message;
  } cases[] = {
      {"an announced item waiting for room", {"a1", "a2", "a3"}, true, {"a1", "a2"}, "Stopped",
       "Process stop by user. 1 folder stopped with 2 items not exported."},
      {"the folder's end", {"a1"}, false, {"a1"}, "Completed", "Process stop by user."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWizard wizard;
    wizard.Uncheck("0/Calendar");
    wizard.Uncheck("1/Inbox");
    wizard.reader.folders["Acme<<GWTAG>>Inbox"] = c.inbox;
    const auto fetch = wizard.reader.fetch;
    wizard.reader.fetch = [&](const QString& id, bool contact, CQvGWItem* item, QString& errorText) {
      wizard.files.Add("fetch " + id);
      return fetch(id, contact, item, errorText);
    };
    // The first item is held on the placement thread until the user-interface thread, once it
    // waits for it, has run a Stop.
    auto within = [](const std::function<bool()>& done, int ms) {
      for (int waited = 0; !done() && waited < ms; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return done();
    };
    std::atomic<bool> stopped{false};
    std::atomic<bool> stoppedWhileHeld{false};
    std::atomic<bool> held{true};
    wizard.files.beforePlace = [&] {
      if (!held.exchange(false)) return;
      EXPECT_TRUE(within(
          [&] { return c.split ? wizard.files.Calls().contains("fetch a2") : wizard.reader.transfersEnded() > 0; }, 10000));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      wizard.dialogs.AnswerMessage(ui::IDYES);
      QMetaObject::invokeMethod(
          wizard.sheet.get(),
          [&] {
            wizard.sheet->reject();
            stopped = true;
          },
          Qt::QueuedConnection);
      stoppedWhileHeld = within([&] { return stopped.load(); }, 5000);
    };
    wizard.ToTargetPage();
    wizard.Type(1125, wizard.temp.path());
    if (c.split) {
      wizard.Click(1156);
      wizard.Type(1160, "100");
    }
    wizard.Run(true);
    EXPECT_TRUE(stoppedWhileHeld);
    EXPECT_EQ(wizard.reader.fetches(), c.fetches);
    EXPECT_EQ(wizard.Rows(), QStringList({QStringLiteral("Inbox|Inbox|1|1|0|0|") + c.status}));
    EXPECT_EQ(wizard.Messages().last(), c.message);
  }
}

}  // namespace
