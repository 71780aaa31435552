// The export wizard from the main window's command to the PST files: the real Wellhead on the
// fixture post office, the bridge, Mailwright and the PST target session, with the files read
// back by our reader and by readpst; an existing file protected by a password asks for it.
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <optional>

#include "app/frame/command_ids.h"
#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "operations/frame/export_operation.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/export/tests/export_wizard_steps.h"
#include "operations/run/run_reader.h"
#include "operations/source/source_folder_page.h"
#include "formats/pst/testing/full_disk.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "tools/postoffice/testing/store_damage.h"

// Readable failures for the texts compared below.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using frame_testing::AllText;
using frame_testing::FailedItems;
using frame_testing::RunQuietly;

// Every folder of a PST file below the top of its folders as "A/B", every item as "A/B: subject"
// (a contact by its name).
void Describe(pst::messaging::Store& store, pst::ndb::Nid folder, const QString& path, QStringList& lines) {
  for (pst::ndb::Nid id : store.Messages(folder)) {
    // Contacts carry their name where mail carries its subject.
    const mapi::Message message = store.ReadMessage(id);
    std::u16string title = message.props.GetString(mapi::id::kSubject);
    if (title.empty()) title = message.props.GetString(mapi::id::kDisplayName);
    lines << path + ": " + QString::fromStdU16String(title);
  }
  for (const pst::messaging::FolderInfo& sub : store.SubFolders(folder)) {
    if (sub.id == store.DeletedItems()) continue;
    const QString subPath = (path.isEmpty() ? QString() : path + '/') + QString::fromStdU16String(sub.name);
    lines << subPath;
    Describe(store, sub.id, subPath, lines);
  }
}

QStringList DescribeFile(const QString& path, const QString& password = {}) {
  auto store = pst::messaging::Store::Open(path.toStdString(), false, password.toStdU16String());
  QStringList lines;
  Describe(*store, store->IpmSubtree(), QString(), lines);
  return lines;
}

// The folders below the top of a PST file's folders as "name: container class".
QStringList TopFolderClasses(const QString& path) {
  auto store = pst::messaging::Store::Open(path.toStdString(), false);
  QStringList classes;
  for (const pst::messaging::FolderInfo& folder : store->SubFolders(store->IpmSubtree()))
    classes << QString::fromStdU16String(folder.name + u": " + folder.containerClass);
  return classes;
}

// The bridge's reader, with the user's answer to a question (a stop or a skip) confirmed just as
// the transfer of the folder whose path ends in `folder` goes to Wellhead: the run state reaches
// Wellhead before its look-up of that folder does.
class InterruptedLookUpReader : public RunReader {
 public:
  InterruptedLookUpReader(CDlgGroupWiseData* bridge, QString folder, std::function<void()> interrupt)
      : bridge_(MakeBridgeRunReader(bridge)), folder_(std::move(folder)), interrupt_(std::move(interrupt)) {}

  void SetNotifyWindow(const win::WindowHandle& window) override { bridge_->SetNotifyWindow(window); }
  void SendRunState(int runState) override { bridge_->SendRunState(runState); }
  TransferResult StartFolderTransfer(const QString& folderPath, QString& errorText) override {
    if (interrupt_ && folderPath.endsWith(folder_)) std::exchange(interrupt_, {})();
    return bridge_->StartFolderTransfer(folderPath, errorText);
  }
  bool FetchExportItem(CQvGWItem* item, QString& errorText) override { return bridge_->FetchExportItem(item, errorText); }
  bool FetchExportContact(CQvGWItem* item, QString& errorText) override {
    return bridge_->FetchExportContact(item, errorText);
  }
  QList<reader::LeftOutFolder> LeftOutFolders() const override { return bridge_->LeftOutFolders(); }

 private:
  std::unique_ptr<RunReader> bridge_;
  QString folder_;
  std::function<void()> interrupt_;
};

