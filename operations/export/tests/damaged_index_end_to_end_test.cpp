// A post office whose index a damaged byte changed, which SQLite's own check passes, through
// Tidemark over the real Wellhead: the login's tree has every folder in its place, a listing
// shows every item of the folder, and an export puts every item into the PST file, as
// pffexport counts them.
#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "app/views/item_view.h"
#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "operations/source/source_folder_page.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

using frame_testing::WaitUntil;

// A key the damage changes, and the folder (as a path below Alice's account) whose items or
// sub-folders a look-up through the index then misses.
struct IndexDamage {
  const char* label;
  postoffice::testing::IndexKeyChange change;
  const char* lookUp;  // a count through the index, "%1" where NOT INDEXED goes to count without it
  QStringList folder;
  QStringList items;  // what the folder shows
};

void PrintTo(const IndexDamage& damage, std::ostream* os) { *os << damage.label; }

const IndexDamage kDamages[] = {
    {"an item's folder", {"messages_by_folder", "subject = 'Newsletter with pictures'", 0, "100"},
     "SELECT count(*) FROM messages %1 WHERE in_trash = 0 AND folder = "
     "(SELECT f.id FROM folders f NOT INDEXED JOIN users u ON u.id = f.user WHERE u.user_id = 'alice' AND "
     "f.name = 'Mailbox')",
     {"Mailbox"},
     {"Welcome to the demo mailbox", "Quarterly figures", "Newsletter with pictures", "Fwd: Original travel plan",
      "Conference invitation", "Signed contract", "Phone message: call Dave back"}},
    {"a folder's parent", {"folders_by_parent", "name = 'Vendors'", 1, "(SELECT id FROM folders WHERE name = 'Calendar')"},
     "SELECT count(*) FROM folders %1 WHERE user = (SELECT id FROM users WHERE user_id = 'alice') AND parent = "
     "(SELECT id FROM folders NOT INDEXED WHERE name = 'Project Kelp')",
     {"Mailbox", "Project Kelp", "Vendors"},
     {"Quote for kelp harvesters"}},
};

int64_t Count(const QString& path, const QString& sql) {
  sqlite3* db = nullptr;
  int64_t count = -1;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    count = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

// Every folder of a tree widget below its top item, as "A/B/C".
void FolderPaths(const QTreeWidgetItem* item, const QString& above, QStringList& paths) {
  for (int i = 0; i < item->childCount(); ++i) {
    const QString path = above.isEmpty() ? item->child(i)->text(0) : above + '/' + item->child(i)->text(0);
    paths << path;
    FolderPaths(item->child(i), path, paths);
  }
}

// The subjects of the items of a PST file's folder at that path below the top of its folders.
QStringList PstSubjects(const QString& file, const QStringList& folderPath) {
  auto store = pst::messaging::Store::Open(file.toStdString(), false);
  pst::ndb::Nid folder = store->IpmSubtree();
  for (const QString& name : folderPath)
    for (const pst::messaging::FolderInfo& sub : store->SubFolders(folder))
      if (QString::fromStdU16String(sub.name) == name) folder = sub.id;
  QStringList subjects;
  for (pst::ndb::Nid id : store->Messages(folder))
    subjects << QString::fromStdU16String(store->ReadMessage(id).props.GetString(mapi::id::kSubject));
  return subjects;
}

// The items pffexport wrote for the folder at that path, each a folder of its own.
int PffexportItems(const QString& exported, const QStringList& folderPath) {
  QDirIterator top(exported, {QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (top.hasNext()) {
    const QString dir = top.next();
    if (!dir.endsWith(u'/' + folderPath.join(u'/'))) continue;
    return static_cast<int>(QDir(dir).entryList({QStringLiteral("Message*")}, QDir::Dirs).size());
  }
  return -1;
}

class DamagedIndexEndToEnd : public frame_testing::FrameEndToEnd,
                             public ::testing::WithParamInterface<IndexDamage> {
 protected:
  // Damaged before Wellhead logs in.
  void SetUp() override {
    RegisterExportOperations();
    const IndexDamage& damage = GetParam();
    store_ = postOffice_.folder() + "/postoffice.db";
    postoffice::testing::ChangeIndexKey(store_, damage.change);
    const QString lookUp = QString::fromUtf8(damage.lookUp);
    ASSERT_NE(Count(store_, lookUp.arg(QString())), Count(store_, lookUp.arg("NOT INDEXED")))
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
    CSourceFolderTree& folders = sheet.FolderPage()->Tree();
    QTreeWidgetItem* mailbox = folders.GetRootItem()->child(0);
    mailbox->setCheckState(0, Qt::Checked);
    folders.PropagateCheck(mailbox);
    sheet.SetActivePage(2);
    sheet.findChild<QLineEdit*>("ctl1125")->setText(dir_.filePath("out"));
  });
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed successfully.");
  const QString row = damage.folder.join('\\');
  EXPECT_TRUE(grid_.contains(QStringLiteral("%1|%1|%2|%2|0|0|Completed").arg(row).arg(damage.items.size())))
      << grid_.join('\n').toStdString();

  const QString file = dir_.filePath("out/Alice Archer.pst");
  EXPECT_EQ(PstSubjects(file, damage.folder), damage.items);
  ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(dir_.filePath("pff"), file)), 0);
  EXPECT_EQ(PffexportItems(dir_.filePath("pff.export"), damage.folder), damage.items.size());
}

INSTANTIATE_TEST_SUITE_P(Indexes, DamagedIndexEndToEnd, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<IndexDamage>& info) {
                           return std::string(info.param.change.index);
                         });

}  // namespace
