// The dialogs that save the item list's selected rows, run against a scripted Wellhead over the
// real window layer and the real builder library: what lands on disk, the progress, Cancel with
// its question, a second Start, and subjects that try to leave the target folder.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>

#include "app/bridge/reader_bridge.h"
#include "app/frame/command_ids.h"
#include "app/tests/tidemark_fixture.h"
#include "app/views/item_view.h"
#include "app/views/operation_registry.h"
#include "common/testing/file_size_limit.h"
#include "common/testing/whole_message_files.h"
#include "model/helpers/folder_paths.h"
#include "operations/attach/dlg_list_attachment_save.h"
#include "operations/frame/frame_operations.h"
#include "operations/run/open_runs.h"
#include "operations/run/run_messages.h"
#include "operations/save/dlg_list_item_save.h"

namespace {

// Rows of Acme\Inbox: 0 two files of one name and a file without extension, 1 slow to fetch,
// 2 no subject and no attachments, 3 cannot be opened, 4 an address-book entry, 5 a subject
// that tries to climb out of the target.
const char kScript[] = R"({
  "folders": [["Acme", 12, 16, 10, 1795, 1795], ["Inbox", 3, 18, 11, 12, 1795]],
  "rows": {"Acme<<GWTAG>>Inbox": [
    {"subject": "Report", "id": "M1", "kind": 1, "attachment": 1, "type": 3},
    {"subject": "Slow", "id": "M2", "kind": 1, "attachment": 1, "type": 3},
    {"subject": "", "id": "M3", "kind": 1, "attachment": 0, "type": 3},
    {"subject": "Broken", "id": "M4", "kind": 1, "attachment": 0, "type": 3},
    {"subject": "Carla", "id": "2", "kind": 17, "attachment": 0, "type": 16},
    {"subject": "../../escape", "id": "M6", "kind": 1, "attachment": 1, "type": 3}]},
  "items": {
    "M1": {"subject": "Report", "date": 42005.5, "attachments": [
      {"name": "notes.txt", "content": "one"}, {"name": "notes.txt", "content": "two"},
      {"name": "plain", "content": "three"}, {"name": "listed only.txt"}]},
    "M2": {"subject": "Slow", "delayMs": 1500, "attachments": [{"name": "slow.txt", "content": "s"}]},
    "M3": {"subject": ""},
    "M4": {"error": "The item cannot be opened"},
    "2": {"subject": "Carla"},
    "M6": {"subject": "../../escape", "attachments": [
      {"name": "x.txt", "content": "e", "savedName": "..\\..\\x.txt"}]}}
})";

// Lists every entry below root, hidden ones included, as slash-joined relative paths. Each
// folder's name comes before its contents, and siblings are sorted by name, so a target holding
// Report/notes.txt yields "target", "target/Report", "target/Report/notes.txt". Comparing the
// whole list catches stray entries as well as missing ones.
QStringList Tree(const QString& root) {
  QStringList entries;
  for (const QFileInfo& info :
       QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
    entries << info.fileName();
    if (info.isDir())
      for (const QString& inner : Tree(info.filePath())) entries << info.fileName() + "/" + inner;
  }
  return entries;
}

// A file that cannot be opened reads as "<missing>", so a failed comparison shows a readable value
// rather than an empty one.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Shared fixture for the list-save tests: the scripted Inbox is listed, and an empty target folder
// sits inside out, so Tree(outer_) also shows anything written beside the target.
class ListSaveTest : public TidemarkFixture {
 protected:
  QByteArray Script() const override { return kScript; }

  // Start runs after the base SetUp. The waits hold the test until the tree has one top-level item
  // with one child and the grid shows all six scripted rows with the item view enabled, so later
  // selections hit real rows.
  void SetUp() override {
    TidemarkFixture::SetUp();
    Start();
    QTreeWidget& tree = frame().folderView().tree();
    ASSERT_TRUE(WaitUntil([&] { return tree.topLevelItemCount() == 1 && tree.topLevelItem(0)->childCount() == 1; }));
    // The Inbox is the grandchild of the single top-level item; the ASSERT ends SetUp if the tree
    // is shaped otherwise.
    QTreeWidgetItem* inbox = tree.topLevelItem(0)->child(0)->child(0);
    ASSERT_NE(inbox, nullptr);
    tree.setCurrentItem(inbox);
    ASSERT_TRUE(WaitUntil([&] { return grid().topLevelItemCount() == 6 && frame().itemView().isEnabled(); }));
    // Both paths sit under the fixture's dir_, and only target is created; out holds nothing else
    // at the start.
    outer_ = dir_.filePath("out");
    target_ = outer_ + "/target";
    ASSERT_TRUE(QDir().mkpath(target_));
  }

  CQvItemList& grid() { return frame().itemView().grid(); }
  // Hands back either dialog through their shared base, so one parameterized body covers item save
  // (false) and attachment save (true).
  std::unique_ptr<CListSaveDialog> MakeDialog(bool attachments) {
    if (attachments) return std::make_unique<CDlgListAttachmentSave>(frame());
    return std::make_unique<CDlgListItemSave>(frame());
  }
  // Clears first, so only the listed rows end up selected; the order given does not matter.
  void Select(std::initializer_list<int> rows) {
    grid().clearSelection();
    for (int row : rows) grid().topLevelItem(row)->setSelected(true);
  }