class ExportEndToEnd : public frame_testing::FrameEndToEnd {
 protected:
  void SetUp() override {
    RegisterExportOperations();
    FrameEndToEnd::SetUp();
  }

  // Runs "Export in Outlook PST" for the mailbox.
  void Export(const std::function<void(CExportSheet&)>& prepare,
              const std::function<void(CExportSheet&)>& whileRunning = {}) {
    RunWizard<CExportSheet>(cmd::kExportToPst, prepare, whileRunning);
  }

  // The whole mailbox into new files in the out folder.
  void ExportAllNew(CExportSheet& sheet) { export_testing::ExportMailboxIntoNewFiles(sheet, dir_.filePath("out")); }

  // The whole mailbox into the existing file.
  static void ExportAllInto(CExportSheet& sheet, const QString& file) {
    export_testing::CheckWholeMailbox(sheet);
    sheet.findChild<QAbstractButton*>("ctl1144")->click();
    sheet.findChild<QLineEdit*>("ctl1161")->setText(file);
  }

  // The Calendar alone into the existing file.
  void ExportCalendarInto(CExportSheet& sheet, const QString& file) {
    CSourceFolderTree& tree = sheet.FolderPage()->Tree();
    QTreeWidgetItem* mailbox = tree.GetRootItem()->child(0);
    for (int i = 0; i < mailbox->childCount(); ++i)
      if (mailbox->child(i)->text(0) == "Calendar") mailbox->child(i)->setCheckState(0, Qt::Checked);
    sheet.SetActivePage(2);
    sheet.findChild<QAbstractButton*>("ctl1144")->click();
    sheet.findChild<QLineEdit*>("ctl1161")->setText(file);
  }
};

TEST_F(ExportEndToEnd, ExportsTheMailboxIntoANewFileEveryItemInItsFolder) {
  Export([&](CExportSheet& sheet) { ExportAllNew(sheet); });
  EXPECT_FALSE(frameEnabledAtEnd_);
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed successfully.");
  EXPECT_EQ(seen_, processed_);
  for (const QString& row : grid_) EXPECT_TRUE(row.endsWith("|0|Completed")) << row.toStdString();

  const QString file = dir_.filePath("out/Alice Archer.pst");
  ASSERT_TRUE(QFile::exists(file));
  const QStringList lines = DescribeFile(file);
  for (const char* expected :
       {"Mailbox/Project Kelp: Kelp kick-off", "Mailbox/Project Kelp/Vendors: Quote for kelp harvesters",
        "Sent Items: Re: Welcome to the demo mailbox", "Sent Items: Outgoing copy in the mailbox",
        "Calendar: Design review", "Calendar: Dentist",
        "Checklist: Write the quarterly report", "Documents: Budget 2025.txt",
        "Cabinet/Archive 2025/Q1: Parking permit renewed", "Contacts: Erin Evans", "Contacts: Frank Fischer",
        "Frequent Contacts: Bob Baker"})
    EXPECT_TRUE(lines.contains(expected)) << expected << "\n" << lines.join('\n').toStdString();
  // The outgoing copy is left out of the mailbox: it belongs to Sent Items alone.
  EXPECT_EQ(lines.filter("Outgoing copy in the mailbox").size(), 1) << lines.join('\n').toStdString();
  // Each folder holds the kind of items its GroupWise folder does.
  const QStringList classes = TopFolderClasses(file);
  for (const char* expected : {"Mailbox: IPF.Note", "Sent Items: IPF.Note", "Calendar: IPF.Appointment",
                               "Checklist: IPF.Task", "Junk Mail: IPF.Note", "Contacts: IPF.Contact",
                               "Frequent Contacts: IPF.Contact", "Cabinet: IPF.Note"})
    EXPECT_TRUE(classes.contains(expected)) << expected << "\n" << classes.join('\n').toStdString();
  // Each item counted as processed and not failed is in the file once.
  EXPECT_EQ(lines.filter(": ").size(), PlacedItems());

  // Independent readers open the file: pffexport finds every item named above, readpst the mail.
  ASSERT_EQ(RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(dir_.filePath("pff"), file)), 0);
  const QString pffText = AllText(dir_.filePath("pff.export"));
  for (const char* subject : {"Kelp kick-off", "Quote for kelp harvesters", "Design review",
                              "Write the quarterly report", "Parking permit renewed", "Erin Evans"})
    EXPECT_TRUE(pffText.contains(subject)) << "pffexport: " << subject;
  QDir().mkpath(dir_.filePath("readpst"));
  // One job: readpst's parallel jobs can lose an item's file when each item gets its own (-S).
  ASSERT_EQ(RunQuietly(QStringLiteral("readpst -j 0 -S -D -b -o '%1' '%2'").arg(dir_.filePath("readpst"), file)), 0);
  const QString readpstText = AllText(dir_.filePath("readpst"));
  for (const char* subject : {"Kelp kick-off", "Quote for kelp harvesters", "Re: Welcome to the demo mailbox"})
    EXPECT_TRUE(readpstText.contains(QStringLiteral("Subject: ") + subject)) << "readpst: " << subject;
}

