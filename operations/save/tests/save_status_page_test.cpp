// The save-items run page over a scripted reader and the real builder library: the trees of
// folders and files by folder name and by message date in both formats, each file read back by
// our readers and an independent one, hostile names kept inside the target, and the items that
// cannot be read, built or saved counted as failed.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <functional>
#include <gtest/gtest.h>

#include "app/binding/mail_dll_loader.h"
#include "builder/tests/fixture_records.h"
#include "common/testing/file_size_limit.h"
#include "common/testing/whole_message_files.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mime/eml_file.h"
#include "formats/msg/msg_file.h"
#include "model/transfer/item_file_reader.h"
#include "model/transfer/item_file_writer.h"
#include "operations/run/tests/scripted_run_reader.h"
#include "operations/save/save_sheet.h"
#include "operations/save/save_status_page.h"
#include "operations/save/save_target_group.h"
#include "operations/save/save_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "operations/source/tests/test_support.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/ui/testing/tree_rows.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// 2025-03-20 11:05 and 2024-03-05 10:30 as OLE dates.
constexpr double kMarch20 = 45736.0 + 11 * 60 / 1440.0 + 5 / 1440.0;
constexpr double kMarch5 = 45356.4375;

struct ScriptedItem {
  QString subject;
  double date;
  fixture::Shape shape = fixture::Shape::Mail;
  int kind = 1;  // mail
  qsizetype extraAttachmentBytes = 0;  // one more attachment of this size, when not 0
};

// Every file and folder below base, relative to it, sorted; links are listed, never followed.
QStringList Tree(const QString& base) {
  QStringList entries;
  const QDir root(base);
  std::function<void(const QString&)> walk = [&](const QString& folder) {
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden)) {
      entries << root.relativeFilePath(entry.filePath()) + (entry.isDir() && !entry.isSymLink() ? "/" : "");
      if (entry.isDir() && !entry.isSymLink()) walk(entry.filePath());
    }
  };
  walk(base);
  entries.sort();
  return entries;
}

// The mailbox Alice: Inbox with a sub-folder, and two folders named to climb out of the target.
struct SaveWizard {
  FakeMainFolderTree main;
  QTreeWidgetItem* alice = main.AddMailbox("Alice");
  QTreeWidgetItem* inbox = main.AddFolder(alice, "Inbox");
  QTreeWidgetItem* sub = main.AddFolder(inbox, "Sub: 1");
  QTreeWidgetItem* dots = main.AddFolder(alice, "..");
  QTreeWidgetItem* slashes = main.AddFolder(alice, "../../x");

  QTemporaryDir temp;
  QString target = temp.path() + "/out";
  QString records = temp.path() + "/records";
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs{dialogs};
  ScriptedRunReader reader;
  CMailDllLoader builder{QDir(qEnvironmentVariable("TIDEMARK_BIN_DIR")).filePath("Mailwright.Dll"), temp.path()};
  std::map<QString, ScriptedItem> items = {
      {"i1", {"Quarterly report", kMarch20}},
      {"i2", {"", kMarch20}},
      {"i3", {"", 0.0}},
      {"i4", {"Quarterly report", kMarch5, fixture::Shape::MailWithMimeFile}},
      {"s1", {"Re: minutes", kMarch5, fixture::Shape::Note, 16}},
      {"d1", {"../../../evil", kMarch20}},
      {"x1", {"..", kMarch5}},
  };
  std::unique_ptr<CSaveSheet> sheet = std::make_unique<CSaveSheet>();

