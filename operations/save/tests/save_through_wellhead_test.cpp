// The demo mailbox saved through the real Wellhead, the real bridge and the real builder
// library, as .msg and .eml trees whose files our readers and independent ones open.
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "app/application/tidemark_app.h"
#include "app/binding/mail_dll_loader.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "app/tests/reader_start_wait.h"
#include "app/views/folder_view.h"
#include "app/views/view_roles.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mime/eml_file.h"
#include "formats/msg/msg_file.h"
#include "operations/save/save_sheet.h"
#include "operations/save/save_status_page.h"
#include "operations/source/main_window_links.h"
#include "operations/source/source_folder_page.h"
#include "platform/ui/scripted_dialog_service.h"
#include "reader/testing/fixture_post_office.h"
#include "tools/postoffice/testing/sibling_folders.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

// Runs the Qt event loop in 20 ms slices with 5 ms sleeps until done() holds or timeoutMs passes
// (30 s by default); done() is checked once more at the end, so a condition met during the last
// pass still counts.
template <typename Predicate>
bool WaitUntil(Predicate done, int timeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return done();
}

// The main window's folder tree as the wizards read it.
class FrameFolderTree : public MainFolderTree {
 public:
  // Adapts the main frame's folder tree to the MainFolderTree interface that the wizard's source
  // pages read: the root is the first top-level item, and item data comes from column 0 under
  // kItemDataRole.
  explicit FrameFolderTree(CQvFoldersTree& tree) : tree_(tree) {}
  QTreeWidgetItem* GetRootItem() const override { return tree_.topLevelItem(0); }
  QTreeWidgetItem* GetSelectedItem() const override { return tree_.selectedItem(); }
  int GetFolderKind(const QTreeWidgetItem* item) const override { return FolderKindOf(*item); }
  qintptr GetItemData(const QTreeWidgetItem* item) const override { return item->data(0, kItemDataRole).toInt(); }
  int GetNameOccurrence(const QTreeWidgetItem* item) const override { return NameOccurrenceOf(*item); }

 private:
  CQvFoldersTree& tree_;
};

// Depth-first search on column-0 text: the item itself is checked before its children, in order,
// so with duplicate names the one found earliest in that order wins; nullptr means no match
// anywhere below.
QTreeWidgetItem* FindItem(QTreeWidgetItem* item, const QString& text) {
  if (item->text(0) == text) return item;
  for (int i = 0; i < item->childCount(); ++i)
    if (QTreeWidgetItem* found = FindItem(item->child(i), text)) return found;
  return nullptr;
}

// Checks the item and every descendant, so the whole subtree is marked for saving.
void CheckAll(QTreeWidgetItem* item) {
  item->setCheckState(0, Qt::Checked);
  for (int i = 0; i < item->childCount(); ++i) CheckAll(item->child(i));
}

// Collects the files in all subfolders as paths relative to folder, then sorts them so that runs
// compare the same whatever the directory order; for example <folder>/A/b.eml becomes A/b.eml.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

class SaveThroughWellhead : public ::testing::Test {
 protected:
  void SetUp() override {
    // The post office fixture must be valid before anything starts.
    ASSERT_TRUE(postOffice_.isValid());
    // User-scope native settings are redirected below the temporary directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("config"));
    // The mail library is loaded from the directory named by TIDEMARK_BIN_DIR, and the loader is
    // also given the temporary directory.
    app_ = std::make_unique<CTidemarkApp>(std::make_unique<CMailDllLoader>(
        QDir(qEnvironmentVariable("TIDEMARK_BIN_DIR")).filePath("Mailwright.Dll"), dir_.path()));
    app_->setReaderProgram(reader::testing::AutoLoginWellheadProgram());
    app_->setReaderStartLimit(reader::testing::kWellheadStartBound);
    app_->InitInstance();
    CMainFrame& frame = *app_->mainFrame();
    // The login's tree, once Wellhead has come up: a slow start is waited for, up to the bound.
    ASSERT_TRUE(WaitAfterWellheadStart(
        [&] {
          // Ready means the bridge exists, has no request pending and the root has children. The
          // dialog script goes to the wait as well, and on failure the reader's messages are
          // joined into the failure text.
          QTreeWidgetItem* root = frame.folderView().tree().topLevelItem(0);
          return frame.bridge() && !frame.bridge()->IsRequestInFlight() && root && root->childCount() > 0;
        },
        dialogs_))
        << "Wellhead did not log in: " << postOffice_.WellheadMessages().join(" / ").toStdString();
    tree_ = std::make_unique<FrameFolderTree>(frame.folderView().tree());
  }

