// A post office that another program still writes to while it is read: what the other program
// adds costs the reader what it adds, not a new count of the whole file; every change shows in
// the lists read after it, and none is taken for damage.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/groupwise/store/post_office.h"
#include "tools/postoffice/post_office_builder.h"
#include "tools/postoffice/testing/store_damage.h"

namespace groupwise {
namespace {

using postoffice::Id;
using postoffice::PostOfficeBuilder;

postoffice::MessageSpec Mail(const QString& subject, int attachments = 0) {
  postoffice::MessageSpec message;
  message.subject = subject;
  for (int a = 0; a < attachments; ++a)
    message.attachments.push_back({subject + QStringLiteral("-a%1").arg(a), QByteArray(10, 'c'), {}, {}, nullptr});
  return message;
}

// User v's 20 messages come first, a page of the messages table each; then user u's "Inbox"
// (i0..i4, with an attachment each) and "Kept" (k0..k2), and u's trash (t0).
void BuildInUse(const QString& path) {
  PostOfficeBuilder builder(path, QStringLiteral("INUSE"));
  const Id v = builder.AddUser({QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("v@x"), QStringLiteral("p")});
  const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
  const Id elsewhere = builder.AddFolder(builder.RootFolder(v), QStringLiteral("Elsewhere"), 0);
  for (int i = 0; i < 20; ++i) {
    postoffice::MessageSpec message = Mail(QStringLiteral("v%1").arg(i));
    message.bodyPlain = QString(3000, u'v');
    builder.AddMessage(elsewhere, message);
  }
  const Id inbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Inbox"), 0);
  const Id kept = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Kept"), 0);
  for (int i = 0; i < 5; ++i) builder.AddMessage(inbox, Mail(QStringLiteral("i%1").arg(i), 1));
  for (int i = 0; i < 3; ++i) builder.AddMessage(kept, Mail(QStringLiteral("k%1").arg(i)));
  builder.AddToTrash(u, Mail(QStringLiteral("t0")));
  builder.Commit();
}

// A delivery as another program makes it: a message of the subject into the folder named, with
// one attachment.
QString Delivery(const char* subject, const char* folder) {
  return QStringLiteral(
             "INSERT INTO messages(user, folder, in_trash, position, item_id, class_name, box_type, subject, "
             "sender_display, sender_name, sender_address, sender_type, exclude, mail_flag, priority, body_plain, "
             "body_rtf) SELECT user, id, 0, 1000, '%1', 'GW.MESSAGE.MAIL', 1, '%1', '', '', '', '', 0, 1, 2, '', '' "
             "FROM folders WHERE name = '%2';"
             "INSERT INTO attachments(message, position, name, type, mime_type, content_id, content) "
             "VALUES (last_insert_rowid(), 0, '%1-a0', 1, 'text/plain', '', x'00');")
      .arg(QLatin1String(subject), QLatin1String(folder));
}

// Each of u's folders and the trash with the subjects of their messages, each with the names of
// its attachments; a list that could not be checked says so.
QStringList Mailbox(store::PostOffice& office) {
  const store::UserRecord u = *office.FindUser(QStringLiteral("u"));
  QStringList lines;
  auto list = [&](const QString& name, const store::ItemIds& items) {
    QStringList subjects;
    for (store::RowId id : items.ids) {
      const store::MessageRecord message = office.Message(id);
      QStringList names;
      for (const store::AttachmentRecord& attachment : office.Attachments(message)) names << attachment.name;
      subjects << message.subject + (names.isEmpty() ? QString() : u'[' + names.join(u',') + u']');
    }
    lines << name + QStringLiteral(": ") + subjects.join(u',') + (items.unchecked.isEmpty() ? "" : " (unchecked)");
  };
  for (store::RowId id : office.ChildFolders(office.RootFolder(u.id)->id)) {
    const store::FolderRecord folder = *office.Folder(id);
    list(folder.name, office.FolderMessages(folder));
  }
  list(QStringLiteral("Trash"), office.TrashMessages(u));
  return lines;
}

const QStringList kBuilt = {"Inbox: i0[i0-a0],i1[i1-a0],i2[i2-a0],i3[i3-a0],i4[i4-a0]", "Kept: k0,k1,k2", "Trash: t0"};

// Mail delivered by another program after the lists were first read is read by itself: the page of
// another user's messages that cannot be read any more is no part of u's mailbox, and nothing of
// u's mailbox goes unchecked.
TEST(PostOfficeInUse, MailDeliveredElsewhereCostsWhatItAdds) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  BuildInUse(path);
  auto office = store::PostOffice::Open(path);
  ASSERT_EQ(Mailbox(*office), kBuilt);
  postoffice::testing::DamagePages(path, "messages", postoffice::testing::DamagedPages::FirstLeaf);
  for (int round = 0; round < 3; ++round) {
    postoffice::testing::EditStore(path, Delivery(qPrintable(QStringLiteral("v-new%1").arg(round)), "Elsewhere"));
    postoffice::testing::EditStore(path, Delivery(qPrintable(QStringLiteral("new%1").arg(round)), "Inbox"));
  }
  EXPECT_EQ(Mailbox(*office),
            QStringList({kBuilt[0] + ",new0[new0-a0],new1[new1-a0],new2[new2-a0]", kBuilt[1], kBuilt[2]}));
  EXPECT_TRUE(office->DamageNotes(office->FindUser(QStringLiteral("u"))->id).isEmpty());
}

// Another program's changes after the lists were first read, rows added and rows changed or
// removed in place, each show in the lists read after them, and none is noted as damage.
TEST(PostOfficeInUse, ChangesByAnotherProgramShowAndAreNoDamage) {
  struct Case {
    const char* label;
    QString change;  // SQL
    QStringList mailbox;
  };
  const Case cases[] = {
      {"a delivery to the Inbox", Delivery("late", "Inbox"),
       {kBuilt[0] + ",late[late-a0]", kBuilt[1], kBuilt[2]}},
      {"a message moved from Kept to the Inbox",
       "UPDATE messages SET folder = (SELECT id FROM folders WHERE name = 'Inbox') WHERE subject = 'k1'",
       {"Inbox: i0[i0-a0],i1[i1-a0],i2[i2-a0],i3[i3-a0],i4[i4-a0],k1", "Kept: k0,k2", kBuilt[2]}},
      {"a message deleted", "DELETE FROM attachments WHERE name = 'i3-a0'; DELETE FROM messages WHERE subject = 'i3'",
       {"Inbox: i0[i0-a0],i1[i1-a0],i2[i2-a0],i4[i4-a0]", kBuilt[1], kBuilt[2]}},
      {"a message put in the trash", "UPDATE messages SET in_trash = 1, folder = NULL WHERE subject = 'k0'",
       {kBuilt[0], "Kept: k1,k2", "Trash: k0,t0"}},
      {"an attachment moved to another message",
       "UPDATE attachments SET message = (SELECT id FROM messages WHERE subject = 'i1') WHERE name = 'i2-a0'",
       {"Inbox: i0[i0-a0],i1[i1-a0,i2-a0],i2,i3[i3-a0],i4[i4-a0]", kBuilt[1], kBuilt[2]}},
  };
  QTemporaryDir dir;
  const QString built = dir.filePath(QStringLiteral("as built.db"));
  BuildInUse(built);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = dir.filePath(QString::fromUtf8(c.label) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::copy(built, path));
    auto office = store::PostOffice::Open(path);
    ASSERT_EQ(Mailbox(*office), kBuilt);
    postoffice::testing::EditStore(path, c.change);
    EXPECT_EQ(Mailbox(*office), c.mailbox);
    EXPECT_TRUE(office->DamageNotes(office->FindUser(QStringLiteral("u"))->id).isEmpty());
  }
}

}  // namespace
}  // namespace groupwise