// Wellhead killed in the middle of the export: the folder it was on and the run fail, the user is
// told why, and every checked folder the run did not reach is reported not exported and counted;
// nothing claims success.
TEST_F(ExportEndToEnd, AWellheadKilledMidExportFailsTheFolderAndTheRun) {
  bool killed = false;
  Export([&](CExportSheet& sheet) { ExportAllNew(sheet); },
         [&](CExportSheet& sheet) {
           if (killed || sheet.StatusPage()->ItemsSeen() == 0) return;
           postOffice_.EndWellheadsLeftRunning();
           killed = true;
         });
  ASSERT_TRUE(killed);
  const QStringList texts = dialogs_.messageTexts();
  ASSERT_GE(texts.size(), 2);
  // Killed inside a folder's transfer, or between two folders.
  EXPECT_TRUE(texts[texts.size() - 2] == CDlgGroupWiseData::ReaderGoneText() ||
              texts[texts.size() - 2] == "\"Wellhead.exe\" is not running. Please again Add GroupWise Mailbox.")
      << texts.join(" / ").toStdString();
  EXPECT_FALSE(texts.contains("Process completed successfully."));
  const QStringList failed = grid_.filter(QRegularExpression("\\|Failed$"));
  ASSERT_EQ(failed.size(), 1) << grid_.join('\n').toStdString();
  const QStringList notReached = grid_.mid(grid_.indexOf(failed[0]) + 1);
  EXPECT_FALSE(notReached.isEmpty());
  EXPECT_EQ(notReached.filter(QRegularExpression("\\|0\\|0\\|0\\|0\\|Not exported$")), notReached) << grid_.join('\n').toStdString();
  // Killed inside a transfer, the item in flight may fail, and the folder's items after those taken
  // are counted not exported.
  const QRegularExpression end(QStringLiteral("^Process could not be completed\\. 1 folder( and 1 item)? failed; "
                                              "(\\d+ items? of (a )?failed folders? not exported; )?%1 folders not exported\\.$")
                                   .arg(notReached.size()));
  EXPECT_TRUE(end.match(texts.last()).hasMatch()) << texts.last().toStdString();
}

