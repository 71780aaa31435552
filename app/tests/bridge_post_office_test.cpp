// The bridge against the real Wellhead on a fixture post office: a folder transfer or listing
// whose path names no folder, or whose items cannot be read, is reported as a failure, while
// real folders still transfer.
#include <QTreeWidget>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>
#include <thread>

#include "app/bridge/bridge_messages.h"
#include "app/tests/tidemark_fixture.h"
#include "app/views/folder_view.h"
#include "app/views/item_view.h"
#include "reader/testing/fixture_post_office.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

class BridgeOnPostOffice : public TidemarkFixture {
 protected:
  void SetUp() override {
    TidemarkFixture::SetUp();
    ASSERT_TRUE(postOffice_.isValid());
    Start(reader::testing::AutoLoginWellheadProgram());
    ASSERT_TRUE(WaitAfterWellheadStart(
        [&] {
          QTreeWidgetItem* root = frame().folderView().tree().topLevelItem(0);
          return root && root->childCount() == 1 && !frame().bridge()->IsRequestInFlight() &&
                 frame().folderView().isEnabled();
        },
        dialogs_))
        << postOffice_.WellheadMessages().join('\n').toStdString();
    // Made only now: a process publishes its windows where the first one went.
    status_ = std::make_unique<win::Window>();
    status_->setMessageHandler([this](quint32 message, quintptr wParam, qintptr lParam) -> qintptr {
      if (message == UM_RUNCOUNTER && wParam == RUN_ITEM_COUNT) counts_.append(static_cast<int>(lParam));
      return 0;
    });
    frame().bridge()->SetNotifyWindows(status_->handle());
  }

  // A run page's transfer: on a worker thread, while the user-interface thread takes the
  // notifications.
  bool Transfer(const QString& path, QString& errorText) {
    std::atomic<bool> done{false};
    bool result = false;
    std::thread worker([&] {
      result = frame().bridge()->StartFolderTransfer(path, errorText);
      done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    worker.join();
    return result;
  }

  reader::testing::FixturePostOffice postOffice_;
  std::unique_ptr<win::Window> status_;
  QList<int> counts_;
};

TEST_F(BridgeOnPostOffice, AFolderTransferReportsAPathThatNamesNoFolder) {
  QString errorText;
  EXPECT_TRUE(Transfer("Alice Archer<<GWTAG>>Mailbox<<GWTAG>>Project Kelp", errorText));
  EXPECT_EQ(errorText, "");
  EXPECT_EQ(counts_, QList<int>({1}));

  counts_.clear();
  EXPECT_FALSE(Transfer("Alice Archer<<GWTAG>>Mailbox<<GWTAG>>Gone", errorText));
  EXPECT_EQ(errorText, "The GroupWise folder \"Alice Archer\\Mailbox\\Gone\" was not found.");
  // The marker is no count for the status window.
  EXPECT_TRUE(counts_.isEmpty());

  // The next transfer starts afresh.
  errorText.clear();
  EXPECT_TRUE(Transfer("Alice Archer<<GWTAG>>Mailbox<<GWTAG>>Project Kelp", errorText));
  EXPECT_EQ(errorText, "");
  EXPECT_TRUE(WaitUntil([&] { return frame().folderView().isEnabled(); }));
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(BridgeOnPostOffice, AListingOfAPathThatNamesNoFolderEndsWithAMessage) {
  QString errorText;
  ASSERT_TRUE(frame().bridge()->ListFolderItems("Alice Archer<<GWTAG>>Gone", errorText, &frame().itemView().grid()));
  ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 1; }));
  EXPECT_EQ(Messages()[0].text, "The GroupWise folder \"Alice Archer\\Gone\" was not found.");
  EXPECT_EQ(frame().itemView().grid().topLevelItemCount(), 0);

  ASSERT_TRUE(frame().bridge()->ListFolderItems("Alice Archer<<GWTAG>>Mailbox<<GWTAG>>Project Kelp", errorText,
                                                &frame().itemView().grid()));
  EXPECT_TRUE(WaitUntil([&] {
    return frame().itemView().grid().topLevelItemCount() == 1 && !frame().bridge()->IsRequestInFlight() &&
           frame().itemView().isEnabled();
  }));
  EXPECT_EQ(Messages().size(), 1);
}

// A stop that reaches Wellhead before the listing found its folder (Tidemark's run state is one way
// to send it) ends the listing as stopped, not as a folder that is missing; the next one runs whole.
TEST_F(BridgeOnPostOffice, AListingStoppedInWellheadSaysSoInTheCaption) {
  frame().bridge()->SendRunState(1);
  ASSERT_TRUE(WaitUntil([&] { return frame().folderView().isEnabled(); }));
  const QList<QTreeWidgetItem*> kelp =
      frame().folderView().tree().findItems("Project Kelp", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(kelp.size(), 1);
  for (const char* caption : {"Alice Archer\\Mailbox\\Project Kelp: <Item Count = 0, listing stopped>",
                              "Alice Archer\\Mailbox\\Project Kelp: <Item Count = 1>"}) {
    frame().SelectFolder(kelp[0]);
    ASSERT_TRUE(WaitUntil([&] { return !frame().bridge()->IsRequestInFlight() && frame().itemView().isEnabled(); }));
    EXPECT_EQ(frame().itemView().caption(), caption);
  }
  EXPECT_TRUE(Messages().isEmpty());
}

// The post office file damaged under a running Wellhead: the listing of a folder whose items
// cannot be read says so instead of showing an empty list, and its transfer fails with Wellhead's
// words.
TEST_F(BridgeOnPostOffice, AFolderWhoseItemsCannotBeReadFailsWithWellheadsWords) {
  const QString file = postOffice_.folder() + QStringLiteral("/postoffice.db");
  postoffice::testing::DamagePages(file, "messages", postoffice::testing::DamagedPages::All);
  const QString path = "Alice Archer<<GWTAG>>Mailbox<<GWTAG>>Project Kelp";
  const QString why = "1 of the 1 items of this folder cannot be read. The items of this folder could not be checked "
                      "against the post office file, so some may be missing. The post office file " + file +
                      " cannot be read: it is damaged or not a post office (database disk image is malformed).";
  QString errorText;
  ASSERT_TRUE(frame().bridge()->ListFolderItems(path, errorText, &frame().itemView().grid()));
  ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 1; }));
  EXPECT_EQ(Messages()[0].text, "The item list of \"Alice Archer\\Mailbox\\Project Kelp\" is not complete. " + why);
  EXPECT_EQ(frame().itemView().grid().topLevelItemCount(), 0);

  EXPECT_FALSE(Transfer(path, errorText));
  EXPECT_EQ(errorText, why);
}

}  // namespace
