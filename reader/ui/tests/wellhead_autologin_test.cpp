// The real Wellhead on a fixture post office, driven as Tidemark drives it: it logs in through
// its scripted login dialog and serves every request over the post office's mailbox.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "reader/session/reader_messages.h"
#include "reader/testing/fixture_post_office.h"
#include "reader/ui/tests/process_helpers.h"

namespace reader {
namespace {

using namespace reader::testing;

// The folder paths Tidemark's tree gives the announced records: the account's name, then one
// name per level.
QStringList TreePaths(const QList<QByteArray>& records) {
  QStringList paths;
  QMap<std::pair<int, int>, QString> byId;  // (account, own id) -> path
  for (const QByteArray& payload : records) {
    const std::optional<ST_GW_FOLDER_MSG> record = ReadPayload<ST_GW_FOLDER_MSG>(payload);
    if (!record) continue;
    const QString name = SlotText(record->name);
    if (record->parentId == 10) {
      byId[{record->accountId, record->ownId}] = name;
      paths << name;
      continue;
    }
    const int parentId = record->parentId == 11 ? record->accountId : record->parentId;
    const QString path = byId.value({record->accountId, parentId}) + QString::fromUtf16(kFolderPathSeparator) + name;
    byId[{record->accountId, record->ownId}] = path;
    paths << path;
  }
  return paths;
}

class WellheadOnPostOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(postOffice_.isValid());
    ASSERT_TRUE(reader_.window()) << "Wellhead did not take the rendezvous title";
  }

  // Asks for the login as Tidemark does; Wellhead answers inside the request.
  void LogIn() {
    readerTitle_ = NewTitle();
    Send(reader_.window(), RDM_LOGIN, LoginPayload("Tidemark test", readerTitle_, bridge_.window.title()));
    wellhead_ = win::FindWindow(readerTitle_);
  }

  FixturePostOffice postOffice_;
  Reader reader_{AutoLoginWellheadProgram()};
  Bridge bridge_;
  QString readerTitle_;
  win::WindowHandle wellhead_;
};

TEST_F(WellheadOnPostOffice, LogsInByItselfAndSendsTheDefaultMailboxsTree) {
  LogIn();
  ASSERT_TRUE(wellhead_);
  ASSERT_FALSE(bridge_.received.isEmpty());
  EXPECT_EQ(bridge_.received.first().first, RDN_TREERESET);
  const QStringList paths = TreePaths(bridge_.Payloads(RDN_ADDFOLDER));
  EXPECT_EQ(bridge_.Payloads(RDN_ADDFOLDER).size(), paths.size());
  // The default mailbox is alice's: her root first, her trash last.
  ASSERT_GT(paths.size(), 3);
  EXPECT_EQ(paths.first(), "Alice Archer");
  EXPECT_TRUE(paths.contains("Alice Archer<<GWTAG>>Mailbox<<GWTAG>>Project Kelp<<GWTAG>>Vendors"));
  EXPECT_TRUE(paths.contains("Alice Archer<<GWTAG>>Contacts"));
  EXPECT_EQ(paths.last(), "Alice Archer<<GWTAG>>Trash");
  EXPECT_EQ(postOffice_.WellheadMessages(), QStringList());
}

TEST_F(WellheadOnPostOffice, AFailedLoginIsNotedAsItsMessageBox) {
  ASSERT_TRUE(QFile::remove(QDir(postOffice_.folder()).filePath("postoffice.db")));
  LogIn();
  EXPECT_TRUE(bridge_.Payloads(RDN_ADDFOLDER).isEmpty());
  const QStringList messages = postOffice_.WellheadMessages();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("postoffice.db")) << messages[0].toStdString();
}

}  // namespace
}  // namespace reader