  template <typename Widget>
  static Widget* Control(QWidget& dialog, int id) {
    // Controls are found by object name, "ctl" followed by the id; a missing one is reported with
    // its id and returned as null.
    Widget* widget = dialog.findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
  }
  void ChooseTarget(CListSaveDialog& dialog) {
    // The answer is queued before the click because the click is what asks for a folder;
    // afterwards the dialog's path field holds target_.
    dialogs_.AnswerFolder(target_);
    Control<QPushButton>(dialog, 1126)->click();
  }
  // Starts and waits for the completion's message; returns it.
  QString Run(CListSaveDialog& dialog) {
    // Counting the messages before Start means only a message that arrives after the click counts
    // as the end. The wait also requires the dialog to be idle. Returns an empty string if no
    // message was ever shown.
    const qsizetype shown = Messages().size();
    Control<QPushButton>(dialog, 1)->click();
    EXPECT_TRUE(WaitUntil([&] { return dialog.IsIdle() && Messages().size() > shown; }));
    return Messages().isEmpty() ? QString() : Messages().last().text;
  }
  // One entry per item read by the scripted Wellhead, in order; tests compare the whole list to
  // prove which rows were tried and that none was read twice.
  QStringList Fetches() const { return LogOf("fetch"); }

  QString outer_;
  QString target_;
};

TEST_F(ListSaveTest, OpensWithTheSelectedRowsAndTheDefaultOptions) {
  // The rows are selected out of order; SelectedRows hands them back ascending.
  Select({5, 0, 2});
  CDlgListAttachmentSave dialog(frame());
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Dialog");
  EXPECT_EQ(dialog.SelectedRows(), QList<int>({0, 2, 5}));
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1128)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1129)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1137)->isChecked());
  // The format box and the date field start disabled.
  EXPECT_FALSE(Control<QComboBox>(dialog, 1130)->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(dialog, 1131)->isEnabled());
  EXPECT_EQ(Control<QComboBox>(dialog, 1130)->currentText(), "%d-%m-%y");
  // The date field shows today in the default format: "%d-%m-%y" matches Qt's "dd-MM-yy", so on 1
  // January 2015 both give 01-01-15.
  EXPECT_EQ(Control<QLineEdit>(dialog, 1131)->text(), QDateTime::currentDateTime().toString("dd-MM-yy"));
  EXPECT_FALSE(Control<QProgressBar>(dialog, 1141)->isVisible());

  // Browse keeps what was changed before it.
  Control<QCheckBox>(dialog, 1129)->click();
  Control<QCheckBox>(dialog, 1137)->click();
  // Index 3 of the format box holds "%m-%d-%Y", as checked after Browse.
  Control<QComboBox>(dialog, 1130)->setCurrentIndex(3);
  // The click on 1129 above is what enables the format box.
  EXPECT_TRUE(Control<QComboBox>(dialog, 1130)->isEnabled());
  ChooseTarget(dialog);
  EXPECT_EQ(Control<QLineEdit>(dialog, 1125)->text(), target_);
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1129)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1137)->isChecked());
  EXPECT_EQ(Control<QComboBox>(dialog, 1130)->currentText(), "%m-%d-%Y");
  // The folder request that Browse made carries this caption.
  EXPECT_EQ(dialogs_.folderRequests().last().title, "Select The Target Folder");
}

TEST_F(ListSaveTest, WithoutATargetNothingStarts) {
  Select({0});
  CDlgListItemSave dialog(frame());
  dialog.show();
  // With no target, the click shows its message at once, so no wait is needed; the empty fetch log
  // shows that no row was read.
  Control<QPushButton>(dialog, 1)->click();
  EXPECT_EQ(Messages().last().text, "Please select the folder path to save file.");
  EXPECT_TRUE(dialog.IsIdle());
  EXPECT_TRUE(Fetches().isEmpty());
}

TEST_F(ListSaveTest, AttachmentsOfSelectedRowsGoIntoSubjectFoldersInsideTheTarget) {
  Select({0, 2, 5});
  CDlgListAttachmentSave dialog(frame());
  dialog.show();
  Control<QCheckBox>(dialog, 1128)->click();  // no folder levels
  Control<QCheckBox>(dialog, 1137)->click();
  ChooseTarget(dialog);
  EXPECT_EQ(Run(dialog), "Process completed successfully.");
  // Rows 0, 2 and 5 are items M1, M3 and M6, fetched in row order.
  EXPECT_EQ(Fetches(), QStringList({"609 M1", "609 M3", "609 M6"}));
  // Each item gets a folder named from its subject. M3's empty subject becomes Unknown, and that
  // folder stays empty. The slashes of ../../escape and the backslashes of the saved name
  // ..\..\x.txt are dropped, so nothing leaves target. The second notes.txt becomes notes1.txt,
  // plain keeps no extension, and the attachment without content is not written.
  EXPECT_EQ(Tree(outer_), QStringList({"target", "target/....escape", "target/....escape/....x.txt", "target/Report",
                                       "target/Report/notes.txt", "target/Report/notes1.txt", "target/Report/plain",
                                       "target/Unknown"}));
  EXPECT_EQ(Read(target_ + "/Report/notes.txt"), "one");
  EXPECT_EQ(Read(target_ + "/Report/notes1.txt"), "two");
  // Four files were written (notes.txt, notes1.txt, plain and ....x.txt); listed only.txt is not
  // counted.
  EXPECT_EQ(Control<QLabel>(dialog, 1143)->text(), "4 Attachment Saved");
  EXPECT_EQ(Control<QLabel>(dialog, 1142)->text(), "Process 3 of 3 Item");
  // Once the run is idle, the progress bar is hidden again and Start is enabled.
  EXPECT_FALSE(Control<QProgressBar>(dialog, 1141)->isVisible());
  EXPECT_TRUE(Control<QPushButton>(dialog, 1)->isEnabled());
}