  // more: adds to the main tree before the wizard copies it.
  explicit SaveWizard(const std::function<void(SaveWizard&)>& more = {}) {
    QDir().mkpath(target);
    QDir().mkpath(records);
    QString error;
    EXPECT_TRUE(builder.OpenPSTSession(error)) << error.toStdString();
    reader.folders = {{"Alice<<GWTAG>>Inbox", {"i1", "i2", "i3", "i4"}},
                      {"Alice<<GWTAG>>Inbox<<GWTAG>>Sub: 1", {"s1"}},
                      {"Alice<<GWTAG>>..", {"d1"}},
                      {"Alice<<GWTAG>>../../x", {"x1"}}};
    reader.describe = [this](const QString& id) {
      ST_GW_ITEM_INFO info;
      info.subject = items[id].subject;
      info.date = items[id].date;
      info.kind = items[id].kind;
      info.type = 3;
      return info;
    };
    // Items whose id starts with "e" cannot be read; the rest come back as the reader writes them.
    reader.fetch = [this](const QString& id, bool, CQvGWItem* item, QString& errorText) {
      if (id.startsWith('e')) {
        errorText = "The item cannot be opened";
        return false;
      }
      std::unique_ptr<CQvGWItem> record = fixture::MakeRecord(items[id].shape, records);
      if (const qsizetype size = items[id].extraAttachmentBytes) AddAttachment(*record, id + ".bin", size);
      const QString file = records + "/" + id + ".dat";
      WriteItemFile(record.get(), file, {});
      return ReadItemFile(item, file, errorText);
    };
    if (more) more(*this);
    main.setCurrentItem(inbox);
    sheet->StatusPage()->SetReader(&reader);
    sheet->StatusPage()->SetBuilder(&builder);
    sheet->SetMainWindow(main.Links());
    sheet->show();
    HandlePostedMessages();
    sheet->FolderPage()->Tree().SetNoPropagation(true);
    for (const char* name : {"Inbox", "..", "../../x"}) Check(name);
    Find("Inbox")->child(0)->setCheckState(0, Qt::Checked);
  }
  ~SaveWizard() { sheet.reset(); }

  QTreeWidgetItem* Find(const QString& name) {
    QTreeWidgetItem* mailbox = sheet->FolderPage()->Tree().GetRootItem()->child(0);
    for (int i = 0; i < mailbox->childCount(); ++i)
      if (mailbox->child(i)->text(0) == name) return mailbox->child(i);
    return nullptr;
  }
  void Check(const QString& name) { Find(name)->setCheckState(0, Qt::Checked); }

  template <typename Widget>
  Widget* Control(int id) {
    return sheet->findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
  }

  // Unchecks an item type on the filter page.
  void FilterOut(int typeCheck) {
    sheet->SetActivePage(1);
    Control<QAbstractButton>(typeCheck)->click();
    ASSERT_EQ(sheet->GetPageAs<CSourceFilterPage>(1)->OnWizardNext(), 0);
  }

  void Run(bool byFolderName, bool byMessageDate, bool eml, int dateFormat = 1) {
    sheet->SetActivePage(2);
    dialogs.AnswerFolder(target);
    Control<QAbstractButton>(1126)->click();
    if (!byFolderName) Control<QAbstractButton>(1128)->click();
    if (byMessageDate) Control<QAbstractButton>(1129)->click();
    if (eml) Control<QAbstractButton>(1164)->click();
    Control<QComboBox>(1130)->setCurrentIndex(dateFormat);
    sheet->findChild<QPushButton*>(ui::kNextButtonName)->click();
    ASSERT_EQ(sheet->GetActiveIndex(), 3);
    EXPECT_TRUE(QTest::qWaitFor([this] { return sheet->StatusPage()->IsCompleted(); }, 20000));
    HandlePostedMessages();
  }

  QStringList Rows() const { return ui::testing::TreeRows(*sheet->StatusPage()->Grid()); }
  QStringList Messages() const { return dialogs.messageTexts(); }

  // An attachment of bytes that do not compress, in a file of the records' folder.
  void AddAttachment(CQvGWItem& record, const QString& name, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 7));
    auto attachment = std::make_unique<CQvGWAttachment>();
    attachment->name = name;
    attachment->savedFilePath = records + "/" + name;
    attachment->size = size;
    QFile file(attachment->savedFilePath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    record.attachments->Add(std::move(attachment));
  }
};

