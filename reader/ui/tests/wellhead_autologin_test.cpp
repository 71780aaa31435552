// The real Wellhead on a fixture post office, driven as Tidemark drives it: it logs in through
// its scripted login dialog and serves every request over the post office's mailbox.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

#include "model/helpers/folder_paths.h"
#include "model/item/item.h"
#include "model/item/property_set.h"
#include "model/transfer/item_file_reader.h"
#include "reader/protocol/payload_codecs.h"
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
    const QString path = byId.value({record->accountId, parentId}) + kFolderPathSeparator + name;
    byId[{record->accountId, record->ownId}] = path;
    paths << path;
  }
  return paths;
}

const QString kMailbox = "Alice Archer<<GWTAG>>Mailbox";
const QString kProject = "Alice Archer<<GWTAG>>Mailbox<<GWTAG>>Project Kelp";
const QString kContacts = "Alice Archer<<GWTAG>>Contacts";

// The item in a transfer file, or the error text the file carries.
struct ReadItem {
  bool read = false;
  QString errorText;
  QString subject;      // 0x0037
  QString displayName;  // 0x3001
};

ReadItem ReadTransferFile(const QString& path) {
  CQvGWItem item;
  ReadItem result;
  result.read = ReadItemFile(&item, path, result.errorText);
  if (result.read && item.propertySet) {
    result.subject = item.propertySet->GetStringProperty(0x0037);
    result.displayName = item.propertySet->GetStringProperty(0x3001);
  }
  return result;
}

// An attachment save's response: flag 0 and the saved path, or flag 1 and the error text.
std::pair<int, QString> ReadResponse(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {-1, {}};
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 8) return {-1, {}};
  int32_t size = 0;
  std::memcpy(&size, bytes.constData() + 4, 4);
  if (size < 2 || bytes.size() < 8 + size) return {-1, {}};
  return {bytes[0], QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 8), size / 2 - 1)};
}

// Every row of the listing's notifications, each of which carries one or more.
QList<ListRowRecord> Rows(const Bridge& bridge) {
  QList<ListRowRecord> rows;
  for (const QByteArray& payload : bridge.Payloads(RDN_LISTROW)) {
    const std::vector<ListRowRecord> carried =
        DecodeListRows(payload.constData(), static_cast<quint32>(payload.size()));
    EXPECT_FALSE(carried.empty()) << "a notification of " << payload.size() << " bytes";
    rows.append(QList<ListRowRecord>(carried.begin(), carried.end()));
  }
  return rows;
}

