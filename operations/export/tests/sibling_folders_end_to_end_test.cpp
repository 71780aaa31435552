// Sibling folders whose names compare equal as a folder path compares them (one name; letter
// case; a leading blank; long names alike in the 255 bytes a name travels as): over the real
// Wellhead, each is listed by its own items and exported once into a folder of its own, the
// later ones numbered as files of a name taken are; the PST read back by our reader and pffexport.
#include <QDir>
#include <QFile>
#include <algorithm>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "app/views/item_view.h"
#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "model/helpers/unique_path.h"
#include "operations/export/export_sheet.h"
#include "operations/export/tests/export_wizard_steps.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "tools/postoffice/testing/sibling_folders.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

using postoffice::testing::kSiblingFolderCount;
using postoffice::testing::SiblingFolderSubjects;

const QString kLongStart(255, u'L');

class SiblingFolders : public frame_testing::FrameEndToEnd {
 protected:
  void SetUp() override {
    RegisterExportOperations();
    postoffice::testing::EditStore(postOffice_.folder() + "/postoffice.db", postoffice::testing::SiblingFoldersSql());
    FrameEndToEnd::SetUp();
  }

  QTreeWidgetItem* Projects() {
    QTreeWidgetItem* mailbox = Mailbox();
    for (int i = 0; mailbox && i < mailbox->childCount(); ++i) {
      QTreeWidgetItem* folder = mailbox->child(i);
      for (int j = 0; folder->text(0) == "Mailbox" && j < folder->childCount(); ++j)
        if (folder->child(j)->text(0) == "Projects") return folder->child(j);
    }
    return nullptr;
  }
};

TEST_F(SiblingFolders, EachIsListedByItsOwnItems) {
  QTreeWidgetItem* projects = Projects();
  ASSERT_NE(projects, nullptr);
  ASSERT_EQ(projects->childCount(), static_cast<int>(kSiblingFolderCount));
  CQvItemList& grid = frame().itemView().grid();
  QStringList listedSets;
  for (int i = 0; i < projects->childCount(); ++i) {
    frame().folderView().tree().setCurrentItem(projects->child(i));
    ASSERT_TRUE(frame_testing::WaitUntil([&] { return Idle() && frame().itemView().isEnabled(); }));
    QStringList listed;
    for (int row = 0; row < grid.topLevelItemCount(); ++row) listed << grid.topLevelItem(row)->text(itemgrid::kSubject);
    listed.sort();
    listedSets << listed.join(',');
  }
  QStringList expected;
  for (qsizetype sibling = 0; sibling < kSiblingFolderCount; ++sibling) expected << SiblingFolderSubjects(sibling).join(',');
  listedSets.sort();
  expected.sort();
  EXPECT_EQ(listedSets, expected);
}

TEST_F(SiblingFolders, EachGoesOnceIntoAFolderOfItsOwn) {
  RunWizard<CExportSheet>(cmd::kExportToPst,
                          [&](CExportSheet& sheet) { export_testing::ExportMailboxIntoNewFiles(sheet, dir_.filePath("out")); });
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed successfully.");

  const QString file = dir_.filePath("out/Alice Archer.pst");
  auto store = pst::messaging::Store::Open(file.toStdString(), false);
  // The Projects folder's sub-folders in the file, each with its items' subjects.
  QMap<QString, QStringList> folders;
  std::function<void(pst::ndb::Nid, const QString&)> walk = [&](pst::ndb::Nid folder, const QString& path) {
    for (const pst::messaging::FolderInfo& sub : store->SubFolders(folder)) {
      const QString subPath = path + '/' + QString::fromStdU16String(sub.name);
      if (path.endsWith("/Projects")) {
        QStringList& subjects = folders[QString::fromStdU16String(sub.name)];
        for (pst::ndb::Nid id : store->Messages(sub.id))
          subjects << QString::fromStdU16String(store->ReadMessage(id).props.GetString(mapi::id::kSubject));
        subjects.sort();
      }
      walk(sub.id, subPath);
    }
  };
  walk(store->IpmSubtree(), QString());
  // The wizard's tree sorts " Alpha" first; the first of a name keeps it, as the store takes names
  // without surrounding blanks.
  const QMap<QString, QStringList> expected{{"Alpha", SiblingFolderSubjects(2)},
                                            {NumberedName("Alpha", 1), SiblingFolderSubjects(0)},
                                            {NumberedName("ALPHA", 2), SiblingFolderSubjects(1)},
                                            {kLongStart, SiblingFolderSubjects(3)},
                                            {NumberedName(kLongStart, 1), SiblingFolderSubjects(4)}};
  EXPECT_EQ(folders, expected) << QStringList(folders.keys()).join('|').toStdString();

  // pffexport finds Projects' sub-folders each with its own count of items.
  ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(dir_.filePath("pff"), file)), 0);
  const QString projects = dir_.filePath("pff.export/Top of Personal Folders/Mailbox/Projects");
  EXPECT_EQ(frame_testing::PffexportItemCountsBelow(projects), (QList<int>{1, 2, 3, 4, 5}))
      << QDir(projects).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join('\n').toStdString();
}

}  // namespace
