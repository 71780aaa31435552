// The multiple-mailbox wizard from the folder tree's command into the fixture organisation: the
// real Wellhead logged in online as Alice with the mailboxes she may open as a proxy (her own and
// Bob's), the bridge, Mailwright and the live session. A run into a mailbox that cannot be opened
// reports it on its own row; a run of both mailboxes puts each into its own target mailbox, which
// our reader, readpst and pffexport read back.
#include "operations/multi/tests/multi_end_to_end.h"

namespace live_testing {
namespace {

TEST_F(MultiExportEndToEnd, BothMailboxesGoIntoTheirOwnTargetsAndAnUnopenableTargetHasItsOwnRow) {
  EXPECT_EQ(Accounts(), QStringList({kAlice, kBob}));

  // Alice's mailbox into a mailbox the directory lists but whose store cannot be opened, Bob's
  // left unmapped: nothing is exported, each failure is on its mailbox's row and each of their
  // folders has a row that says it was not exported.
  Run([](Sheet& sheet) {
    auto ghost = std::make_unique<ST_MAILBOX_DETAIL>();
    ghost->field[ST_MAILBOX_DETAIL::kDisplayName] = QStringLiteral("Ghost");
    ghost->field[ST_MAILBOX_DETAIL::kAddress] = QStringLiteral("/o=Nowhere/cn=ghost");
    sheet.MappingPage()->TargetServer()->mailboxes->push_back(std::move(ghost));
    QTreeWidgetItem* alice = RowOf(sheet, kAlice);
    QTreeWidgetItem* bob = RowOf(sheet, kBob);
    ASSERT_TRUE(alice && bob);
    alice->setText(Mapping::kTargetMailboxColumn, QStringLiteral("Ghost"));
    bob->setText(Mapping::kTargetMailboxColumn, QString());
  });
  const qsizetype bobGroup = grid_.indexOf("From Source \"Bob Baker\" To Target\"\" ");
  ASSERT_GT(bobGroup, 2) << grid_.join('\n').toStdString();
  EXPECT_EQ(grid_[0], "From Source \"Alice Archer\" To Target\"Ghost\" ");
  EXPECT_TRUE(grid_[1].startsWith("  |Alice Archer|0|0|0|0|")) << grid_[1].toStdString();
  EXPECT_NE(grid_[1], "  |Alice Archer|0|0|0|0|") << "the reason is shown";
  EXPECT_EQ(grid_[bobGroup + 1], "  |Bob Baker|0|0|0|0|No target mailbox is mapped.");
  EXPECT_TRUE(grid_.contains("  Mailbox\\Project Kelp|Mailbox\\Project Kelp|0|0|0|0|Not exported"));
  QStringList folderRows = grid_.mid(2, bobGroup - 2) + grid_.mid(bobGroup + 2);
  EXPECT_EQ(folderRows.filter(QRegularExpression("^  [^|]+\\|[^|]+\\|0\\|0\\|0\\|0\\|Not exported$")), folderRows);
  EXPECT_EQ(dialogs_.messageTexts().last(),
            QStringLiteral("Process completed with 2 mailboxes failed; %1 folders not exported.").arg(folderRows.size()));

  // Both mailboxes, mapped by name, in one run.
  const qsizetype before = dialogs_.messageTexts().size();
  Run([](Sheet& sheet) {
    for (const QString& source : {kAlice, kBob}) {
      QTreeWidgetItem* row = RowOf(sheet, source);
      ASSERT_NE(row, nullptr) << source.toStdString();
      EXPECT_EQ(row->text(Mapping::kTargetMailboxColumn), source);
      EXPECT_NE(Mapping::TargetMailbox(row), nullptr) << source.toStdString();
    }
  });
  EXPECT_EQ(dialogs_.messageTexts().mid(before), QStringList({"Process completed successfully."}));
  ASSERT_FALSE(grid_.isEmpty());
  QStringList groups;
  for (const QString& line : grid_) {
    if (!line.startsWith("  ")) groups << line;
    else EXPECT_TRUE(line.endsWith("|0|Completed")) << line.toStdString();
  }
  ASSERT_EQ(groups.size(), 2) << grid_.join('\n').toStdString();
  EXPECT_TRUE(groups[0].startsWith("From Source \"Alice Archer\" To Target\"")) << groups[0].toStdString();
  EXPECT_TRUE(groups[1].startsWith("From Source \"Bob Baker\" To Target\"")) << groups[1].toStdString();

  const struct {
    const char* account;
    QStringList items;       // "folder path: subject" as our reader describes the store
    QStringList othersItems;  // subjects of the other mailbox, never in this store
  } stores[] = {
      {"alice",
       {"Mailbox/Project Kelp: Kelp kick-off", "Mailbox/Project Kelp/Vendors: Quote for kelp harvesters",
        "Sent Items: Re: Welcome to the demo mailbox", "Calendar: Design review",
        "Checklist: Write the quarterly report", "Cabinet/Archive 2025/Q1: Parking permit renewed"},
       {"Hello Bob", "Invoice 2025-031", "Budget meeting"}},
      {"bob",
       {"Mailbox: Hello Bob", "Mailbox: Invoice 2025-031", "Calendar: Budget meeting"},
       {"Kelp kick-off", "Design review", "Parking permit renewed"}},
  };
  for (const auto& store : stores) {
    SCOPED_TRACE(store.account);
    const QString file = StoreFile(QStringLiteral("mailbox"), QString::fromUtf8(store.account));
    const QStringList lines = targets::testing::DescribeFile(file.toStdString());
    for (const QString& item : store.items)
      EXPECT_TRUE(lines.contains(item)) << item.toStdString() << "\n" << lines.join('\n').toStdString();
    for (const QString& subject : store.othersItems)
      EXPECT_TRUE(lines.filter(": " + subject).isEmpty()) << subject.toStdString();

    const QString pff = dir_.filePath(QStringLiteral("pff-%1").arg(store.account));
    ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(pff, file)), 0);
    const QString pffText = frame_testing::AllText(pff + ".export");
    const QString readpst = dir_.filePath(QStringLiteral("readpst-%1").arg(store.account));
    QDir().mkpath(readpst);
    ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("readpst -j 0 -S -D -b -o '%1' '%2'").arg(readpst, file)), 0);
    const QString readpstText = frame_testing::AllText(readpst);
    for (const QString& item : store.items) {
      const QString subject = item.mid(item.indexOf(": ") + 2);
      EXPECT_TRUE(pffText.contains(subject)) << "pffexport: " << subject.toStdString();
    }
    for (const QString& subject : store.othersItems) {
      EXPECT_FALSE(pffText.contains(subject)) << "pffexport: " << subject.toStdString();
      EXPECT_FALSE(readpstText.contains("Subject: " + subject)) << "readpst: " << subject.toStdString();
    }
  }
  // readpst writes mails, each in its folder's own directory.
  for (const auto& [account, folder, subject] :
       {std::tuple{"alice", "Project Kelp", "Kelp kick-off"}, std::tuple{"bob", "Mailbox", "Hello Bob"},
        std::tuple{"bob", "Mailbox", "Invoice 2025-031"}}) {
    const QString readpst = dir_.filePath(QStringLiteral("readpst-%1").arg(account));
    bool found = false;
    for (QDirIterator it(readpst, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      QFile file(path);
      if (path.contains(QStringLiteral("/%1/").arg(folder)) && file.open(QIODevice::ReadOnly) &&
          file.readAll().contains(QByteArray("Subject: ") + subject))
        found = true;
    }
    EXPECT_TRUE(found) << "readpst: " << account << ", " << folder << ": " << subject;
  }
}

}  // namespace
}  // namespace live_testing
