// Two accounts of one display name (bob's made "Alice Archer" too) in the multiple-mailbox run:
// each is named apart by its user ID and goes into its own target mailbox, which our reader and
// pffexport read back.
#include "operations/multi/tests/multi_end_to_end.h"

namespace live_testing {
namespace {

// Bob's display name made Alice's: the accounts are named apart by their user IDs.
class SameNameMultiExport : public MultiExportEndToEnd {
 protected:
  SameNameMultiExport() {
    storeEdit_ = QStringLiteral(
        "UPDATE users SET display_name = 'Alice Archer' WHERE user_id = 'bob';"
        "UPDATE folders SET name = 'Alice Archer' WHERE parent IS NULL AND user = (SELECT id FROM users WHERE user_id = 'bob');"
        "UPDATE entries SET display_text = 'Alice Archer', name = 'Alice Archer' WHERE display_text = 'Bob Baker' "
        "AND book IN (SELECT id FROM address_books WHERE is_system = 1);");
  }
};

TEST_F(SameNameMultiExport, EachAccountOfOneNameGoesIntoItsOwnTarget) {
  const QString alice = QStringLiteral("Alice Archer (alice)");
  const QString bob = QStringLiteral("Alice Archer (bob)");
  EXPECT_EQ(Accounts(), QStringList({alice, bob}));
  Run([&](Sheet& sheet) {
    QTreeWidgetItem* aliceRow = RowOf(sheet, alice);
    QTreeWidgetItem* bobRow = RowOf(sheet, bob);
    ASSERT_TRUE(aliceRow && bobRow);
    aliceRow->setText(Mapping::kTargetMailboxColumn, kAlice);
    bobRow->setText(Mapping::kTargetMailboxColumn, kBob);
  });
  EXPECT_EQ(dialogs_.messageTexts().last(), "Process completed successfully.") << grid_.join('\n').toStdString();
  for (const auto& [source, target] : {std::pair{alice, kAlice}, std::pair{bob, kBob}})
    EXPECT_TRUE(grid_.contains(QStringLiteral("From Source \"%1\" To Target\"Mailbox - %2\" ").arg(source, target)))
        << grid_.join('\n').toStdString();

  const struct {
    const char* account;
    const char* own;
    const char* others;
  } stores[] = {{"alice", "Mailbox/Project Kelp: Kelp kick-off", "Hello Bob"}, {"bob", "Mailbox: Hello Bob", "Kelp kick-off"}};
  for (const auto& store : stores) {
    SCOPED_TRACE(store.account);
    const QString file = StoreFile(QStringLiteral("mailbox"), QString::fromUtf8(store.account));
    const QStringList lines = targets::testing::DescribeFile(file.toStdString());
    EXPECT_TRUE(lines.contains(QString::fromUtf8(store.own))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral(": ") + store.others).isEmpty()) << lines.join('\n').toStdString();
    const QString pff = dir_.filePath(QStringLiteral("pff-same-%1").arg(store.account));
    ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(pff, file)), 0);
    EXPECT_FALSE(frame_testing::AllText(pff + ".export").contains(QString::fromUtf8(store.others)));
  }
}

}  // namespace
}  // namespace live_testing
