// Folder names that hold what a folder path is written with, and a folder named "Trash" beside
// the trash: over the real Wellhead each is listed by its own items and exported once into a
// folder of its own; the PST read back by our reader and pffexport.
#include <QDir>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "app/views/item_view.h"
#include "app/views/view_roles.h"
#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "model/helpers/unique_path.h"
#include "operations/export/export_sheet.h"
#include "operations/export/tests/export_wizard_steps.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "reader/protocol/folder_kind.h"
#include "tools/postoffice/testing/marked_folders.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

using namespace postoffice::testing;

// The subjects of the n-th marked folder's items.
QStringList MarkedSubjects(qsizetype n) {
  return FolderSubjects(kMarksFolder + 1 + static_cast<int>(n), kMarkedFolders[n].items);
}

QString Joined(QStringList subjects) {
  subjects.sort();
  return subjects.join(',');
}

class MarkedFolders : public frame_testing::FrameEndToEnd {
 protected:
  void SetUp() override {
    RegisterExportOperations();
    EditStore(postOffice_.folder() + "/postoffice.db", MarkedFoldersSql());
    FrameEndToEnd::SetUp();
  }

  QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& name, int kind = -1) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
      if (parent->child(i)->text(0) == name && (kind < 0 || FolderKindOf(*parent->child(i)) == kind)) return parent->child(i);
    return nullptr;
  }

  // The subjects the main window lists for a tree item.
  QString Listed(QTreeWidgetItem* item) {
    frame().folderView().tree().setCurrentItem(item);
    EXPECT_TRUE(frame_testing::WaitUntil([&] { return Idle() && frame().itemView().isEnabled(); }));
    CQvItemList& grid = frame().itemView().grid();
    QStringList listed;
    for (int row = 0; row < grid.topLevelItemCount(); ++row) listed << grid.topLevelItem(row)->text(itemgrid::kSubject);
    return Joined(listed);
  }
};

TEST_F(MarkedFolders, EachIsListedByItsOwnItems) {
  QTreeWidgetItem* marks = Child(Child(Mailbox(), "Mailbox"), "Marks");
  ASSERT_NE(marks, nullptr);
  ASSERT_EQ(marks->childCount(), static_cast<int>(kMarkedFolderCount));
  QStringList listed;
  for (int i = 0; i < marks->childCount(); ++i) listed << Listed(marks->child(i));
  QStringList expected;
  for (qsizetype n = 0; n < kMarkedFolderCount; ++n) expected << Joined(MarkedSubjects(n));
  listed.sort();
  expected.sort();
  EXPECT_EQ(listed, expected);

  QTreeWidgetItem* folder = Child(Mailbox(), "Trash", folder_kind::kFolder);
  QTreeWidgetItem* trash = Child(Mailbox(), "Trash", folder_kind::kTrash);
  ASSERT_NE(folder, nullptr);
  ASSERT_NE(trash, nullptr);
  EXPECT_EQ(Listed(folder), Joined(FolderSubjects(kTrashNamedFolder, kTrashNamedItems)));
  EXPECT_TRUE(Listed(trash).contains("Cancelled: team lunch"));
}

TEST_F(MarkedFolders, EachGoesOnceIntoAFolderOfItsOwn) {
  RunWizard<CExportSheet>(cmd::kExportToPst,
                          [&](CExportSheet& sheet) { export_testing::ExportMailboxIntoNewFiles(sheet, dir_.filePath("out")); });
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed successfully.");

  const QString file = dir_.filePath("out/Alice Archer.pst");
  auto store = pst::messaging::Store::Open(file.toStdString(), false);
  ASSERT_TRUE(store);
  // Every folder of the file by its path, with its items' subjects.
  QMap<QString, QString> folders;
  std::function<void(pst::ndb::Nid, const QString&)> walk = [&](pst::ndb::Nid folder, const QString& path) {
    for (const pst::messaging::FolderInfo& sub : store->SubFolders(folder)) {
      const QString subPath = path + '/' + QString::fromStdU16String(sub.name);
      QStringList subjects;
      for (pst::ndb::Nid id : store->Messages(sub.id))
        subjects << QString::fromStdU16String(store->ReadMessage(id).props.GetString(mapi::id::kSubject));
      folders[subPath] = Joined(subjects);
      walk(sub.id, subPath);
    }
  };
  walk(store->IpmSubtree(), QString());

  // The marked names reach the file as themselves; the later "Alpha" is numbered.
  const QMap<QString, QString> marked{{"/Mailbox/Marks/Alpha", Joined(MarkedSubjects(0))},
                                      {"/Mailbox/Marks/" + NumberedName("Alpha", 1), Joined(MarkedSubjects(1))},
                                      {"/Mailbox/Marks/Alpha<<GWNTH>>2", Joined(MarkedSubjects(2))},
                                      {"/Mailbox/Marks/A\\B", Joined(MarkedSubjects(3))},
                                      {"/Mailbox/Marks/A<<GWTAG>>B", Joined(MarkedSubjects(4))}};
  QMap<QString, QString> found;
  for (auto it = folders.cbegin(); it != folders.cend(); ++it)
    if (it.key().startsWith("/Mailbox/Marks/")) found.insert(it.key(), it.value());
  EXPECT_EQ(found, marked) << QStringList(folders.keys()).join('|').toStdString();

  // The folder named Trash and the trash: each once, in folders of their own.
  const QString trashNamed = Joined(FolderSubjects(kTrashNamedFolder, kTrashNamedItems));
  const QList<QString> contents = folders.values();
  EXPECT_EQ(std::count(contents.begin(), contents.end(), trashNamed), 1) << QStringList(folders.keys()).join('|').toStdString();
  EXPECT_EQ(std::count_if(contents.begin(), contents.end(), [](const QString& c) { return c.contains("Cancelled: team lunch"); }), 1);

  // pffexport finds Marks' sub-folders each with its own count of items.
  ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(dir_.filePath("pff"), file)), 0);
  const QString marks = dir_.filePath("pff.export/Top of Personal Folders/Mailbox/Marks");
  EXPECT_EQ(frame_testing::PffexportItemCountsBelow(marks), (QList<int>{1, 2, 3, 4, 5}))
      << QDir(marks).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join('\n').toStdString();
}

}  // namespace
