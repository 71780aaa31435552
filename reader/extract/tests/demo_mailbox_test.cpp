// Every item of the demo mailbox, of every class, through the extraction into a transfer file
// and back.
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/transfer/item_file_reader.h"
#include "model/transfer/item_file_writer.h"
#include "reader/extract/contact_filler.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/message_dispatch.h"
#include "reader/extract/tests/extract_fixture.h"

namespace reader::testing {
namespace {

// Walks a folder tree depth-first. Every message and every contact entry goes through the
// extraction, is written to a transfer file and is read back, and the class of each read item is
// collected.
class DemoWalk {
 public:
  DemoWalk(CQvGWSession& session, const QString& transferFolder) : session_(session), folder_(transferFolder) {}

  void Folder(com::DispatchDriver& folder) {
    const int type = gw::GetLong(folder, member::folder::kType);
    // Folder types 14 and 16 also have their address book read as contacts, before their messages.
    // 16 is the type the fixture gives its contacts folder.
    if (type == 14 || type == 16) Contacts(folder);
    com::DispatchDriver messages = gw::GetObject(folder, member::folder::kMessages);
    // A missing messages or child-folders object counts as zero, so folders without them are still
    // walked.
    const int messageCount = messages.IsEmpty() ? 0 : gw::GetLong(messages, member::messages::kCount);
    for (int i = 1; i <= messageCount; ++i) {
      com::DispatchDriver message = gw::ItemAt(messages, i);
      const QString itemId = gw::GetText(message, member::message::kItemId);
      Transfer([&](CQvGWItem* item, QString& e) { return FillMessageProperty2(session_, itemId, item, e); }, true);
    }
    com::DispatchDriver children = gw::GetObject(folder, member::folder::kChildFolders);
    const int childCount = children.IsEmpty() ? 0 : gw::GetLong(children, member::folders::kCount);
    for (int i = 1; i <= childCount; ++i) {
      com::DispatchDriver child = gw::ItemAt(children, i);
      Folder(child);
    }
  }

  QSet<QString> classes;
  int items = 0;

 private:
  void Contacts(com::DispatchDriver& folder) {
    // Contact filling finds its address book through the session's current folder, so the walk
    // points the session at each contacts folder before asking for its entries.
    session_.currentFolder = folder;
    session_.listedFolder = folder;
    com::DispatchDriver book = gw::GetObject(folder, member::folder::kAddressBook);
    com::DispatchDriver entries = gw::GetObject(book, member::address_book::kEntries);
    const int count = gw::GetLong(entries, member::entries::kCount);
    for (int i = 1; i <= count; ++i)
      Transfer([&](CQvGWItem* item, QString& e) { return FillContactProperty2(session_, QString::number(i), item, e); },
               false);
  }

  // ASSERT failures here return only from Transfer. The walk goes on with the next item, and the
  // test still fails.
  template <typename Fill>
  void Transfer(Fill fill, bool message) {
    auto item = NewItem();
    QString errorText;
    ASSERT_TRUE(fill(item.get(), errorText)) << errorText.toStdString();
    // Item files are numbered from 1 in walk order. items counts only items whose fill succeeded.
    const QString path = folder_ + QStringLiteral("/item") + QString::number(++items);
    ASSERT_EQ(WriteItemFile(item.get(), path, QString()), path);
    CQvGWItem read;
    QString readError;
    ASSERT_TRUE(ReadItemFile(&read, path, readError)) << readError.toStdString();
    const QString outlookClass = read.propertySet->GetStringProperty(0x001A);
    classes.insert(outlookClass);
    if (message) {
      EXPECT_FALSE(read.propertySet->GetStringProperty(0x0037).isEmpty()) << outlookClass.toStdString();
      // Every class keeps a date of the item; a task has no creation date.
      const int32_t dated = outlookClass == QStringLiteral("IPM.Task") ? 0x8105 : 0x3007;
      EXPECT_NE(read.propertySet->FindProperty(dated), nullptr) << outlookClass.toStdString();
    }
    if (outlookClass == QStringLiteral("IPM.Document")) {
      EXPECT_EQ(read.attachments->list.size(), 1u);
    }
    if (outlookClass == QStringLiteral("IPM.Appointment")) {
      EXPECT_NE(read.propertySet->FindProperty(0x820D), nullptr);
    }
    if (outlookClass == QStringLiteral("IPM.Task")) {
      EXPECT_NE(read.propertySet->FindProperty(0x8102), nullptr);
    }
  }

  CQvGWSession& session_;
  QString folder_;
};

TEST(DemoMailbox, EveryClassReachesATransferFile) {
  QTemporaryDir demo, transfers;
  CQvGWSession session;
  OpenDemo(session, demo.path());
  // OpenDemo's ASSERTs return only from OpenDemo, so the test must stop here itself when the login
  // failed.
  if (HasFatalFailure()) return;
  DemoWalk walk(session, transfers.path());
  walk.Folder(session.rootFolder);
  const QSet<QString> expected{QStringLiteral("IPM.Note"), QStringLiteral("IPM.Post.NGW.DISCUSS"),
                               QStringLiteral("IPM.Appointment"), QStringLiteral("IPM.Task"),
                               QStringLiteral("IPM.Document"), QStringLiteral("IPM.Contact")};
  // Exactly these six classes must appear, no more and no fewer, across more than 20 transferred
  // items.
  EXPECT_EQ(walk.classes, expected);
  EXPECT_GT(walk.items, 20);
}

}  // namespace
}  // namespace reader::testing