TEST(SaveStatusPage, TreesByFolderNameAndByMessageDateInBothFormats) {
  struct Case {
    const char* what;
    bool byFolderName;
    bool byMessageDate;
    bool eml;
    QStringList tree;
  } cases[] = {
      {"by folder name, msg", true, false, false,
       {"Alice/", "Alice/Inbox/", "Alice/Inbox/Quarterly report.msg", "Alice/Inbox/Quarterly report1.msg",
        "Alice/Inbox/Sub 1/", "Alice/Inbox/Sub 1/Re minutes.msg", "Alice/Inbox/Unknown.msg",
        "Alice/Inbox/Unknown1.msg", "Alice/_/", "Alice/_/......evil.msg", "Alice/....x/", "Alice/....x/_.msg"}},
      {"by message date, eml", false, true, true,
       {"05-03-2024/", "05-03-2024/Quarterly report.eml", "05-03-2024/Re minutes.eml", "05-03-2024/_.eml",
        "20-03-2025/", "20-03-2025/......evil.eml", "20-03-2025/Quarterly report.eml", "20-03-2025/Unknown.eml",
        "Unknown Date/", "Unknown Date/Unknown.eml"}},
      {"neither: names unique across folders", false, false, false,
       {"......evil.msg", "Quarterly report.msg", "Quarterly report1.msg", "Re minutes.msg", "Unknown.msg",
        "Unknown1.msg", "_.msg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWizard w;
    w.Run(c.byFolderName, c.byMessageDate, c.eml);
    QStringList expected = c.tree;
    expected.sort();
    EXPECT_EQ(Tree(w.target), expected);
    // Nothing was written beside the target folder.
    EXPECT_EQ(QDir(w.temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"GroupWise.Pst", "out", "records"}));
    EXPECT_EQ(w.Messages(), QStringList{"Process completed successfully."});
    EXPECT_EQ(w.sheet->StatusPage()->ItemsSeen(), 7);
    EXPECT_EQ(w.sheet->StatusPage()->ItemsProcessedOrFiltered(), 7);
  }
}

TEST(SaveStatusPage, SavedFilesOpenInOurAndIndependentReaders) {
  for (const bool eml : {false, true}) {
    SCOPED_TRACE(eml ? "eml" : "msg");
    SaveWizard w;
    w.Run(true, false, eml);
    const QString report = w.target + "/Alice/Inbox/Quarterly report" + (eml ? ".eml" : ".msg");
    const QString mime = w.target + "/Alice/Inbox/Quarterly report1" + (eml ? ".eml" : ".msg");
    for (const QString& path : {report, mime}) {
      SCOPED_TRACE(path.toStdString());
      const std::string file = path.toStdString();
      const mapi::Message message = eml ? mime::ReadEmlFile(file) : msg::ReadMsgFile(file);
      EXPECT_FALSE(message.props.GetString(mapi::id::kSubject).empty());
      // The subject as an independent reader sees it: the compound file's subject stream, or the
      // parsed Subject header.
      const char* script = eml ? "import email,email.policy,sys\n"
                                 "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
                                 "print(m['subject'])\n"
                               : "import olefile,sys\n"
                                 "o=olefile.OleFileIO(sys.argv[1])\n"
                                 "print(o.openstream('__substg1.0_0037001F').read().decode('utf-16-le'))\n";
      QProcess python;
      python.start("/usr/bin/python3", {"-c", script, path});
      ASSERT_TRUE(python.waitForFinished(20000));
      EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
      EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                QString::fromStdU16String(message.props.GetString(mapi::id::kSubject)));
    }
  }
}

TEST(SaveStatusPage, ItemsThatCannotBeReadBuiltOrSavedCountAsFailed) {
  SaveWizard w;
  w.reader.folders["Alice<<GWTAG>>Inbox"] = {"i1", "e1", "i3"};
  // A file where the date folder of the undated item would go: its save-as fails.
  QFile blocker(w.target + "/Unknown Date");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  w.FilterOut(1169);  // NOTE
  w.Run(false, true, false);
  // The source tree lists its folders sorted.
  EXPECT_EQ(w.Rows(), QStringList({"Alice\\..|" + w.target + "|1|0|1|0|Completed",
                                   "Alice\\../../x|" + w.target + "|1|0|1|0|Completed",
                                   "Alice\\Inbox|" + w.target + "|3|0|1|2|Completed",
                                   "Alice\\Inbox\\Sub: 1|" + w.target + "|1|1|0|0|Completed"}));
  EXPECT_EQ(w.sheet->StatusPage()->ItemsSeen(), 6);
  EXPECT_EQ(w.sheet->StatusPage()->ItemsProcessedOrFiltered(), 6);
  EXPECT_EQ(w.sheet->StatusPage()->ProgressLabel()->text(), "Process 6 of 6 Item");
  EXPECT_EQ(w.Messages().last(), "Process completed with 2 items failed.");
  // Under the pointer, Inbox's row names them: what the run was doing with each, and why it failed.
  const QStringList tip =
      w.sheet->StatusPage()->Grid()->topLevelItem(2)->toolTip(CSaveStatusPage::kFailedColumn).split('\n');
  ASSERT_EQ(tip.size(), 3) << tip.join('\n').toStdString();
  EXPECT_EQ(tip[0], "Completed");
  EXPECT_EQ(tip[1], "The item could not be read for a .msg file: The item cannot be opened (\"\")");
  EXPECT_TRUE(tip[2].startsWith("The folder \"" + w.target +
                                "/Unknown Date\" could not be made: something that is not a folder has its name."))
      << tip[2].toStdString();
}