TEST_F(ListSaveTest, AttachmentRunReportsItemsThatCouldNotBeRead) {
  Select({0, 3});
  CDlgListAttachmentSave dialog(frame());
  dialog.show();
  Control<QCheckBox>(dialog, 1129)->click();
  ChooseTarget(dialog);
  // Row 3 is M4, whose fetch the script fails, so one of two rows fails while row 0 still saves.
  EXPECT_EQ(Run(dialog), "Process completed with 1 item failed.");
  // By folder name, then the item's date (1 January 2015) in the first format.
  EXPECT_EQ(Read(target_ + "/Acme/Inbox/01-01-15/plain"), "three");
  // The failed row still counts as processed: 2 of 2.
  EXPECT_EQ(Control<QLabel>(dialog, 1142)->text(), "Process 2 of 2 Item");
}

TEST_F(ListSaveTest, ProgressCountsThreeRows) {
  Select({0, 2, 3});
  CDlgListItemSave dialog(frame());
  dialog.show();
  ChooseTarget(dialog);
  QList<int> positions;
  // Connected before Start, so every value set during the run is recorded.
  QObject::connect(Control<QProgressBar>(dialog, 1141), &QProgressBar::valueChanged,
                   [&](int value) { positions << value; });
  Run(dialog);
  // The expected values are whole percentages of rows done, truncated: 100 × 1 / 3 = 33, 100 × 2 /
  // 3 = 66, and three rows give 100. The failing M4 still advances the bar.
  EXPECT_EQ(positions, QList<int>({0, 33, 66, 100}));
  EXPECT_EQ(Control<QLabel>(dialog, 1142)->text(), "Process 3 of 3 Item");
}

// The saved message files, read back by an independent reader (.msg) or as text (.eml).
struct SaveTypeCase {
  // Object id of the radio button that picks the file type.
  int radio;
  // Extension the saved files must carry for that radio button.
  const char* extension;
};

// Runs each body once for every SaveTypeCase listed in its INSTANTIATE_TEST_SUITE_P.
class ListItemSaveTypes : public ListSaveTest, public ::testing::WithParamInterface<SaveTypeCase> {};

TEST_P(ListItemSaveTypes, SelectedRowsAreSavedAsMessageFilesAndAgainUnderNewNames) {
  const SaveTypeCase c = GetParam();
  Select({0, 2, 3, 4});
  CDlgListItemSave dialog(frame());
  dialog.show();
  Control<QRadioButton>(dialog, c.radio)->click();
  ChooseTarget(dialog);
  // Start is clicked without waiting, so the OnOK below arrives while the first run is still
  // going.
  Control<QPushButton>(dialog, 1)->click();
  // A second Start while the run goes on starts nothing.
  dialog.OnOK();
  ASSERT_TRUE(WaitUntil([&] { return dialog.IsIdle() && !Messages().isEmpty(); }));
  EXPECT_EQ(Messages().last().text, "Process completed with 1 item failed.");
  // Each of the four rows appears once, which shows that the extra OnOK read nothing; the
  // address-book entry 2 is logged under a different number than the mail items.
  EXPECT_EQ(Fetches(), QStringList({"609 M1", "609 M3", "609 M4", "610 2"}));

  const QString folder = target_ + "/Acme/Inbox";
  const QString ext = QString::fromLatin1(c.extension);
  // Item files go into Acme/Inbox below target. The failing M4 leaves no file, and the empty
  // subject is saved as Unknown.
  EXPECT_EQ(Tree(folder), QStringList({"Carla." + ext, "Report." + ext, "Unknown." + ext}));
  // Saving the same rows again overwrites nothing: each name gets 1 appended before the extension.
  EXPECT_EQ(Run(dialog), "Process completed with 1 item failed.");
  EXPECT_EQ(Tree(folder), QStringList({"Carla." + ext, "Carla1." + ext, "Report." + ext, "Report1." + ext,
                                       "Unknown." + ext, "Unknown1." + ext}));

  // The .msg is opened with olefile in a separate Python process, which reads one stream as
  // UTF-16LE text that must equal the subject; /usr/bin/python3 and the olefile module must be
  // present.
  if (ext == "msg") {
    QProcess reader;
    reader.start("/usr/bin/python3", {"-c",
                             "import olefile,sys\n"
                             "o=olefile.OleFileIO(sys.argv[1])\n"
                             "print(o.openstream('__substg1.0_0037001F').read().decode('utf-16-le'))",
                             folder + "/Report.msg"});
    // Waits up to 30 seconds; on a nonzero exit, the script's stderr is shown.
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(reader.readAllStandardOutput().trimmed(), "Report");
  } else {
    // The .eml is plain text, so finding its Subject header is enough.
    EXPECT_TRUE(Read(folder + "/Report.eml").contains("Subject: Report")) << Read(folder + "/Report.eml").toStdString();
  }
}

