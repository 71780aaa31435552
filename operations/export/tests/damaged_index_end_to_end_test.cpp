// A post office whose index a damaged byte changed, which SQLite's own check passes, or whose index
// of attachments cannot be read at all, through Tidemark over the real Wellhead: the login's tree
// has every folder in its place, a listing shows every item (message or contact) of the folder,
// and an export puts every item into the PST file with all its attachments, as pffexport finds
// them.
#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "app/views/item_view.h"
#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/export/tests/export_wizard_steps.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

using frame_testing::WaitUntil;

// A key the damage changes, and the folder (as a path below Alice's account) whose items or
// sub-folders a look-up through the index then misses.
struct IndexDamage {
  const char* label;
  postoffice::testing::IndexKeyChange change;  // without a row: every page of the index unreadable
  const char* lookUp;  // a count through the index, "%1" where NOT INDEXED goes to count without it
  QStringList folder;
  QStringList items;       // what the folder shows
  // An attachment the look-up gives to another item: its name and its own item's subject; or none.
  const char* attachment;
  const char* holder;
};

void PrintTo(const IndexDamage& damage, std::ostream* os) { *os << damage.label; }

const QStringList kMailboxItems = {"Welcome to the demo mailbox", "Quarterly figures", "Newsletter with pictures",
                                   "Fwd: Original travel plan", "Conference invitation", "Signed contract",
                                   "Phone message: call Dave back"};

const IndexDamage kDamages[] = {
    {"an item's folder", {"messages_by_folder", "subject = 'Newsletter with pictures'", 0, "100"},
     "SELECT count(*) FROM messages %1 WHERE in_trash = 0 AND folder = "
     "(SELECT f.id FROM folders f NOT INDEXED JOIN users u ON u.id = f.user WHERE u.user_id = 'alice' AND "
     "f.name = 'Mailbox')",
     {"Mailbox"},
     kMailboxItems,
     nullptr,
     nullptr},
    {"a folder's parent", {"folders_by_parent", "name = 'Vendors'", 1, "(SELECT id FROM folders WHERE name = 'Calendar')"},
     "SELECT count(*) FROM folders %1 WHERE user = (SELECT id FROM users WHERE user_id = 'alice') AND parent = "
     "(SELECT id FROM folders NOT INDEXED WHERE name = 'Project Kelp')",
     {"Mailbox", "Project Kelp", "Vendors"},
     {"Quote for kelp harvesters"},
     nullptr,
     nullptr},
    {"an entry's address book", {"entries_by_book", "display_text = 'Frank Fischer'", 0, "100"},
     "SELECT sum(id) FROM entries %1 WHERE book = "
     "(SELECT f.address_book FROM folders f NOT INDEXED JOIN users u ON u.id = f.user WHERE u.user_id = 'alice' AND "
     "f.name = 'Contacts')",
     {"Contacts"},
     {"Erin Evans", "Frank Fischer", "Kelp Team"},
     nullptr,
     nullptr},
    {"an attachment's message", {"attachments_by_message", "name = 'programme.pdf'", 0, "100"},
     "SELECT sum(id) FROM attachments %1 WHERE message = "
     "(SELECT id FROM messages NOT INDEXED WHERE subject = 'Newsletter with pictures')",
     {"Mailbox"},
     kMailboxItems,
     "programme.pdf",
     "Newsletter with pictures"},
    {"an unreadable index of attachments", {"attachments_by_message", nullptr, 0, nullptr},
     "SELECT count(*) FROM attachments %1 WHERE message = "
     "(SELECT id FROM messages NOT INDEXED WHERE subject = 'Newsletter with pictures')",
     {"Mailbox"},
     kMailboxItems,
     "programme.pdf",
     "Newsletter with pictures"},
};

