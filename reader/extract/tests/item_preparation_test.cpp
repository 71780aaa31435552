// The extraction ahead against the extraction on request, one folder transfer each: Tidemark
// sees the same notifications in the same order and gets the same answers, and items prepared
// but never handed over (passed by, stopped, failed) leave no file or folder behind.
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "platform/members/groupwise.h"
#include "reader/extract/item_preparer.h"
#include "reader/extract/message_dispatch.h"
#include "reader/extract/tests/extract_fixture.h"
#include "reader/session/gw_calls.h"

namespace reader::testing {
namespace {

namespace member = groupwise::member;

using postoffice::AttachmentSpec;
using postoffice::MessageSpec;

MessageSpec Mail(const QString& subject, int attachments) {
  MessageSpec m;
  m.subject = subject;
  m.senderDisplay = m.senderName = QStringLiteral("Bob Baker");
  m.senderAddress = QStringLiteral("bob@test.example");
  m.created = 45000;
  m.bodyPlain = QStringLiteral("plain body of ") + subject;
  m.recipients = {{QStringLiteral("Ann Ames"), QStringLiteral("ann@test.example")},
                  {QStringLiteral("Cy Cole"), QStringLiteral("cy@test.example")}};
  for (int i = 1; i <= attachments; ++i)
    m.attachments.push_back({QStringLiteral("part%1.bin").arg(i), QByteArray(1000 * i, char('a' + i)), {}, {}, nullptr});
  return m;
}

// A message whose MIME form is beyond what GroupWise writes: its extraction fails.
MessageSpec TooLargeToWrite() {
  MessageSpec fan = Mail(QStringLiteral("fan"), 0);
  MessageSpec* above = &fan;
  for (int level = 1; level <= 7; ++level) {  // 5^7 copies of the innermost message
    auto inner = std::make_shared<MessageSpec>(Mail(QStringLiteral("level %1").arg(level), 0));
    for (int i = 0; i < 5; ++i) above->attachments.push_back({inner->subject, {}, {}, {}, inner});
    above = inner.get();
  }
  return fan;
}

// What Tidemark does with the announcements of one transfer (counted from 1).
struct Scenario {
  const char* name;
  std::function<bool(int)> requested;  // none: every item
  int stopAfterPlacing = 0;    // the stop comes once that item is placed
  int stopWhileHandedOver = 0; // the stop comes with the first keep-alive of that item's request
  bool withFailingItem = false;
  bool withUnidentifiedItem = false;  // the second message's item ID cannot be read
  // The extraction ahead holds at most one prepared item before it waits for it to be taken.
  bool withOneItemAhead = false;
};

struct Answer {
  bool filled;
  QString errorText;
  QStringList content;
  bool operator==(const Answer&) const = default;
};

struct Transfer {
  std::vector<int> codes;
  std::vector<Answer> answers;
  int filesLeft = 0;
  int foldersLeft = 0;
};

class ServingSink : public NotificationSink {
 public:
  ServingSink(CQvGWSession& session, const Scenario& scenario) : session_(session), scenario_(scenario) {}

  void Notify(const QString&, int code, const QByteArray&) override {
    transfer.codes.push_back(code);
    if (code == RDN_PING && stopAtNextPing_) {
      stopAtNextPing_ = false;
      session_.setStopFlag(kRunStateStop);
    }
    if (code == RDN_ITEMINFO) Serve(++announced_);
  }

  Transfer transfer;

 private:
  // As Tidemark's request and the request server's answer, then the placed item's files go.
  void Serve(int announced) {
    if (scenario_.requested && !scenario_.requested(announced)) return;
    stopAtNextPing_ = scenario_.stopWhileHandedOver == announced;
    std::unique_ptr<CQvGWItem> item = NewItem();
    QString errorText;
    Answer answer{session_.FillMessageProperty3(item.get(), errorText), errorText, {}};
    stopAtNextPing_ = false;
    if (answer.filled) {
      answer.errorText.clear();
      if (!item->mimeFilePath.isEmpty()) answer.content << QStringLiteral("MIME copy");
      for (const auto& attachment : item->attachments->list)
        answer.content << attachment->name + u'=' + QString::number(QFile(attachment->savedFilePath).size());
    }
    transfer.answers.push_back(answer);
    item.reset();
    if (scenario_.stopAfterPlacing == announced) session_.setStopFlag(kRunStateStop);
  }