// The name generator makes the instances read msg and eml in test names.
INSTANTIATE_TEST_SUITE_P(SaveTypes, ListItemSaveTypes,
                         ::testing::Values(SaveTypeCase{1163, "msg"}, SaveTypeCase{1164, "eml"}),
                         [](const auto& info) { return std::string(info.param.extension); });

// On a disk that fills, the row too large for the room left fails and leaves no file; the files
// that are there are whole, as olefile and Python's e-mail parser find them.
class ListItemSaveOnAFullDisk : public ListSaveTest, public ::testing::WithParamInterface<SaveTypeCase> {
 protected:
  // 300 KiB is both the size of M1's only attachment and the file size limit during the run, so
  // M1's file cannot fit while the small items can.
  static constexpr int kLarge = 300 * 1024;
  QByteArray Script() const override {
    QString content(kLarge, Qt::Uninitialized);
    // The content comes from a fixed formula rather than repeated text. For example, i = 0 gives
    // 'a'; i = 1 gives 131 % 26 = 1, so 'b'; and i = 128 gives (16768 ^ 1) % 26 = 16769 % 26 = 25,
    // so 'z'.
    for (int i = 0; i < kLarge; ++i) content[i] = QChar(u'a' + (i * 131 ^ i >> 7) % 26);
    // Starts from kScript and replaces only M1, so every other item stays as in the base script.
    QJsonObject script = QJsonDocument::fromJson(kScript).object();
    QJsonObject items = script["items"].toObject();
    items["M1"] = QJsonObject{{"subject", "Report"}, {"attachments", QJsonArray{QJsonObject{{"name", "large.txt"}, {"content", content}}}}};
    script["items"] = items;
    return QJsonDocument(script).toJson();
  }
};

TEST_P(ListItemSaveOnAFullDisk, TheRowThatDoesNotFitLeavesNoFileAndTheOthersAreWhole) {
  const SaveTypeCase c = GetParam();
  // Rows 0, 2 and 4 are the large M1, the subject-less M3 and Carla.
  Select({0, 2, 4});
  CDlgListItemSave dialog(frame());
  dialog.show();
  Control<QRadioButton>(dialog, c.radio)->click();
  ChooseTarget(dialog);
  {
    // The limit lasts only for this block and ends with it, before the files are read back.
    const common::testing::FileSizeLimit full(kLarge);
    EXPECT_EQ(Run(dialog), "Process completed with 1 item failed.");
  }
  const QString folder = target_ + "/Acme/Inbox";
  const QString ext = QString::fromLatin1(c.extension);
  // Report is absent, so the row that did not fit left no partial file.
  EXPECT_EQ(Tree(folder), QStringList({"Carla." + ext, "Unknown." + ext}));
  QProcess reader;
  // Both files are passed to the shared reading script; the expected output is "Carla" and then an
  // empty line, matching the subjects of the two files in the order given.
  reader.start("/usr/bin/python3", {"-c", common::testing::kReadWholeMessageFilesScript, folder + "/Carla." + ext,
                                    folder + "/Unknown." + ext});
  ASSERT_TRUE(reader.waitForFinished(30000));
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()), "Carla\n\n");
}

INSTANTIATE_TEST_SUITE_P(SaveTypes, ListItemSaveOnAFullDisk,
                         ::testing::Values(SaveTypeCase{1163, "msg"}, SaveTypeCase{1164, "eml"}),
                         [](const auto& info) { return std::string(info.param.extension); });

// A run whose log cannot be written goes on, and its end says there is no log and why.
TEST_F(ListSaveTest, TheEndSaysWhenNoLogWasWritten) {
  // Points the run's state folder at a fresh QTemporaryDir through XDG_STATE_HOME, keeping the old
  // value to restore it.
  QTemporaryDir state;
  const QByteArray saved = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
  ASSERT_TRUE(QDir().mkpath(state.path() + "/Tidemark"));
  // Tidemark/logs is made a symbolic link to outer_. Had a log been written through it,
  // Tree(outer_) below would show it.
  ASSERT_TRUE(QFile::link(outer_, state.path() + "/Tidemark/logs"));
  Select({2});
  CDlgListItemSave dialog(frame());
  dialog.show();
  ChooseTarget(dialog);
  const QString end = Run(dialog);
  // The old value is restored before the checks, so a failing expectation does not leave the
  // variable changed for later tests.
  qputenv("XDG_STATE_HOME", saved);
  // The run itself still succeeds; the reason no log was written is added to the end message on
  // its own line, and LogPath stays empty.
  EXPECT_EQ(end, "Process completed successfully.\nNo log was written: \"" + state.path() + "/Tidemark/logs\" is a link.");
  EXPECT_EQ(dialog.LogPath(), QString());
  // Only the saved item lands: row 2 has no subject and becomes Unknown.msg, .msg being the type
  // when no radio button is clicked.
  EXPECT_EQ(Tree(outer_), QStringList({"target", "target/Acme", "target/Acme/Inbox", "target/Acme/Inbox/Unknown.msg"}));
}