// The first column of the statement's first row, as bytes; empty when there is none.
QByteArray Single(const QString& path, const QString& sql) {
  sqlite3* db = nullptr;
  QByteArray value;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    value = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

// Every folder of a tree widget below its top item, as "A/B/C".
void FolderPaths(const QTreeWidgetItem* item, const QString& above, QStringList& paths) {
  for (int i = 0; i < item->childCount(); ++i) {
    const QString path = above.isEmpty() ? item->child(i)->text(0) : above + '/' + item->child(i)->text(0);
    paths << path;
    FolderPaths(item->child(i), path, paths);
  }
}

// The subjects of the items of a PST file's folder at that path below the top of its folders;
// a contact's display name.
QStringList PstSubjects(const QString& file, const QStringList& folderPath) {
  auto store = pst::messaging::Store::Open(file.toStdString(), false);
  pst::ndb::Nid folder = store->IpmSubtree();
  for (const QString& name : folderPath)
    for (const pst::messaging::FolderInfo& sub : store->SubFolders(folder))
      if (QString::fromStdU16String(sub.name) == name) folder = sub.id;
  QStringList subjects;
  for (pst::ndb::Nid id : store->Messages(folder)) {
    const auto props = store->ReadMessage(id).props;
    const std::u16string subject = props.GetString(mapi::id::kSubject);
    subjects << QString::fromStdU16String(subject.empty() ? props.GetString(mapi::id::kDisplayName) : subject);
  }
  return subjects;
}

// The folder pffexport wrote for the folder at that path; empty when it wrote none.
QString PffexportFolder(const QString& exported, const QStringList& folderPath) {
  QDirIterator top(exported, {QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (top.hasNext()) {
    const QString dir = top.next();
    if (dir.endsWith(u'/' + folderPath.join(u'/'))) return dir;
  }
  return {};
}

// The items pffexport wrote for the folder, each a folder of its own.
QStringList PffexportItems(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("Message*"), QStringLiteral("Contact*")}, QDir::Dirs);
}

// The subjects of the folder's items for which pffexport wrote an attachment of that name (as
// "<number>_<name>"), each followed by " (other content)" when it does not hold the content.
QStringList PffexportHolders(const QString& folder, const QString& name, const QByteArray& content) {
  QStringList holders;
  for (const QString& item : PffexportItems(folder)) {
    QString subject;
    QFile headers(folder + '/' + item + "/OutlookHeaders.txt");
    if (headers.open(QIODevice::ReadOnly))
      for (const QString& line : QString::fromUtf8(headers.readAll()).split('\n'))
        if (line.startsWith("Subject:")) subject = line.mid(8).trimmed();
    for (const QFileInfo& file : QDir(folder + '/' + item + "/Attachments").entryInfoList(QDir::Files)) {
      if (!file.fileName().endsWith('_' + name)) continue;
      QFile read(file.filePath());
      holders << (read.open(QIODevice::ReadOnly) && read.readAll() == content ? subject : subject + " (other content)");
    }
  }
  return holders;
}

class DamagedIndexEndToEnd : public frame_testing::FrameEndToEnd,
                             public ::testing::WithParamInterface<IndexDamage> {
 protected:
  // Damaged before Wellhead logs in.
  void SetUp() override {
    RegisterExportOperations();
    const IndexDamage& damage = GetParam();
    store_ = postOffice_.folder() + "/postoffice.db";
    if (damage.change.row)
      postoffice::testing::ChangeIndexKey(store_, damage.change);
    else
      postoffice::testing::DamagePages(store_, damage.change.index, postoffice::testing::DamagedPages::All);
    const QString lookUp = QString::fromUtf8(damage.lookUp);
    ASSERT_NE(Single(store_, lookUp.arg(QString())), Single(store_, lookUp.arg("NOT INDEXED")))
        << "the damage misleads no look-up";
    FrameEndToEnd::SetUp();
  }

  QString store_;
};

TEST_P(DamagedIndexEndToEnd, EveryFolderAndItemIsShownAndExported) {
  const IndexDamage& damage = GetParam();
  QStringList tree;
  FolderPaths(Mailbox(), QString(), tree);
  EXPECT_TRUE(tree.contains(damage.folder.join('/'))) << tree.join(", ").toStdString();
  // Nowhere else.
  const QString name = damage.folder.last();
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(),
                          [&](const QString& path) { return path == name || path.endsWith('/' + name); }),
            1)
      << tree.join(", ").toStdString();

  QString errorText;
  CQvItemList& grid = frame().itemView().grid();
  ASSERT_TRUE(frame().bridge()->ListFolderItems("Alice Archer<<GWTAG>>" + damage.folder.join("<<GWTAG>>"), errorText,
                                                &grid));
  ASSERT_TRUE(WaitUntil([&] { return Idle() && frame().itemView().isEnabled(); }));
  QStringList listed;
  for (int row = 0; row < grid.topLevelItemCount(); ++row) listed << grid.topLevelItem(row)->text(itemgrid::kSubject);
  EXPECT_EQ(listed, damage.items);
  EXPECT_TRUE(dialogs_.messageTexts().isEmpty()) << MessageTexts().toStdString();

  RunWizard<CExportSheet>(cmd::kExportToPst, [&](CExportSheet& sheet) {
    export_testing::ExportMailboxIntoNewFiles(sheet, dir_.filePath("out"));
  });
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed successfully.");
  const QString row = damage.folder.join('\\');
  EXPECT_TRUE(grid_.contains(QStringLiteral("%1|%1|%2|%2|0|0|Completed").arg(row).arg(damage.items.size())))
      << grid_.join('\n').toStdString();

  const QString file = dir_.filePath("out/Alice Archer.pst");
  EXPECT_EQ(PstSubjects(file, damage.folder), damage.items);
  ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(dir_.filePath("pff"), file)), 0);
  const QString exported = PffexportFolder(dir_.filePath("pff.export"), damage.folder);
  EXPECT_EQ(PffexportItems(exported).size(), damage.items.size());
  if (damage.attachment) {
    const QByteArray stored =
        Single(store_, QStringLiteral("SELECT content FROM attachments NOT INDEXED WHERE name = '%1'").arg(damage.attachment));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(PffexportHolders(exported, damage.attachment, stored), QStringList{damage.holder});
  }
}

INSTANTIATE_TEST_SUITE_P(Indexes, DamagedIndexEndToEnd, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<IndexDamage>& info) {
                           return std::string(info.param.change.index) + (info.param.change.row ? "" : "_unreadable");
                         });

}  // namespace
