// The mailbox directory's list operations: what each leaves behind, and (under the leak checker)
// that everything below a freed directory or mailbox list goes with it.
#include <gtest/gtest.h>

#include "targets/mailbox_directory.h"

namespace {

std::unique_ptr<ST_EXCHANGE> ServerWithMailboxes(const QString& name, int mailboxes) {
  auto server = std::make_unique<ST_EXCHANGE>();
  server->SetName(name);
  server->mailboxes = std::make_unique<MailboxList>();
  for (int i = 0; i < mailboxes; ++i) {
    auto mailbox = std::make_unique<ST_MAILBOX_DETAIL>();
    mailbox->field[ST_MAILBOX_DETAIL::kDisplayName] = QStringLiteral("User %1").arg(i);
    server->mailboxes->push_back(std::move(mailbox));
  }
  return server;
}

TEST(MailboxDirectory, RecordsStartEmpty) {
  ST_EXCHANGE server;
  EXPECT_TRUE(server.name.isEmpty() && server.secondText.isEmpty() && server.thirdText.isEmpty());
  EXPECT_EQ(server.mailboxes, nullptr);
  ST_MAILBOX_DETAIL mailbox;
  for (const QString& text : mailbox.field) EXPECT_TRUE(text.isEmpty());
}

// Deleting through a pointer that is already null must be harmless and leave it null.
TEST(MailboxDirectory, NewListReplacesAnEarlierOneAndDeleteClearsThePointer) {
  ExchangeList* directory = nullptr;
  // Expected to do nothing, with no list there to free.
  DeleteExchangeList(&directory);
  EXPECT_EQ(directory, nullptr);

  NewExchangeList(&directory);
  ASSERT_NE(directory, nullptr);
  // One server with three mailboxes and one whose mailbox list exists but is empty, so the freeing
  // below covers both shapes.
  directory->push_back(ServerWithMailboxes(QStringLiteral("EXCH01"), 3));
  directory->push_back(ServerWithMailboxes(QStringLiteral("EXCH02"), 0));
  // A second NewExchangeList over a filled directory must hand back a fresh empty list, with the
  // two earlier servers and their mailboxes freed rather than kept.
  NewExchangeList(&directory);
  ASSERT_NE(directory, nullptr);
  EXPECT_TRUE(directory->empty()) << "the earlier directory was kept";

  directory->push_back(ServerWithMailboxes(QStringLiteral("EXCH01"), 2));
  // Deleting while a server is still inside frees it together with the directory and nulls the
  // caller's pointer.
  DeleteExchangeList(&directory);
  EXPECT_EQ(directory, nullptr);
}

TEST(MailboxDirectory, FreeMailboxListLeavesNoListAndSetNameReplaces) {
  std::unique_ptr<ST_EXCHANGE> server = ServerWithMailboxes(QStringLiteral("EXCH01"), 2);
  server->FreeMailboxList();
  EXPECT_EQ(server->mailboxes, nullptr);
  // A second free, with the list already gone, must keep the pointer null.
  server->FreeMailboxList();
  EXPECT_EQ(server->mailboxes, nullptr);
  server->SetName(QStringLiteral("EXCH02"));
  EXPECT_EQ(server->name, QStringLiteral("EXCH02"));
}

}  // namespace