// Each folder's reader path, as the wizard asks for it: the mailbox, then each level by its name
// and which of the siblings of its name it is.
QString ReaderPathOf(const FakeMainFolderTree& main, const QTreeWidgetItem* item) {
  QString path = ReaderPathLevel(item->text(0), main.GetNameOccurrence(item));
  for (const QTreeWidgetItem* up = item->parent(); up && up->parent(); up = up->parent())
    path = ReaderPathLevel(up->text(0), main.GetNameOccurrence(up)) + kFolderPathSeparator + path;
  return path;
}

void CheckAll(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) {
    item->child(i)->setCheckState(0, Qt::Checked);
    CheckAll(item->child(i));
  }
}

// The files each folder below base holds, as an independent reader opens them: Python's e-mail
// parser for .eml, olefile for .msg. "folder<TAB>count" per folder with files, sorted.
QStringList FilesPerFolderAsReadIndependently(const QString& base) {
  const char* script =
      "import email, email.policy, olefile, os, sys\n"
      "counts = {}\n"
      "for folder, _, files in os.walk(sys.argv[1]):\n"
      "  for name in files:\n"
      "    path = os.path.join(folder, name)\n"
      "    if name.endswith('.eml'):\n"
      "      m = email.message_from_binary_file(open(path, 'rb'), policy=email.policy.default)\n"
      "      assert not m.defects and m['subject'], path\n"
      "    else:\n"
      "      assert olefile.OleFileIO(path).exists('__substg1.0_0037001F'), path\n"
      "    key = os.path.relpath(folder, sys.argv[1])\n"
      "    counts[key] = counts.get(key, 0) + 1\n"
      "for key in sorted(counts): print('%s\\t%d' % (key, counts[key]))\n";
  QProcess python;
  python.start("/usr/bin/python3", {"-c", script, base});
  EXPECT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Every source folder's items land in a disk folder of their own, whatever the names: siblings of
// one name, names a disk cannot hold or takes for one, names that clean to nothing, and chains
// of long names whose paths run to hundreds of characters.
TEST(SaveStatusPage, EachFolderHasADiskFolderOfItsOwn) {
  const QString level24 = "Level %1 of the chain...";
  const QString invoices = "Invoices from suppliers, level %1....";
  ASSERT_EQ(level24.arg("07").size(), 24);
  ASSERT_EQ(invoices.arg(1).size(), 36);
  struct Folder {
    QStringList path;  // below the mailbox Bob
    int items;
    QString disk;      // below target/Bob
  };
  // The wizard lists siblings sorted by name, letter case not counting; those that are not their
  // own disk names are numbered in that order.
  std::vector<Folder> folders = {
      {{"Alpha"}, 1, "Alpha"},
      {{"Alpha"}, 2, "Alpha3"},
      {{"Alpha1"}, 3, "Alpha1"},
      {{" Alpha"}, 4, "Alpha2"},
      {{"Alpha "}, 5, "Alpha4"},
      {{"ab"}, 1, "ab"},
      {{"a:b"}, 2, "ab2"},
      {{"a\tb"}, 3, "ab1"},
      {{"a\u202Eb"}, 4, "ab3"},
      {{"ab", " "}, 2, "ab/Unknown"},
      {{"ab", "*"}, 3, "ab/Unknown1"},
      {{"."}, 1, "_1"},
      {{".."}, 2, "_2"},
      {{"_"}, 3, "_"},
      {{"Red\u009b31m"}, 1, "Red31m"},
      {{QString(200, 'L')}, 2, QString(200, 'L')},
      {{QString(200, 'L')}, 3, QString(200, 'L') + "1"},
  };
  QStringList chain;
  for (int level = 1; level <= 12; ++level) {
    chain << level24.arg(level, 2, 10, QChar('0'));
    folders.push_back({chain, level >= 7 ? level - 5 : 0, chain.join('/')});
  }
  QStringList suppliers;
  for (int level = 1; level <= 4; ++level) suppliers << invoices.arg(level);
  folders.push_back({suppliers + QStringList{"January"}, 3, (suppliers + QStringList{"January"}).join('/')});
  folders.push_back({suppliers + QStringList{"February"}, 4, (suppliers + QStringList{"February"}).join('/')});
  folders.push_back({suppliers + QStringList{"February", "Paid"}, 5, (suppliers + QStringList{"February", "Paid"}).join('/')});

  for (const bool eml : {true, false}) {
    SCOPED_TRACE(eml ? "eml" : "msg");
    SaveWizard w([&folders](SaveWizard& w) {
      QTreeWidgetItem* bob = w.main.AddMailbox("Bob");
      int id = 0;
      for (const Folder& folder : folders) {
        // Levels already there are found by the order the table adds them in; a repeated last
        // level is a sibling of the same name.
        QTreeWidgetItem* parent = bob;
        for (qsizetype level = 0; level + 1 < folder.path.size(); ++level) {
          QTreeWidgetItem* found = nullptr;
          for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == folder.path[level]) found = parent->child(i);
          if (!found) {
            found = w.main.AddFolder(parent, folder.path[level]);
            w.reader.folders[ReaderPathOf(w.main, found)] = {};
          }
          parent = found;
        }
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < parent->childCount() && folder.path.size() > 1; ++i)
          if (parent->child(i)->text(0) == folder.path.last()) item = parent->child(i);
        if (!item) item = w.main.AddFolder(parent, folder.path.last());
        QStringList ids;
        for (int n = 0; n < folder.items; ++n) ids << QString("b%1").arg(++id);
        for (const QString& itemId : ids) w.items[itemId] = {"Mail", kMarch20};
        w.reader.folders[ReaderPathOf(w.main, item)] = ids;
      }
    });
    QTreeWidgetItem* alice = w.sheet->FolderPage()->Tree().GetRootItem()->child(0);
    for (int i = 0; i < alice->childCount(); ++i) alice->child(i)->setCheckState(0, Qt::Unchecked);
    w.Find("Inbox")->child(0)->setCheckState(0, Qt::Unchecked);
    CheckAll(w.sheet->FolderPage()->Tree().GetRootItem()->child(1));
    w.Run(true, false, eml);

    QStringList expected;
    for (const Folder& folder : folders)
      if (folder.items > 0) expected << "Bob/" + folder.disk + "\t" + QString::number(folder.items);
    expected.sort();
    EXPECT_EQ(FilesPerFolderAsReadIndependently(w.target), expected) << w.Rows().join("\n").toStdString();
    EXPECT_EQ(w.Messages(), QStringList{"Process completed successfully."});
  }
}