// Sibling folders whose names a disk cannot hold, or takes for one: the list save puts each
// folder's rows into a disk folder of its own, named as the folder-items wizards name it.
struct SiblingFolder {
  const char* path;  // below Acme, "<<GWTAG>>" between levels
  // Folder id given to the scripted Wellhead; the ab entry's id 24 is the parent of its two
  // children.
  int id;
  int parent;  // 11: below the account
  // Rows in that folder, each an item with the subject Mail.
  int rows;
  const char* disk;  // below target/Acme
  int occurrence = 1;  // which of the siblings of its name, leading blanks and case not counting
};

// The disk names here are what the save must produce: for example, "a:b" loses its colon and
// becomes ab1 beside the real ab, "." becomes "_1" beside "_", and the children * and ? of ab
// become Unknown and Unknown1.
const SiblingFolder kSiblingFolders[] = {
    {"Alpha", 20, 11, 1, "Alpha"},   {"Alpha ", 21, 11, 2, "Alpha3"},  {"Alpha1", 22, 11, 3, "Alpha1"},
    {" Alpha", 29, 11, 4, "Alpha2", 2},
    {"a:b", 23, 11, 1, "ab1"},       {"ab", 24, 11, 2, "ab"},          {".", 25, 11, 3, "_1"},
    {"_", 26, 11, 1, "_"},           {"ab<<GWTAG>>*", 27, 24, 2, "ab/Unknown"},
    {"ab<<GWTAG>>?", 28, 24, 3, "ab/Unknown1"},
};

// Builds its own script from kSiblingFolders; each test calls Start itself.
class ListSaveSiblings : public TidemarkFixture {
 protected:
  QByteArray Script() const override {
    // Acme comes first; every table entry is then appended as a folder named after the last level
    // of its path, under its parent id.
    QJsonArray folders{QJsonArray{"Acme", 12, 16, 10, 1795, 1795}};
    QJsonObject rows;
    QJsonObject items;
    int next = 0;
    for (const SiblingFolder& folder : kSiblingFolders) {
      const QString path = QString::fromUtf8(folder.path);
      folders.append(QJsonArray{path.section("<<GWTAG>>", -1), 3, 18, folder.parent, folder.id, 1795});
      QJsonArray folderRows;
      // Row ids keep counting through next across folders (Alpha gets R1, "Alpha " gets R2 and R3,
      // Alpha1 gets R4 to R6), so no two folders share an item.
      for (int n = 0; n < folder.rows; ++n) {
        const QString id = QString("R%1").arg(++next);
        folderRows.append(QJsonObject{{"subject", "Mail"}, {"id", id}, {"kind", 1}, {"attachment", 0}, {"type", 3}});
        items[id] = QJsonObject{{"subject", "Mail"}};
      }
      // For "ab<<GWTAG>>*", the parent path is "ab<<GWTAG>>" and the last level is "*"; an entry
      // directly below Acme has an empty parent path.
      const QString parentPath = path.contains("<<GWTAG>>") ? path.section("<<GWTAG>>", 0, -2) + "<<GWTAG>>" : QString();
      // The rows key is built with ReaderPathLevel from the last level and the occurrence, which
      // only " Alpha" sets to 2.
      rows["Acme<<GWTAG>>" + parentPath + ReaderPathLevel(path.section("<<GWTAG>>", -1), folder.occurrence)] = folderRows;
    }
    return QJsonDocument(QJsonObject{{"folders", folders}, {"rows", rows}, {"items", items}}).toJson();
  }

  // Walks down from the first child of the top-level item, matching each level's text exactly. If
  // several siblings match, the last one wins; a level not found leaves null, which stays null to
  // the end.
  QTreeWidgetItem* FolderItem(const QString& path) {
    QTreeWidgetItem* item = frame().folderView().tree().topLevelItem(0)->child(0);
    for (const QString& level : path.split("<<GWTAG>>")) {
      QTreeWidgetItem* found = nullptr;
      for (int i = 0; item && i < item->childCount(); ++i)
        if (item->child(i)->text(0) == level) found = item->child(i);
      item = found;
    }
    return item;
  }

  // Lists the folder, selects its rows and saves them as .eml by folder name into target.
  QString SaveFolderRows(const SiblingFolder& folder, const QString& target) {
    QTreeWidgetItem* item = FolderItem(QString::fromUtf8(folder.path));
    EXPECT_NE(item, nullptr) << folder.path;
    // A folder that is not found yields an empty string, which the caller's expectation then
    // reports.
    if (!item) return {};
    frame().folderView().tree().setCurrentItem(item);
    CQvItemList& grid = frame().itemView().grid();
    // Waits for exactly this folder's row count, so rows of the previously shown folder are not
    // the ones selected.
    EXPECT_TRUE(WaitUntil([&] { return grid.topLevelItemCount() == folder.rows && frame().itemView().isEnabled(); }));
    for (int row = 0; row < grid.topLevelItemCount(); ++row) grid.topLevelItem(row)->setSelected(true);
    CDlgListItemSave dialog(frame());
    dialog.show();
    // Uses the same "ctl" object names as Control; 1164 is the radio button the save-type tests
    // pair with eml.
    dialog.findChild<QRadioButton*>("ctl1164")->click();
    dialogs_.AnswerFolder(target);
    dialog.findChild<QPushButton*>("ctl1126")->click();
    // The same message counting as Run in ListSaveTest, which this fixture does not derive from.
    const qsizetype shown = Messages().size();
    dialog.findChild<QPushButton*>("ctl1")->click();
    EXPECT_TRUE(WaitUntil([&] { return dialog.IsIdle() && Messages().size() > shown; }));
    return Messages().isEmpty() ? QString() : Messages().last().text;
  }
};