// The post office file damaged under Wellhead where the messages lie: each folder of messages
// fails with Wellhead's words under its status, the address books still export, and the end does
// not claim success.
TEST_F(ExportEndToEnd, FoldersWhoseItemsCannotBeReadFailAndTheEndDoesNotClaimSuccess) {
  const QString file = postOffice_.folder() + "/postoffice.db";
  postoffice::testing::DamagePages(file, "messages", postoffice::testing::DamagedPages::All);
  QStringList failedStatusTips;
  atResult_ = [&] { failedStatusTips = export_testing::FailedStatusTips(*ShownSheet<CExportSheet>()->StatusPage()); };
  Export([&](CExportSheet& sheet) { ExportAllNew(sheet); });
  // "The items of this folder cannot be read." or "N of the M items ...", or for a folder whose
  // index finds its items without the table (an empty one, say) that they could not be checked;
  // and GroupWise's reason.
  const QString reason = " The post office file " + file +
                         " cannot be read: it is damaged or not a post office (database disk image is malformed).";
  EXPECT_FALSE(failedStatusTips.isEmpty());
  for (const QString& tip : failedStatusTips)
    EXPECT_TRUE((tip.contains("items of this folder cannot be read.") ||
                 tip.startsWith("The items of this folder could not be checked against the post office file, so some "
                                "may be missing.")) &&
                tip.endsWith(reason))
        << tip.toStdString();
  const QStringList texts = dialogs_.messageTexts();
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_NE(texts.last(), "Process completed successfully.");
  for (const char* folder : {"Mailbox", "Mailbox\\Project Kelp", "Sent Items", "Calendar", "Trash"}) {
    const QString row = QStringLiteral("%1|%1|0|0|0|0|Failed").arg(QLatin1String(folder));
    EXPECT_TRUE(grid_.contains(row)) << row.toStdString() << "\n" << grid_.join('\n').toStdString();
  }
  EXPECT_TRUE(grid_.contains("Contacts|Contacts|3|3|0|0|Completed")) << grid_.join('\n').toStdString();
}

// A stop or a skip that comes while Wellhead looks a folder up fails nothing: the folder reads
// stopped with none of its items exported, or skipped once Wellhead told its count, and the end
// text says so as the row does; after a skip the folders that follow are exported whole.
struct LookUpInterruption {
  const char* name;
  bool skip;
  const char* calendarRow;
  const char* end;
};

class ExportLookUpInterrupted : public ExportEndToEnd, public ::testing::WithParamInterface<LookUpInterruption> {};