  // Waits for any pending request to finish, shuts the reader down and then destroys the
  // application; the first two steps are skipped when the app, frame or bridge was never made, for
  // example when SetUp stopped early.
  void TearDown() override {
    if (app_ && app_->mainFrame() && app_->mainFrame()->bridge()) {
      CDlgGroupWiseData& bridge = *app_->mainFrame()->bridge();
      WaitUntil([&] { return !bridge.IsRequestInFlight(); });
      bridge.OnShutdownReader();
    }
    app_.reset();
  }

  // Saves every folder of alice's Mailbox (or of the folders named) by folder name; the files
  // land below target.
  CSaveStatusPage* Save(const QString& target, bool eml, const QStringList& folders = {"Mailbox"}) {
    // Returns nullptr on any failed step, such as a wait timing out, a named folder missing or the
    // wizard not reaching the status page, so callers only check the result.
    CQvFoldersTree& tree = app_->mainFrame()->folderView().tree();
    tree.setCurrentItem(FindItem(tree.topLevelItem(0), "Mailbox"));
    // Selecting the folder lists it: the run starts once that listing is over.
    CDlgGroupWiseData& bridge = *app_->mainFrame()->bridge();
    if (!WaitUntil([&] { return !bridge.IsRequestInFlight(); })) return nullptr;
    // Each run gets a fresh sheet; its status page uses the application's builder, and the links
    // pair the adapted tree with the bridge.
    sheet_ = std::make_unique<CSaveSheet>();
    sheet_->StatusPage()->SetBuilder(&app_->builder());
    sheet_->SetMainWindow({tree_.get(), app_->mainFrame()->bridge()});
    sheet_->show();
    // The folder page copies the main tree once the events already waiting have been handled.
    CSourceFolderTree& sourceTree = sheet_->FolderPage()->Tree();
    if (!WaitUntil([&] { return sourceTree.GetRootItem() != nullptr; })) return nullptr;
    // Each named folder is checked together with all its subfolders, and an unknown name stops the
    // run.
    for (const QString& name : folders) {
      QTreeWidgetItem* folder = FindItem(sourceTree.GetRootItem(), name);
      if (!folder) return nullptr;
      CheckAll(folder);
    }
    // Index 2 is the target page. The answer is queued before the browse button 1126 is pressed,
    // so the chooser returns target, and 1164 switches the save type to .eml.
    sheet_->SetActivePage(2);
    dialogs_.AnswerFolder(target);
    sheet_->findChild<QAbstractButton*>("ctl1126")->click();
    if (eml) sheet_->findChild<QAbstractButton*>("ctl1164")->click();
    // The run starts only if Next moves the wizard to index 3, the status page; after that,
    // completion is awaited for up to 60 s.
    sheet_->findChild<QPushButton*>(ui::kNextButtonName)->click();
    if (sheet_->GetActiveIndex() != 3) return nullptr;
    if (!WaitUntil([&] { return sheet_->StatusPage()->IsCompleted(); }, 60000)) return nullptr;
    return sheet_->StatusPage();
  }

  // Declaration order sets teardown: dir_ holds everything the run writes and is destroyed last,
  // and the dialog script is installed before app_ is made.
  QTemporaryDir dir_;
  reader::testing::FixturePostOffice postOffice_;
  ui::ScriptedDialogService dialogs_;
  ui::ScopedDialogService useDialogs_{dialogs_};
  std::unique_ptr<CTidemarkApp> app_;
  std::unique_ptr<FrameFolderTree> tree_;
  std::unique_ptr<CSaveSheet> sheet_;
};