TEST_F(ListSaveSiblings, EachFolderHasADiskFolderOfItsOwn) {
  Start();
  QTreeWidget& tree = frame().folderView().tree();
  ASSERT_TRUE(WaitUntil([&] { return tree.topLevelItemCount() == 1 && tree.topLevelItem(0)->childCount() == 1; }));
  const QString target = dir_.filePath("target");
  ASSERT_TRUE(QDir().mkpath(target));
  QStringList expected;
  for (const SiblingFolder& folder : kSiblingFolders) {
    // Adds the folder path to any failure reported during this pass.
    SCOPED_TRACE(folder.path);
    EXPECT_EQ(SaveFolderRows(folder, target), "Process completed successfully.");
    // Each expected line is the disk path below target and the row count, separated by a tab, as
    // the Python script prints them.
    expected << QString("Acme/%1\t%2").arg(QString::fromUtf8(folder.disk)).arg(folder.rows);
  }
  // Sorted to match the script, which prints its keys in sorted order.
  expected.sort();
  // The files per folder as Python's e-mail parser reads them.
  QProcess python;
  // Walks target, parses every file with the e-mail module's default policy, asserts it has no
  // defects and the subject Mail, and prints each folder's file count.
  python.start("/usr/bin/python3",
               {"-c",
                "import email, email.policy, os, sys\n"
                "counts = {}\n"
                "for folder, _, files in os.walk(sys.argv[1]):\n"
                "  for name in files:\n"
                "    m = email.message_from_binary_file(open(os.path.join(folder, name), 'rb'), policy=email.policy.default)\n"
                "    assert not m.defects and m['subject'] == 'Mail', name\n"
                "    key = os.path.relpath(folder, sys.argv[1])\n"
                "    counts[key] = counts.get(key, 0) + 1\n"
                "for key in sorted(counts): print('%s\\t%d' % (key, counts[key]))\n",
                target});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // Empty pieces are skipped, so the trailing newline adds no entry.
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), expected);

  // A folder whose disk folder cannot be made fails each of its rows, saying why.
  const QString blocked = dir_.filePath("blocked");
  ASSERT_TRUE(QDir().mkpath(blocked));
  // A plain file named Acme stands where the Acme folder would have to be made.
  QFile blocker(blocked + "/Acme");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Alpha1 has three rows, and each of them fails.
  EXPECT_EQ(SaveFolderRows(kSiblingFolders[2], blocked), "Process completed with 3 items failed.");
}

// Cancel while the second of three rows is fetched: No goes on, Yes ends after that row. The end
// says what failed, before the stop too.
struct CancelCase {
  // Instance name shown in test names.
  const char* name;
  // Makes M1's fetch fail, so a failure comes before the Cancel.
  bool firstRowFails;
  // What the question handler answers: ui::IDNO or ui::IDYES.
  int answer;
  const char* message;
  // Expected fetch log; M3 appears only when the run went on.
  QStringList fetches;
};

class ListSaveCancel : public ListSaveTest, public ::testing::WithParamInterface<CancelCase> {
 protected:
  // Script reads GetParam, so each instance gets its own Wellhead script.
  QByteArray Script() const override {
    QJsonObject script = QJsonDocument::fromJson(kScript).object();
    if (GetParam().firstRowFails) {
      QJsonObject items = script["items"].toObject();
      items["M1"] = QJsonObject{{"error", "The item cannot be opened"}};
      script["items"] = items;
    }
    return QJsonDocument(script).toJson();
  }
};