TEST_P(ExportLookUpInterrupted, FailsNothing) {
  const LookUpInterruption& c = GetParam();
  std::unique_ptr<InterruptedLookUpReader> reader;
  Export([&](CExportSheet& sheet) {
    ExportAllNew(sheet);
    CExportStatusPage* page = sheet.StatusPage();
    reader = std::make_unique<InterruptedLookUpReader>(frame().bridge(), "Calendar", [&sheet, page, skip = c.skip, this] {
      dialogs_.AnswerMessage(ui::IDYES);
      QMetaObject::invokeMethod(
          page,
          [&sheet, page, skip] {
            if (skip)
              page->OnSkipProcess();
            else
              sheet.reject();
          },
          Qt::BlockingQueuedConnection);
    });
    page->SetReader(reader.get());
  });
  EXPECT_EQ(grid_.filter(QRegularExpression("^Calendar\\|")), QStringList({c.calendarRow})) << grid_.join('\n').toStdString();
  EXPECT_TRUE(grid_.filter("|Failed").isEmpty()) << grid_.join('\n').toStdString();
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, c.end);
  const QStringList lines = DescribeFile(dir_.filePath("out/Alice Archer.pst"));
  EXPECT_TRUE(lines.filter("Calendar: ").isEmpty()) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.filter(": ").size(), PlacedItems());
  if (c.skip) {
    EXPECT_TRUE(lines.contains("Contacts: Erin Evans")) << lines.join('\n').toStdString();
    EXPECT_EQ(grid_.filter("|0|Completed").size(), grid_.size() - 1) << grid_.join('\n').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExportLookUpInterrupted,
    ::testing::Values(LookUpInterruption{"Stop", false, "Calendar|Calendar|0|0|0|0|Stopped",
                                         "Process stop by user. 1 folder stopped with none of its items exported."},
                      LookUpInterruption{"Skip", true, "Calendar|Calendar|0|0|0|0|Process Skiped",
                                         "Process completed with 1 folder skipped with 2 items not exported."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportEndToEnd, AnExistingFileKeepsItsItemsAndTakesTheExportedOnes) {
  const QString file = dir_.filePath("out/Archive.pst");
  Export([&](CExportSheet& sheet) { ExportAllNew(sheet); });
  ASSERT_TRUE(QFile::rename(dir_.filePath("out/Alice Archer.pst"), file));
  const QStringList before = DescribeFile(file);
  Export([&](CExportSheet& sheet) { ExportCalendarInto(sheet, file); });
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed successfully.");
  const QStringList after = DescribeFile(file);
  for (const QString& line : before) EXPECT_TRUE(after.contains(line)) << line.toStdString();
  EXPECT_EQ(after.count("Calendar: Design review"), 2);
  EXPECT_EQ(QDir(dir_.filePath("out")).entryList({"*.pst"}, QDir::Files), QStringList({"Archive.pst"}));
  EXPECT_TRUE(dialogs_.passwordRequests().isEmpty());
}

// Room in the file for some of the demo mailbox's items, not all.
constexpr uint64_t kRoomForSomeItems = 96 * 1024;

// The disk fills during the export: the items whose placement or commit failed count as failed,
// the end says so, and the file holds exactly the items not counted failed, for our reader and
// pffexport.
TEST_F(ExportEndToEnd, AFullDiskFailsTheItemsNotInTheFileAndTheEndSaysSo) {
  const QString file = dir_.filePath("out/Full.pst");
  pst::messaging::Store::Create(file.toStdString(), pst::ndb::FileFormat::Unicode, u"Full")->Commit();
  {
    // Room for the first few items only.
    const pst::testing::FileSizeLimit full(pst::testing::UsedEnd(file.toStdString()) + kRoomForSomeItems);
    Export([&](CExportSheet& sheet) { ExportAllInto(sheet, file); });
  }
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  const QString end = dialogs_.messages().last().text;
  EXPECT_TRUE(end.startsWith("Process completed with ") && end.endsWith(" failed.")) << end.toStdString();
  const int failed = FailedItems(grid_);
  EXPECT_GT(failed, 0) << grid_.join('\n').toStdString();
  EXPECT_GT(PlacedItems(), 0) << grid_.join('\n').toStdString();

  // Every item seen and not counted failed is in the file, and no other.
  const QStringList lines = DescribeFile(file);
  const QStringList items = lines.filter(": ");
  EXPECT_EQ(items.size(), frame_testing::SeenItems(grid_) - failed) << lines.join('\n').toStdString();
  // pffexport finds each of them, but for the items of classes it skips, which it says; it and
  // readpst find no other.
  const frame_testing::PffexportFinding pff = frame_testing::FindWithPffexport(file, dir_.filePath("pff"), items);
  EXPECT_EQ(pff.lacking.size(), pff.skipped) << pff.lacking.join(" / ").toStdString();
  EXPECT_EQ(pff.exported + pff.skipped, items.size()) << "pffexport";
  EXPECT_EQ(frame_testing::CountWithReadpst(file, dir_.filePath("readpst")), items.size()) << "readpst";
}

// The disk fills during the export and has room again once an item failed: the failed count, in
// the grid and in the end text, is exactly the number of items the file lacks, as our reader,
// pffexport and readpst count them, and the items that came once there was room are in it.
TEST_F(ExportEndToEnd, ADiskThatFillsAndGetsRoomAgainFailsExactlyTheItemsTheFileLacks) {
  // Room for the commit the store makes on its own after the run's first item, not for its
  // folder's save (which fails the second item only); and room for the first few folders.
  for (const uint64_t room : {uint64_t{28 * 1024}, kRoomForSomeItems}) {
    SCOPED_TRACE("room " + std::to_string(room));
    const QString file = dir_.filePath(QStringLiteral("out/Refilled %1.pst").arg(room));
    pst::messaging::Store::Create(file.toStdString(), pst::ndb::FileFormat::Unicode, u"Refilled")->Commit();
    std::optional<pst::testing::FileSizeLimit> full;
    full.emplace(pst::testing::UsedEnd(file.toStdString()) + room);
    Export([&](CExportSheet& sheet) { ExportAllInto(sheet, file); },
           [&](CExportSheet& sheet) {
             if (full && FailedItems(ui::testing::TreeRows(*sheet.StatusPage()->Grid())) > 0) full.reset();
           });
    full.reset();
    const int failed = FailedItems(grid_);
    ASSERT_GT(failed, 0) << grid_.join('\n').toStdString();
    ASSERT_FALSE(dialogs_.messages().isEmpty());
    EXPECT_TRUE(dialogs_.messages().last().text.endsWith(
        QStringLiteral(" %1 %2 failed.").arg(failed).arg(failed == 1 ? "item" : "items")))
        << dialogs_.messages().last().text.toStdString();
    // Every item seen was exported, so each either failed or is in the file.
    const qsizetype inFile = frame_testing::SeenItems(grid_) - failed;
    const QStringList items = DescribeFile(file).filter(": ");
    EXPECT_EQ(items.size(), inFile) << grid_.join('\n').toStdString() << "\n" << items.join('\n').toStdString();
    // The last folder's items came after the room.
    EXPECT_TRUE(grid_.last().endsWith("|0|Completed")) << grid_.join('\n').toStdString();
    const QString independent = dir_.filePath(QStringLiteral("refilled-%1").arg(room));
    const frame_testing::PffexportFinding pff = frame_testing::FindWithPffexport(file, independent + "-pff", items);
    EXPECT_EQ(pff.exported + pff.skipped, inFile) << "pffexport";
    EXPECT_EQ(pff.lacking.size(), pff.skipped) << pff.lacking.join(" / ").toStdString();
    EXPECT_EQ(frame_testing::CountWithReadpst(file, independent + "-readpst"), inFile) << "readpst";
  }
}

// The run opens the file from its worker; the question for its password is the wizard's.
TEST_F(ExportEndToEnd, AnExistingProtectedFileTakesTheExportOnceItsPasswordIsTyped) {
  const QString file = dir_.filePath("out/Locked.pst");
  Export([&](CExportSheet& sheet) {
    ExportAllNew(sheet);
    sheet.findChild<QAbstractButton*>("ctl1150")->click();
    sheet.findChild<QLineEdit*>("ctl1046")->setText("s3cret");
  });
  ASSERT_TRUE(QFile::rename(dir_.filePath("out/Alice Archer.pst"), file));
  const QStringList before = DescribeFile(file, "s3cret");

  quint64 sheetWindow = 0;
  dialogs_.AnswerPassword(std::nullopt);
  Export([&](CExportSheet& sheet) { ExportCalendarInto(sheet, file); });
  const QStringList texts = dialogs_.messageTexts();
  EXPECT_EQ(texts.mid(texts.size() - 2),
            QStringList({"The password of the personal folders file \"" + file +
                             "\" was not given: the file was not opened.",
                         "Process could not be completed."}));
  EXPECT_EQ(DescribeFile(file, "s3cret"), before);

  dialogs_.AnswerPassword("s3cret");
  Export([&](CExportSheet& sheet) {
    ExportCalendarInto(sheet, file);
    sheetWindow = sheet.winId();
  });
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed successfully.");
  ASSERT_EQ(dialogs_.passwordRequests().size(), 2);
  EXPECT_EQ(dialogs_.passwordRequests().last().ownerWindowId, sheetWindow);
  const QStringList after = DescribeFile(file, "s3cret");
  for (const QString& line : before) EXPECT_TRUE(after.contains(line)) << line.toStdString();
  EXPECT_EQ(after.count("Calendar: Design review"), 2);
}

}  // namespace