// Saves the same mailbox twice, first as .msg and then as .eml, into separate folders. Each run's
// files are read by the code's own readers and by Python, and both lists of subjects must agree in
// the same sorted file order.
TEST_F(SaveThroughWellhead, DemoMailboxSavesToMsgAndEmlTreesThatIndependentReadersOpen) {
  for (const bool eml : {false, true}) {
    SCOPED_TRACE(eml ? "eml" : "msg");
    const QString target = dir_.filePath(eml ? "eml" : "msg");
    CSaveStatusPage* page = Save(target, eml);
    ASSERT_NE(page, nullptr);
    const QStringList files = FilesBelow(target);
    const QString extension = eml ? ".eml" : ".msg";
    EXPECT_TRUE(files.contains("Alice Archer/Mailbox/Project Kelp/Kelp kick-off" + extension)) << files.join(", ").toStdString();
    EXPECT_TRUE(files.contains("Alice Archer/Mailbox/Project Kelp/Vendors/Quote for kelp harvesters" + extension));
    // Every item seen was either written or filtered, and the file count equals the items seen, so
    // there is one file per item.
    EXPECT_EQ(page->ItemsProcessedOrFiltered(), page->ItemsSeen());
    EXPECT_EQ(files.size(), page->ItemsSeen());
    QStringList subjects;
    for (const QString& file : files) {
      const std::string path = (target + "/" + file).toStdString();
      const mapi::Message message = eml ? mime::ReadEmlFile(path) : msg::ReadMsgFile(path);
      // The subject is read from the message's properties as UTF-16 and collected in file order.
      subjects << QString::fromStdU16String(message.props.GetString(mapi::id::kSubject));
    }
    // Each file as an independent reader sees it: olefile's subject stream, or the parsed header.
    QStringList arguments = {"-c", eml ? "import email,email.policy,sys\n"
                                         "for p in sys.argv[1:]:\n"
                                         "  print(email.message_from_binary_file(open(p,'rb'),policy=email.policy.default)['subject'])\n"
                                       : "import olefile,sys\n"
                                         "for p in sys.argv[1:]:\n"
                                         "  print(olefile.OleFileIO(p).openstream('__substg1.0_0037001F').read().decode('utf-16-le'))\n"};
    // The files are passed in the same sorted order, so Python's output lines pair one for one
    // with subjects.
    for (const QString& file : files) arguments << target + "/" + file;
    QProcess python;
    python.start("/usr/bin/python3", arguments);
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), subjects);
    // The sheet is freed inside the loop, so the second run builds its own.
    sheet_.reset();
  }
}

class SaveSiblingFoldersThroughWellhead : public SaveThroughWellhead {
 protected:
  void SetUp() override {
    // The post office's database is edited before the base SetUp starts the reader, so the login
    // already sees the added sibling folders.
    postoffice::testing::EditStore(postOffice_.folder() + "/postoffice.db", postoffice::testing::SiblingFoldersSql());
    SaveThroughWellhead::SetUp();
  }
};

// Sibling folders whose names compare equal are each saved once into a folder of their own: by
// Python's e-mail parser, each folder on disk holds the subjects of one of them. The long names
// pass the path's length limit, which cuts them where they agree: their items go in one folder.
TEST_F(SaveSiblingFoldersThroughWellhead, EachGoesOnceIntoAFolderOfItsOwn) {
  // Only Projects is saved, as .eml. Python prints one line per folder below it on disk, holding
  // the sorted subjects of that folder's files.
  const QString target = dir_.filePath("eml");
  CSaveStatusPage* page = Save(target, true, {"Projects"});
  ASSERT_NE(page, nullptr);
  QProcess python;
  python.start("/usr/bin/python3",
               {"-c",
                "import email,email.policy,os,sys\n"
                "for d in sorted(os.listdir(sys.argv[1])):\n"
                "  names = [email.message_from_binary_file(open(os.path.join(sys.argv[1], d, f), 'rb'),\n"
                "           policy=email.policy.default)['subject'] for f in os.listdir(os.path.join(sys.argv[1], d))]\n"
                "  print(','.join(sorted(names)))\n",
                target + "/Alice Archer/Mailbox/Projects"});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  QStringList found = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  QStringList expected;
  // Siblings 0 to 2 each expect a folder of their own; siblings 3 and 4 share one folder, so their
  // subjects are merged and sorted into a single line.
  for (qsizetype sibling = 0; sibling < 3; ++sibling)
    expected << postoffice::testing::SiblingFolderSubjects(sibling).join(',');
  QStringList cut = postoffice::testing::SiblingFolderSubjects(3) + postoffice::testing::SiblingFolderSubjects(4);
  cut.sort();
  expected << cut.join(',');
  // Folder order on disk is not fixed, so both lists are sorted before comparing, and on failure
  // every saved path is printed.
  found.sort();
  expected.sort();
  EXPECT_EQ(found, expected) << FilesBelow(target).join('\n').toStdString();
  sheet_.reset();
}