QString RowKey(const QList<ListRowRecord>& rows, const QString& subject) {
  for (const ListRowRecord& row : rows)
    if (row.subject == subject) return row.itemId;
  return {};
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
  QTemporaryDir files_;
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

TEST_F(WellheadOnPostOffice, ListsFoldersAndServesTheirItemsAndContacts) {
  LogIn();
  ASSERT_TRUE(wellhead_);

  bridge_.received.clear();
  Send(wellhead_, RDM_LISTFOLDER, ListFolderPayload(kMailbox));
  const QString figures = RowKey(Rows(bridge_), "Quarterly figures");
  ASSERT_FALSE(figures.isEmpty());
  for (int code : {RDM_PREVIEWITEM, RDM_GETITEM}) {
    const QString path = files_.filePath(QString::number(code) + ".dat");
    Send(wellhead_, code, ItemRequestPayload(figures, path));
    const ReadItem item = ReadTransferFile(path);
    EXPECT_TRUE(item.read) << item.errorText.toStdString();
    EXPECT_EQ(item.subject, "Quarterly figures");
  }

  bridge_.received.clear();
  Send(wellhead_, RDM_LISTFOLDER, ListFolderPayload(kContacts));
  const QString erin = RowKey(Rows(bridge_), "Erin Evans");
  ASSERT_FALSE(erin.isEmpty());
  for (int code : {RDM_PREVIEWCONTACT, RDM_GETCONTACT}) {
    const QString path = files_.filePath(QString::number(code) + ".dat");
    Send(wellhead_, code, ItemRequestPayload(erin, path));
    const ReadItem item = ReadTransferFile(path);
    EXPECT_TRUE(item.read) << item.errorText.toStdString();
    EXPECT_EQ(item.displayName, "Erin Evans");
  }

  // An item the mailbox does not hold answers with the error form, never with an empty item.
  const QString missing = files_.filePath("missing.dat");
  Send(wellhead_, RDM_GETITEM, ItemRequestPayload("no such item", missing));
  const ReadItem notFound = ReadTransferFile(missing);
  EXPECT_FALSE(notFound.read);
  EXPECT_FALSE(notFound.errorText.isEmpty());
  EXPECT_EQ(postOffice_.WellheadMessages(), QStringList());
}

TEST_F(WellheadOnPostOffice, TransfersFoldersServingTheAnnouncedItemInsideItsAnnouncement) {
  LogIn();
  ASSERT_TRUE(wellhead_);
  // Address books announce no count.
  struct {
    QString folder;
    int request;
    QString expected;  // subject or contact name of the first item
    bool counted;
  } cases[] = {{kProject, RDM_GETCURRENTITEM, "Kelp kick-off", true},
               {kContacts, RDM_GETCURRENTCONTACT, "Erin Evans", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    bridge_.received.clear();
    QStringList announced;
    QList<ReadItem> served;
    bridge_.onNotification = [&](int code, const QByteArray& payload) {
      if (code != RDN_ITEMINFO) return;
      announced << SlotText(ReadPayload<ST_GW_ITEM_INFO_MSG>(payload)->subject);
      const QString path = files_.filePath(QString("current%1.dat").arg(announced.size()));
      Send(wellhead_, c.request, PathPayload(path));
      served << ReadTransferFile(path);
    };
    Send(wellhead_, RDM_SENDFOLDER, PathPayload(c.folder));
    bridge_.onNotification = nullptr;
    const QList<QByteArray> counts = bridge_.Payloads(RDN_ITEMCOUNT);
    ASSERT_EQ(counts.size(), c.counted ? 1 : 0);
    if (c.counted) {
      EXPECT_EQ(ReadPayload<int32_t>(counts[0]), announced.size());
    }
    ASSERT_FALSE(served.isEmpty());
    EXPECT_EQ(announced.first(), c.expected);
    for (const ReadItem& item : served) EXPECT_TRUE(item.read) << item.errorText.toStdString();
    EXPECT_EQ(c.request == RDM_GETCURRENTITEM ? served.first().subject : served.first().displayName, c.expected);
  }

  // The attachment save works on the announced message, chosen by position and name.
  ST_GW_ATTACHMENT_REQUEST_MSG save{};
  save.position = 1;
  WriteSlot(save.folder, files_.path());
  WriteSlot(save.fileName, "FIGURES.CSV");
  WriteSlot(save.responsePath, files_.filePath("response.dat"));
  bridge_.onNotification = [&](int code, const QByteArray& payload) {
    if (code == RDN_ITEMINFO && SlotText(ReadPayload<ST_GW_ITEM_INFO_MSG>(payload)->subject) == "Quarterly figures")
      Send(wellhead_, RDM_SAVEATTACHMENT, PayloadBytes(save));
  };
  Send(wellhead_, RDM_SENDFOLDER, PathPayload(kMailbox));
  bridge_.onNotification = nullptr;
  const auto [failed, savedPath] = ReadResponse(files_.filePath("response.dat"));
  EXPECT_EQ(failed, 0) << savedPath.toStdString();
  EXPECT_EQ(QFileInfo(savedPath).fileName(), "figures.csv");
  QFile saved(savedPath);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << savedPath.toStdString();
  EXPECT_EQ(saved.readAll(), "quarter,revenue\nQ4,100\nQ1,112\n");

  // A path that names no folder announces -1 and nothing else.
  bridge_.received.clear();
  Send(wellhead_, RDM_SENDFOLDER, PathPayload(kMailbox + "<<GWTAG>>No such folder"));
  ASSERT_EQ(bridge_.Payloads(RDN_ITEMCOUNT).size(), 1);
  EXPECT_EQ(ReadPayload<int32_t>(bridge_.Payloads(RDN_ITEMCOUNT)[0]), kItemCountFolderNotFound);
  EXPECT_TRUE(bridge_.Payloads(RDN_ITEMINFO).isEmpty());
}

// A listing tells the folder's item count before its rows, which come several to a notification;
// one that a stop ended early says so in its answer, and the next one runs whole.
TEST_F(WellheadOnPostOffice, AListingSendsItsCountThenItsRowsTogetherAndAnswersAStop) {
  LogIn();
  ASSERT_TRUE(wellhead_);
  bridge_.received.clear();
  EXPECT_EQ(Send(wellhead_, RDM_LISTFOLDER, ListFolderPayload(kMailbox)), kAnswerServed);
  const QList<ListRowRecord> rows = Rows(bridge_);
  ASSERT_GT(rows.size(), 1);
  EXPECT_LT(bridge_.Payloads(RDN_LISTROW).size(), rows.size()) << "one notification per row";
  ASSERT_EQ(bridge_.Payloads(RDN_ITEMCOUNT).size(), 1);
  EXPECT_EQ(bridge_.Codes().first(), RDN_ITEMCOUNT);
  EXPECT_GE(ReadPayload<int32_t>(bridge_.Payloads(RDN_ITEMCOUNT)[0]), rows.size());

  // Stopped before it began, as Tidemark's run state can: the look-up of the folder ends at once,
  // which is a stop, not a folder that was not found.
  bridge_.received.clear();
  Send(wellhead_, RDM_SETRUNSTATE, RunState(1));
  EXPECT_EQ(Send(wellhead_, RDM_LISTFOLDER, ListFolderPayload(kMailbox)), kAnswerStopped);
  EXPECT_TRUE(bridge_.received.isEmpty());

  // The listing's end set the run state back.
  bridge_.received.clear();
  EXPECT_EQ(Send(wellhead_, RDM_LISTFOLDER, ListFolderPayload(kMailbox)), kAnswerServed);
  EXPECT_EQ(Rows(bridge_), rows);
}

TEST_F(WellheadOnPostOffice, IgnoresCodesItDoesNotServeAndEndsOnClose) {
  LogIn();
  ASSERT_TRUE(wellhead_);
  bridge_.received.clear();
  for (int code : {0x602, 0x605, RDN_ADDFOLDER, 0x613})
    EXPECT_EQ(Send(wellhead_, code, PathPayload(kMailbox)), 0) << code;
  EXPECT_TRUE(bridge_.received.isEmpty());
  EXPECT_EQ(reader_.process().state(), QProcess::Running);

  Send(wellhead_, RDM_CLOSE, QByteArray());
  ASSERT_TRUE(reader_.process().waitForFinished(10000));
  EXPECT_EQ(reader_.process().exitCode(), 0);
  EXPECT_FALSE(win::FindWindow(readerTitle_));
}

}  // namespace
}  // namespace reader
