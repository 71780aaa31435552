// Two accounts of one display name: logged in online as alice with the mailboxes she may open as a
// proxy, and bob's display name made "Alice Archer" too. Over the real Wellhead each account is
// named apart by its user ID, lists its own folders' items and exports into a PST of its own; the
// files read back by our reader and pffexport.
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "app/views/item_view.h"
#include "operations/export/export_sheet.h"
#include "operations/export/tests/export_wizard_steps.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "targets/tests/target_test_support.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

// The two accounts differ only in the user ID in parentheses. These names are both what the folder
// tree shows and the names of the exported PST files.
const QString kAlice = QStringLiteral("Alice Archer (alice)");
const QString kBob = QStringLiteral("Alice Archer (bob)");

class SameNameAccounts : public frame_testing::FrameEndToEnd {
 protected:
  void SetUp() override {
    RegisterExportOperations();
    // Bob's user, his parentless top folder and his system address-book entry all take alice's
    // display name, so only the user ID still tells the two accounts apart.
    postoffice::testing::EditStore(
        postOffice_.folder() + "/postoffice.db",
        "UPDATE users SET display_name = 'Alice Archer' WHERE user_id = 'bob';"
        "UPDATE folders SET name = 'Alice Archer' WHERE parent IS NULL AND user = (SELECT id FROM users WHERE user_id = 'bob');"
        "UPDATE entries SET display_text = 'Alice Archer', name = 'Alice Archer' WHERE display_text = 'Bob Baker' "
        "AND book IN (SELECT id FROM address_books WHERE is_system = 1);");
    // The test logs in as alice through a proxy login, and SetUp then expects two accounts in the
    // tree.
    postOffice_.SetProxyLogin(QStringLiteral("alice"));
    FrameEndToEnd::SetUp();
    // If the base SetUp failed fatally, there is no frame to wait on.
    if (HasFatalFailure()) return;
    // The tree loads asynchronously, so this waits for idle and exactly two accounts. On timeout,
    // the message shows the accounts found and the dialog texts.
    ASSERT_TRUE(frame_testing::WaitUntil([&] { return Idle() && Accounts().size() == 2; }))
        << Accounts().join(", ").toStdString() << " / " << MessageTexts().toStdString();
  }

  // Searches only the children of the tree's first top-level item. Returns nullptr when no name
  // matches or there is no such item.
  QTreeWidgetItem* Account(const QString& name) {
    QTreeWidgetItem* root = frame().folderView().tree().topLevelItem(0);
    for (int index = 0; root && index < root->childCount(); ++index)
      if (root->child(index)->text(0) == name) return root->child(index);
    return nullptr;
  }
  // When several children share the folder name, the last one wins. A missing folder yields the
  // single entry "no folder <name>", so the caller's comparison fails and shows the name.
  QStringList Listed(QTreeWidgetItem* account, const QString& folder) {
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; account && i < account->childCount(); ++i)
      if (account->child(i)->text(0) == folder) item = account->child(i);
    if (!item) return {QStringLiteral("no folder ") + folder};
    frame().folderView().tree().setCurrentItem(item);
    EXPECT_TRUE(frame_testing::WaitUntil([&] { return Idle() && frame().itemView().isEnabled(); }));
    CQvItemList& grid = frame().itemView().grid();
    QStringList listed;
    for (int row = 0; row < grid.topLevelItemCount(); ++row) listed << grid.topLevelItem(row)->text(itemgrid::kSubject);
    listed.sort();
    return listed;
  }
};

// "Hello Bob" belongs to bob and "Kelp kick-off" to alice. "Outdated schedule" must show only in
// bob's Trash, so neither account lists the other's items.
TEST_F(SameNameAccounts, EachIsNamedApartAndListsItsOwnItems) {
  QStringList accounts = Accounts();
  accounts.sort();
  EXPECT_EQ(accounts, QStringList({kAlice, kBob}));
  const QStringList bobs = Listed(Account(kBob), "Mailbox");
  EXPECT_TRUE(bobs.contains("Hello Bob")) << bobs.join('|').toStdString();
  EXPECT_FALSE(bobs.contains("Kelp kick-off")) << bobs.join('|').toStdString();
  const QStringList alices = Listed(Account(kAlice), "Trash");
  EXPECT_FALSE(alices.contains("Outdated schedule")) << alices.join('|').toStdString();
  EXPECT_EQ(Listed(Account(kBob), "Trash"), QStringList({"Outdated schedule"}));
}

TEST_F(SameNameAccounts, EachGoesIntoAFileOfItsOwn) {
  // Every mailbox in the source tree is checked and its check is propagated to the folders below.
  // Then page 2 gets the output folder.
  RunWizard<CExportSheet>(cmd::kExportToPst, [&](CExportSheet& sheet) {
    CSourceFolderTree& tree = sheet.FolderPage()->Tree();
    for (int index = 0; index < tree.GetRootItem()->childCount(); ++index) {
      QTreeWidgetItem* mailbox = tree.GetRootItem()->child(index);
      mailbox->setCheckState(0, Qt::Checked);
      tree.PropagateCheck(mailbox);
    }
    sheet.SetActivePage(2);
    sheet.findChild<QLineEdit*>("ctl1125")->setText(dir_.filePath("out"));
  });
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed successfully.");

  // own is a line DescribeFile must list, in the form "path: subject". others is the other
  // account's subject, which no listed line may contain after ": ".
  const struct {
    QString file;
    const char* own;
    const char* others;
  } files[] = {{kAlice, "Mailbox/Project Kelp: Kelp kick-off", "Hello Bob"},
               {kBob, "Mailbox: Hello Bob", "Kelp kick-off"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file.toStdString());
    const QString path = dir_.filePath("out/" + f.file + ".pst");
    const QStringList lines = targets::testing::DescribeFile(path.toStdString());
    EXPECT_TRUE(lines.contains(f.own)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral(": ") + f.others).isEmpty()) << lines.join('\n').toStdString();
    // pffexport finds the account's own item in its file and none of the other's.
    const QString target = dir_.filePath("pff-" + f.file);
    // pffexport writes into target + ".export". lacking holds the expected texts it did not find,
    // and the whole export must not mention the other account's subject.
    const frame_testing::PffexportFinding finding = frame_testing::FindWithPffexport(path, target, {QString::fromUtf8(f.own)});
    EXPECT_GT(finding.exported, 0);
    EXPECT_TRUE(finding.lacking.isEmpty()) << finding.lacking.join('|').toStdString();
    EXPECT_FALSE(frame_testing::AllText(target + ".export").contains(QString::fromUtf8(f.others)));
  }
}

}  // namespace