// A folder whose disk folder cannot be made fails on its row with the reason, and so does the
// folder below it; their items go nowhere else, and the end counts both.
TEST(SaveStatusPage, AFolderThatCannotBeMadeFailsOnItsRow) {
  SaveWizard w;
  ASSERT_TRUE(QDir().mkpath(w.target + "/Alice"));
  QFile blocker(w.target + "/Alice/Inbox");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  w.Run(true, false, true);
  const QString alice = w.target + "/Alice";
  const QString reason = "The folder \"" + alice + "/Inbox\" could not be made: something that is not a folder has its name.";
  EXPECT_EQ(w.Rows(), QStringList({"Alice\\..|" + alice + "/_|1|0|1|0|Completed",
                                   "Alice\\../../x|" + alice + "/....x|1|0|1|0|Completed",
                                   "Alice\\Inbox|" + alice + "/Inbox|0|0|0|0|" + reason,
                                   "Alice\\Inbox\\Sub: 1|" + alice + "/Inbox/Sub 1|0|0|0|0|" + reason}));
  EXPECT_EQ(w.Messages(), QStringList{"Process completed with 2 folders failed."});
  EXPECT_EQ(Tree(w.target), QStringList({"Alice/", "Alice/....x/", "Alice/....x/_.eml", "Alice/Inbox", "Alice/_/",
                                         "Alice/_/......evil.eml"}));
}