  CQvGWSession& session_;
  const Scenario& scenario_;
  int announced_ = 0;
  bool stopAtNextPing_ = false;
};

com::DispatchDriver MailboxFolder(CQvGWSession& session) {
  com::DispatchDriver children = gw::GetObject(session.rootFolder, member::folder::kChildFolders);
  for (int i = 1; i <= gw::GetLong(children, member::folders::kCount); ++i) {
    com::DispatchDriver folder = gw::ItemAt(children, i);
    if (gw::GetText(folder, member::folder::kName) == QStringLiteral("Mailbox")) return folder;
  }
  return {};
}

QSet<QString> Entries(QDir::Filters kind) {
  QSet<QString> entries;
  QDirIterator it(AttachmentFolder(), kind | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) entries << it.next();
  return entries;
}

Transfer RunTransfer(const Scenario& scenario, bool ahead) {
  Mailbox mailbox;
  mailbox.Add(Mail(QStringLiteral("first"), 2));
  const QString second = mailbox.Add(Mail(QStringLiteral("second"), 3));
  if (scenario.withUnidentifiedItem)
    Inject(groupwise::ObjectKind::Message, member::message::kItemId, groupwise::testing::FaultType::DispatchError, second);
  MessageSpec excluded = Mail(QStringLiteral("excluded"), 1);
  excluded.exclude = true;
  mailbox.Add(excluded);
  if (scenario.withFailingItem) mailbox.Add(TooLargeToWrite());
  mailbox.Add(Mail(QStringLiteral("third"), 1));
  mailbox.Add(Mail(QStringLiteral("last"), 0));
  CQvGWSession session;
  mailbox.Open(session);
  ServingSink sink(session, scenario);
  session.setNotificationSink(&sink);

  const QSet<QString> filesBefore = Entries(QDir::Files);
  const QSet<QString> foldersBefore = Entries(QDir::Dirs);
  {
    std::optional<ItemPreparer> preparer;
    if (ahead) preparer.emplace(session, scenario.withOneItemAhead ? 1 : ItemPreparer::kPreparedBytesLimit);
    com::DispatchDriver folder = MailboxFolder(session);
    QString errorText;
    EXPECT_TRUE(session.SendAllItemsOfFolder2(folder, errorText));
  }
  EXPECT_EQ(session.itemPreparation(), nullptr);
  Transfer transfer = sink.transfer;
  transfer.filesLeft = static_cast<int>((Entries(QDir::Files) - filesBefore).size());
  transfer.foldersLeft = static_cast<int>((Entries(QDir::Dirs) - foldersBefore).size());
  return transfer;
}

TEST(ExtractionAhead, TidemarkSeesWhatItSawWithoutItAndNothingIsLeftBehind) {
  const Scenario scenarios[] = {
      {"every item requested", {}, 0, 0, false},
      {"every second item passed by", [](int n) { return n % 2 == 1; }, 0, 0, false},
      {"a stop once the first item is placed", {}, 1, 0, false},
      {"a stop while the second item is handed over", {}, 0, 2, false},
      {"an item that fails", {}, 0, 0, true},
      {"an item without a readable item ID", {}, 0, 0, false, true},
      {"one item ahead at a time", {}, 0, 0, false, false, true},
      {"one item ahead, every second passed by", [](int n) { return n % 2 == 1; }, 0, 0, false, false, true},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    const Transfer onRequest = RunTransfer(scenario, false);
    const Transfer ahead = RunTransfer(scenario, true);
    ASSERT_FALSE(onRequest.answers.empty());
    EXPECT_EQ(ahead.codes, onRequest.codes);
    EXPECT_EQ(ahead.answers.size(), onRequest.answers.size());
    for (size_t i = 0; i < std::min(ahead.answers.size(), onRequest.answers.size()); ++i) {
      EXPECT_EQ(ahead.answers[i].filled, onRequest.answers[i].filled) << i;
      EXPECT_EQ(ahead.answers[i].errorText, onRequest.answers[i].errorText) << i;
      EXPECT_EQ(ahead.answers[i].content, onRequest.answers[i].content) << i;
    }
    EXPECT_EQ(ahead.filesLeft, 0);
    EXPECT_EQ(onRequest.filesLeft, 0);
    // A stop at the handover, or a message the extraction ahead could not tell, has the request
    // extract, which leaves what it always leaves.
    if (scenario.stopWhileHandedOver == 0 && !scenario.withUnidentifiedItem) {
      EXPECT_EQ(ahead.foldersLeft, 0);
    }
    EXPECT_LE(ahead.foldersLeft, onRequest.foldersLeft);
  }
}

}  // namespace
}  // namespace reader::testing