// What mail and calendar programs find in the demo items saved as .eml, by class: Python's
// e-mail parser for the headers and parts, its iCalendar package for the calendar part.
TEST_F(SaveThroughWellhead, DemoItemsSavedAsEmlKeepTheirCalendarCategoriesAndAttachedMessages) {
  // The demo's times are the post office's local times; the calendar gives their UTC moments, and
  // the days a task starts and is due as those days.
  auto utc = [](int month, int day, int hour, int minute) {
    // Converts a local wall-clock time to UTC and writes it the way Python's isoformat prints it,
    // with +00:00 in place of Qt's Z; for example, 10:00 local at UTC+1 ends in T09:00:00+00:00.
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::LocalTime)
        .toUTC()
        .toString(Qt::ISODate)
        .replace(u'Z', QStringLiteral("+00:00"));
  };
  const QString target = dir_.filePath("eml");
  // Three folders are saved, but only four subjects are checked; the other files are read by the
  // script and skipped.
  ASSERT_NE(Save(target, true, {"Mailbox", "Calendar", "Checklist"}), nullptr);
  // By subject: an appointment, a task, a mail with categories and a forwarded message.
  const std::map<QString, QString> expected = {
      {"Design review",
       "keywords Project Kelp\n"
       "VEVENT Design review\n"
       "dtstart " + utc(3, 24, 10, 0) + "\n"
       "dtend " + utc(3, 24, 11, 30) + "\n"
       "location Room 4.12\n"
       "x-microsoft-cdo-busystatus BUSY\n"
       "alarm -900\n"},
      {"Write the quarterly report",
       "keywords Reports\n"
       "VTODO Write the quarterly report\n"
       "dtstart 2025-03-26\n"
       "due 2025-03-31\n"
       "percent-complete 40\n"
       "status IN-PROCESS\n"},
      {"Welcome to the demo mailbox", "keywords Demo, Welcome\n"},
      {"Fwd: Original travel plan",
       "keywords None\n"
       "attached Original travel plan / Original travel plan / Original travel plan\n"},
  };
  // For each wanted subject, the script prints tab-separated lines: the Keywords header, each
  // attached message as filename / name parameter / inner subject, and for calendar parts the
  // component and summary, its times via isoformat, selected fields and each alarm trigger in
  // whole seconds.
  const char* script =
      "import email, email.policy, sys, icalendar\n"
      "wanted = sys.argv[1].split('|')\n"
      "for path in sys.argv[2:]:\n"
      "  m = email.message_from_binary_file(open(path, 'rb'), policy=email.policy.default)\n"
      "  s = m['subject']\n"
      "  if s not in wanted: continue\n"
      "  print(s, 'keywords %s' % m['keywords'], sep='\\t')\n"
      "  for p in m.walk():\n"
      "    if p.get_content_type() == 'message/rfc822':\n"
      "      print(s, 'attached %s / %s / %s' % (p.get_filename(), p.get_param('name'), p.get_payload(0)['subject']), sep='\\t')\n"
      "    if p.get_content_type() != 'text/calendar': continue\n"
      "    for c in icalendar.Calendar.from_ical(p.get_payload(decode=True)).walk():\n"
      "      if c.name in ('VEVENT', 'VTODO'):\n"
      "        print(s, c.name + ' ' + c['summary'], sep='\\t')\n"
      "        for k in ('dtstart', 'dtend', 'due', 'completed'):\n"
      "          if k in c: print(s, k + ' ' + c.decoded(k).isoformat(), sep='\\t')\n"
      "        for k in ('location', 'x-microsoft-cdo-busystatus', 'percent-complete', 'status'):\n"
      "          if k in c: print(s, '%s %s' % (k, c[k]), sep='\\t')\n"
      "      elif c.name == 'VALARM':\n"
      "        print(s, 'alarm %d' % c.decoded('trigger').total_seconds(), sep='\\t')\n";
  QStringList subjects;
  for (const auto& entry : expected) subjects << entry.first;
  // The wanted subjects are joined with | into the first argument, followed by every saved file.
  QStringList arguments = {"-c", script, subjects.join(u'|')};
  for (const QString& file : FilesBelow(target)) arguments << target + "/" + file;
  QProcess python;
  python.start("/usr/bin/python3", arguments);
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QString output = QString::fromUtf8(python.readAllStandardOutput());
  // Lines are grouped by the text before the first tab, keeping the script's order within each
  // subject. A subject that never printed reads back as empty through operator[] and fails against
  // its expected block.
  std::map<QString, QString> seen;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
    seen[line.section(u'\t', 0, 0)] += line.section(u'\t', 1) + u'\n';
  for (const auto& [subject, lines] : expected) EXPECT_EQ(seen[subject].toStdString(), lines.toStdString()) << subject.toStdString();
  sheet_.reset();
}

}  // namespace