// On a disk that fills, items too large for the room left fail and leave no file, and each file
// that is there is whole, as our readers and independent ones (olefile, Python's e-mail parser)
// find it; a later item of the same subject takes the name the failed one would have had.
TEST(SaveStatusPage, OnAFullDiskFailedItemsLeaveNoFileAndTheFilesThereAreWhole) {
  for (const bool eml : {false, true}) {
    SCOPED_TRACE(eml ? "eml" : "msg");
    SaveWizard w;
    constexpr qsizetype kLarge = 300 * 1024;
    w.items = {{"i1", {"Small", kMarch20}},
               {"i2", {"Large", kMarch20, fixture::Shape::Mail, 1, kLarge}},
               {"i3", {"Large", kMarch20}},
               {"i4", {"Also large", kMarch20, fixture::Shape::Mail, 1, kLarge}},
               {"i5", {"Small", kMarch20}}};
    w.reader.folders = {{"Alice<<GWTAG>>Inbox", {"i1", "i2", "i3", "i4", "i5"}}};
    w.Check("Inbox");
    for (const char* name : {"..", "../../x"}) w.Find(name)->setCheckState(0, Qt::Unchecked);
    w.Find("Inbox")->child(0)->setCheckState(0, Qt::Unchecked);
    {
      const common::testing::FileSizeLimit full(kLarge);
      w.Run(false, false, eml);
    }
    const QString ext = eml ? ".eml" : ".msg";
    EXPECT_EQ(Tree(w.target), QStringList({"Large" + ext, "Small" + ext, "Small1" + ext}));
    EXPECT_EQ(w.Messages().last(), "Process completed with 2 items failed.");
    const QStringList tip =
        w.sheet->StatusPage()->Grid()->topLevelItem(0)->toolTip(CSaveStatusPage::kFailedColumn).split('\n');
    ASSERT_EQ(tip.size(), 3) << tip.join('\n').toStdString();
    EXPECT_TRUE(tip[1].startsWith("The item could not be saved as ")) << tip[1].toStdString();
    EXPECT_TRUE(tip[1].endsWith(" (\"Large\")")) << tip[1].toStdString();
    EXPECT_TRUE(tip[2].startsWith("The item could not be saved as ")) << tip[2].toStdString();
    EXPECT_TRUE(tip[2].endsWith(" (\"Also large\")")) << tip[2].toStdString();

    QStringList subjects;
    for (const QString& name : Tree(w.target)) {
      const std::string file = (w.target + '/' + name).toStdString();
      const mapi::Message message = eml ? mime::ReadEmlFile(file) : msg::ReadMsgFile(file);
      subjects << QString::fromStdU16String(message.props.GetString(mapi::id::kSubject));
    }
    // The files carry the records' subject; the announcements name the files.
    EXPECT_EQ(subjects, QStringList(3, fixture::FactsOf(fixture::Shape::Mail).subject));
    QStringList arguments = {"-c", common::testing::kReadWholeMessageFilesScript};
    for (const QString& name : Tree(w.target)) arguments << w.target + '/' + name;
    QProcess python;
    python.start("/usr/bin/python3", arguments);
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), subjects);
  }
}

// Once the reader is gone, each checked folder left gets a row in the form of the others: its
// whole source path and the disk folder its files would have gone to, which is not made.
TEST(SaveStatusPage, FoldersLeftNotExportedAreNamedAsTheOthers) {
  for (const bool byFolderName : {true, false}) {
    SCOPED_TRACE(byFolderName ? "by folder name" : "into the target");
    SaveWizard w;
    w.reader.goneIn = "Alice<<GWTAG>>..";
    w.Run(byFolderName, false, false);
    const QString alice = byFolderName ? w.target + "/Alice" : w.target;
    EXPECT_EQ(w.Rows(), QStringList({"Alice\\..|" + (byFolderName ? alice + "/_" : w.target) + "|1|0|1|0|Failed",
                                     "Alice\\../../x|" + (byFolderName ? alice + "/....x" : w.target) + "|0|0|0|0|Not exported",
                                     "Alice\\Inbox|" + (byFolderName ? alice + "/Inbox" : w.target) + "|0|0|0|0|Not exported",
                                     "Alice\\Inbox\\Sub: 1|" + (byFolderName ? alice + "/Inbox/Sub 1" : w.target) +
                                         "|0|0|0|0|Not exported"}));
    // Nothing was made for the folders left.
    EXPECT_EQ(Tree(w.target), byFolderName ? QStringList({"Alice/", "Alice/_/", "Alice/_/......evil.msg"})
                                           : QStringList({"......evil.msg"}));
  }
}