TEST_P(ListSaveCancel, CancelAsksAndHoldsTheRunWhileAsking) {
  const CancelCase c = GetParam();
  Select({0, 1, 2});
  CDlgListAttachmentSave dialog(frame());
  dialog.show();
  ChooseTarget(dialog);
  // Stays -1 if the question is never asked, so the check below also proves that it was asked.
  int stateWhileAsking = -1;
  dialogs_.AnswerMessage([&](const ui::MessageRequest& request) {
    EXPECT_EQ(request.text, "Do you want to stop process?");
    EXPECT_EQ(request.caption, "Confirmation");
    // Read while the question is still open.
    stateWhileAsking = dialog.RunState();
    return c.answer;
  });
  const qsizetype shown = Messages().size();
  Control<QPushButton>(dialog, 1)->click();
  // The label reaches 1 of 3 once row 0 is done; M2's 1500 ms delay leaves time to click Cancel
  // while M2 is fetched.
  ASSERT_TRUE(WaitUntil([&] { return Control<QLabel>(dialog, 1142)->text() == "Process 1 of 3 Item"; }));
  Control<QPushButton>(dialog, 2)->click();
  EXPECT_EQ(stateWhileAsking, RUN_STATE_PAUSED);
  // Neither answer closes the dialog.
  EXPECT_TRUE(dialog.isVisible());
  // Waits for at least two new messages: the question itself adds one and the end adds another.
  ASSERT_TRUE(WaitUntil([&] { return dialog.IsIdle() && Messages().size() > shown + 1; }));
  EXPECT_EQ(Messages().last().text, c.message);
  EXPECT_EQ(Fetches(), c.fetches);
  EXPECT_TRUE(LogOf("runstate").contains("2"));
  // Idle again: Cancel closes the dialog without asking.
  const qsizetype asked = Messages().size();
  Control<QPushButton>(dialog, 2)->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Messages().size(), asked);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ListSaveCancel,
    ::testing::Values(
        CancelCase{"No", false, ui::IDNO, "Process completed successfully.", {"609 M1", "609 M2", "609 M3"}},
        CancelCase{"Yes", false, ui::IDYES, "Process stop by user.", {"609 M1", "609 M2"}},
        CancelCase{"NoAfterAFailure", true, ui::IDNO, "Process completed with 1 item failed.",
                   {"609 M1", "609 M2", "609 M3"}},
        CancelCase{"YesAfterAFailure", true, ui::IDYES, "Process stop by user. Before the stop 1 item failed.",
                   {"609 M1", "609 M2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Stop confirmed while Wellhead reads the second of three rows: Wellhead cuts that item short,
// which fails nothing; the run ends stopped, and its log names the row that did fail, with what
// the run was doing and why.
class ListSaveStopDuringAFetch : public ListSaveTest, public ::testing::WithParamInterface<bool> {
 protected:
  // M1 fails. M2 holds its fetch until the run is stopped, then reports being cut short.
  QByteArray Script() const override {
    QJsonObject script = QJsonDocument::fromJson(kScript).object();
    QJsonObject items = script["items"].toObject();
    items["M1"] = QJsonObject{{"error", "The item cannot be opened"}};
    items["M2"] = QJsonObject{{"untilStop", true},
                              {"error", "The item was not read completely because the run was stopped."}};
    script["items"] = items;
    return QJsonDocument(script).toJson();
  }
};

TEST_P(ListSaveStopDuringAFetch, TheCutRowFailsNothingAndTheLogNamesTheRowThatFailed) {
  const bool attachments = GetParam();
  Select({0, 1, 2});
  std::unique_ptr<CListSaveDialog> dialog = MakeDialog(attachments);
  dialog->show();
  ChooseTarget(*dialog);
  const qsizetype shown = Messages().size();
  Control<QPushButton>(*dialog, 1)->click();
  // Waits until M2 is being read, so the stop falls during that fetch.
  ASSERT_TRUE(WaitUntil([&] { return Fetches().contains("609 M2"); }));
  // The answer is queued before the click that asks.
  dialogs_.AnswerMessage(ui::IDYES);
  Control<QPushButton>(*dialog, 2)->click();
  ASSERT_TRUE(WaitUntil([&] { return dialog->IsIdle() && Messages().size() > shown + 1; }));
  EXPECT_EQ(Messages().last().text, "Process stop by user. Before the stop 1 item failed.");
  // M3 is never read.
  EXPECT_EQ(Fetches(), QStringList({"609 M1", "609 M2"}));
  // The cut row is not counted as processed.
  EXPECT_EQ(Control<QLabel>(*dialog, 1142)->text(), "Process 1 of 3 Item");

  QFile log(dialog->LogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << dialog->LogPath().toStdString();
  const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  // Exactly four lines; lines[1] is not checked here.
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], attachments ? "List Attachment Save" : "List Item Save");
  // The failure line names the folder with a backslash between levels, the subject, what the row
  // was read for, and the error.
  EXPECT_EQ(lines[2], QStringLiteral("Item failed in \"Acme\\Inbox\", subject \"Report\": The item could not be read for ") +
                          (attachments ? "its attachment files" : "a .msg file") + ": The item cannot be opened");
  EXPECT_TRUE(lines[3].endsWith(": Process stop by user. Before the stop 1 item failed.")) << lines[3].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ListSaveStopDuringAFetch, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Attachments" : "Items"); });

// Tidemark ended by a signal while Wellhead reads the second of three rows: the log says so, how
// many rows were done and ends there; the row cut short is not logged failed.
class ListSaveEndedBySignal : public ListSaveTest, public ::testing::WithParamInterface<bool> {
 protected:
  QByteArray Script() const override {
    QJsonObject script = QJsonDocument::fromJson(kScript).object();
    QJsonObject items = script["items"].toObject();
    // M2 holds until the run is stopped.
    items["M2"] = QJsonObject{{"untilStop", true}, {"error", "The GroupWise item could not be read."}};
    script["items"] = items;
    return QJsonDocument(script).toJson();
  }
};

TEST_P(ListSaveEndedBySignal, TheLogSaysSoWhatWasDoneAndEnds) {
  Select({0, 1, 2});
  std::unique_ptr<CListSaveDialog> dialog = MakeDialog(GetParam());
  dialog->show();
  ChooseTarget(*dialog);
  Control<QPushButton>(*dialog, 1)->click();
  ASSERT_TRUE(WaitUntil([&] { return Fetches().contains("609 M2"); }));
  // Also waits for row 0 to be counted, so the log's end reports one item.
  ASSERT_TRUE(WaitUntil([&] { return Control<QLabel>(*dialog, 1142)->text() == "Process 1 of 3 Item"; }));
  // Calls the ending path directly with SIGTERM as the cause; no signal is sent to the test
  // process.
  EndOpenRuns(EndedBySignalCause(SIGTERM));
  ASSERT_TRUE(WaitUntil([&] { return dialog->IsIdle(); }));
  QFile log(dialog->LogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << dialog->LogPath().toStdString();
  const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  // lines[0] and lines[1] are not checked.
  EXPECT_EQ(lines[2], "Message: Tidemark was ended by SIGTERM.");
  EXPECT_TRUE(lines[3].startsWith("Ended ")) << lines[3].toStdString();
  // Only row 0 is counted; the cut-short M2 is neither processed nor logged as failed.
  EXPECT_TRUE(lines[3].endsWith(": Tidemark was ended by SIGTERM. 1 item processed.")) << lines[3].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ListSaveEndedBySignal, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Attachments" : "Items"); });

// Wellhead ends while it serves the second of four rows, after saving the first: the run ends
// there and says why, in both dialogs. The row it died on failed; the two it never reached are
// neither tried nor counted failed, but each is logged and counted not exported.
class ListSaveWithEndingWellhead : public ListSaveTest, public ::testing::WithParamInterface<bool> {
 protected:
  QByteArray Script() const override {
    QJsonObject script = QJsonDocument::fromJson(kScript).object();
    // Makes the scripted Wellhead exit while it is fetching M2.
    script["exitDuring"] = "fetch M2";
    return QJsonDocument(script).toJson();
  }
};

TEST_P(ListSaveWithEndingWellhead, TheRowsNotReachedAreLoggedAndCountedNotExported) {
  const bool attachments = GetParam();
  Select({0, 1, 2, 5});
  std::unique_ptr<CListSaveDialog> dialog = MakeDialog(attachments);
  dialog->show();
  ChooseTarget(*dialog);
  const QString endText = "Process could not be completed. 1 item failed; 2 items not exported.";
  // The end message is Wellhead's departure text, then the counts: M2 failed, and rows 2 and 5
  // were never tried.
  EXPECT_EQ(Run(*dialog), CDlgGroupWiseData::ReaderGoneText() + "\n" + endText);
  // M3 and M6 are never fetched.
  EXPECT_EQ(Fetches(), QStringList({"609 M1", "609 M2"}));
  // Row 1 counts as processed though it failed: 2 of 4.
  EXPECT_EQ(Control<QLabel>(*dialog, 1142)->text(), "Process 2 of 4 Item");
  // The first row was saved whole before Wellhead went.
  EXPECT_EQ(Tree(target_ + "/Acme/Inbox"), attachments ? QStringList({"notes.txt", "notes1.txt", "plain"})
                                                        : QStringList({"Report.msg"}));

  QFile log(dialog->LogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << dialog->LogPath().toStdString();
  const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  // One line for the failure, one per row not exported, and the end; lines[0] and lines[1] are not
  // checked here.
  ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[2], QStringLiteral("Item failed in \"Acme\\Inbox\", subject \"Slow\": The item could not be read for ") +
                          (attachments ? "its attachment files" : "a .msg file") + ": " +
                          CDlgGroupWiseData::ReaderGoneText());
  // The rows not reached are logged with their subjects as listed: empty for M3, the raw text for
  // M6.
  EXPECT_EQ(lines[3], "Item not exported in \"Acme\\Inbox\", subject \"\"");
  EXPECT_EQ(lines[4], "Item not exported in \"Acme\\Inbox\", subject \"../../escape\"");
  EXPECT_TRUE(lines[5].endsWith(" " + endText)) << lines[5].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ListSaveWithEndingWellhead, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Attachments" : "Items"); });

TEST_F(ListSaveTest, TheListCommandsOpenTheDialogsOnTheSelectedRows) {
  // Registers the frame operations, so SendCommand reaches the two dialogs.
  RegisterFrameOperations();
  Select({1, 4});
  QStringList opened;
  for (int command : {cmd::kSaveListItems, cmd::kSaveListAttachments}) {
    // Queued before SendCommand because the dialog runs modally and the call returns only after it
    // closes; the zero timer fires inside the modal loop and rejects the dialog. A failing ASSERT
    // here leaves only the lambda.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<CListSaveDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      opened << dialog->objectName();
      EXPECT_EQ(dialog->SelectedRows(), QList<int>({1, 4}));
      dialog->reject();
    });
    frame().SendCommand(command);
  }
  // The two commands open the dialogs named dlg200 and dlg201, in that order.
  EXPECT_EQ(opened, QStringList({"dlg200", "dlg201"}));
  // Both operations are unregistered so they do not stay registered for later tests.
  UnregisterOperation(cmd::kSaveListItems);
  UnregisterOperation(cmd::kSaveListAttachments);
}

}  // namespace