// A stop that comes while an item is fetched cuts the fetch short: that item fails nothing, and
// the folder says the stop left it with the rest.
TEST(SaveStatusPage, AFetchAStopCutsShortFailsNothing) {
  SaveWizard w;
  w.reader.CutShortByStop("i2", [&] {
    w.dialogs.AnswerMessage(ui::IDYES);
    w.sheet->reject();
  });
  w.Run(true, false, true);
  EXPECT_EQ(w.Rows().filter("Inbox"), QStringList({"Alice\\Inbox|" + w.target + "/Alice/Inbox|1|0|1|0|Stopped"}));
  EXPECT_EQ(w.Messages().last(), "Process stop by user. 1 folder stopped with 3 items not exported.");
  EXPECT_EQ(w.sheet->StatusPage()->Failures().items, 0);
  EXPECT_EQ(w.sheet->StatusPage()->ItemsSeen(), w.sheet->StatusPage()->ItemsProcessedOrFiltered());
}

// Without a builder every item fails, and so does each folder's row.
TEST(SaveStatusPage, ItemsThatCannotBeBuiltCountAsFailed) {
  SaveWizard w;
  w.sheet->StatusPage()->SetBuilder(nullptr);
  w.Run(true, false, false);
  EXPECT_EQ(w.Rows().filter("|Failed").size(), 4);
  for (const QString& row : w.Rows()) EXPECT_TRUE(row.contains(QRegularExpression("\\|(\\d)\\|0\\|0\\|\\1\\|Failed$"))) << row.toStdString();
  EXPECT_EQ(Tree(w.target).filter(QRegularExpression("\\.msg$")), QStringList());
  EXPECT_EQ(w.sheet->StatusPage()->ItemsProcessedOrFiltered(), w.sheet->StatusPage()->ItemsSeen());
}

// An item's build and save leave the window's events served: the item's attachment is a pipe
// that only a timer of the window fills, so the build waits on the window. Were it built on
// the window's thread, the timer would never fire and a watchdog thread would fill the pipe
// instead, after a long while.
TEST(SaveStatusPage, TheWindowIsServedWhileAnItemIsBuiltAndSaved) {
  for (const bool eml : {false, true}) {
    SCOPED_TRACE(eml ? "eml" : "msg");
    SaveWizard w;
    w.reader.folders = {{"Alice<<GWTAG>>Inbox", {"i1"}}};
    const QString pipe = w.records + "/fed.bin";
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const auto fetch = w.reader.fetch;
    w.reader.fetch = [&](const QString& id, bool contact, CQvGWItem* item, QString& errorText) {
      if (!fetch(id, contact, item, errorText)) return false;
      auto attachment = std::make_unique<CQvGWAttachment>();
      attachment->name = "fed.bin";
      attachment->savedFilePath = pipe;
      item->attachments->Add(std::move(attachment));
      return true;
    };
    // Fills the pipe once the build has opened it, with who it was.
    std::atomic<bool> fed = false;
    auto feed = [&](const char* who) {
      const int fd = ::open(pipe.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) return false;
      EXPECT_EQ(::write(fd, who, std::strlen(who)), static_cast<ssize_t>(std::strlen(who)));
      ::close(fd);
      return true;
    };
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, [&] {
      if (!fed && feed("the window")) fed = true;
    });
    window.start(5);
    std::atomic<bool> ended = false;
    std::thread watchdog([&] {
      for (int i = 0; i < 3000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      while (!ended && !fed)
        if (feed("the watchdog")) fed = true;
    });
    w.Run(true, false, eml);
    ended = true;
    watchdog.join();
    const std::string file = (w.target + "/Alice/Inbox/Quarterly report" + (eml ? ".eml" : ".msg")).toStdString();
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(file))) << Tree(w.target).join(' ').toStdString();
    const mapi::Message message = eml ? mime::ReadEmlFile(file) : msg::ReadMsgFile(file);
    std::string content = "no attachment";
    for (const mapi::Attachment& attachment : message.attachments)
      if (attachment.props.GetString(mapi::id::kAttachLongFilename) == u"fed.bin")
        if (const mapi::PropValue* data = attachment.props.Get(mapi::id::kAttachDataBin))
          content.assign(data->As<mapi::Bytes>()->begin(), data->As<mapi::Bytes>()->end());
    EXPECT_EQ(content, "the window");
  }
}

}  // namespace
