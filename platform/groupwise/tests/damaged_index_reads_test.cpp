// Reads of one item that would go by an index a damaged page or byte misleads: a message's check
// of its attachments' texts goes by the census's ids, around the attachments' index, and a fetch
// by item ID takes only the item that holds that ID.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/com/dispatch_driver.h"
#include "platform/groupwise/objects/objects.h"
#include "platform/groupwise/store/post_office.h"
#include "platform/members/groupwise.h"
#include "tools/postoffice/post_office_builder.h"
#include "tools/postoffice/testing/store_damage.h"

namespace groupwise {
namespace {

using postoffice::Id;
using postoffice::PostOfficeBuilder;

// SQLite's answer to the statement on the file as it stands: its first value, or its error.
QString Ask(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  QString answer;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    answer = QString::fromUtf8(sqlite3_errmsg(db));
  } else {
    const int code = sqlite3_step(statement);
    answer = code == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                                : QString::fromUtf8(sqlite3_errmsg(db));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return answer;
}

postoffice::MessageSpec Mail(const QString& subject) {
  postoffice::MessageSpec message;
  message.subject = subject;
  return message;
}

// A page of the attachments' index that cannot be read fails no message: each is read with its
// attachments, and one whose attachment's name is too long to read still says so.
TEST(DamagedIndexReads, AMessageIsReadAroundADamagedIndexOfItsAttachments) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    PostOfficeBuilder builder(path, QStringLiteral("ATTACHED"));
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    const Id inbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Inbox"), 0);
    for (int i = 0; i < 30; ++i) {
      postoffice::MessageSpec message = Mail(QStringLiteral("m%1").arg(i));
      for (int a = 0; a < 4; ++a)
        message.attachments.push_back({QStringLiteral("m%1-a%2").arg(i).arg(a), QByteArray(1500, 'c'), {}, {}, nullptr});
      builder.AddMessage(inbox, message);
    }
    postoffice::MessageSpec named = Mail(QStringLiteral("long name"));
    named.attachments.push_back({QString(store::kMaxTextBytes + 1, u'N'), "x", {}, {}, nullptr});
    builder.AddMessage(inbox, named);
    builder.Commit();
  }
  postoffice::testing::DamagePages(path, "attachments_by_message", postoffice::testing::DamagedPages::All);
  ASSERT_EQ(Ask(path, "SELECT count(*) FROM attachments WHERE message = 1"), "database disk image is malformed");
  ASSERT_EQ(Ask(path, "SELECT count(*) FROM attachments NOT INDEXED"), "121");

  auto office = store::PostOffice::Open(path);
  const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
  const store::FolderRecord inbox = *office->Folder(office->ChildFolders(office->RootFolder(u.id)->id).front());
  const store::ItemIds messages = office->FolderMessages(inbox);
  ASSERT_EQ(messages.ids.size(), 31u);
  EXPECT_EQ(messages.unchecked, QString());
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    const store::MessageRecord message = office->Message(messages.ids[static_cast<size_t>(i)]);
    EXPECT_EQ(message.subject, QStringLiteral("m%1").arg(i));
    EXPECT_FALSE(message.oversized);
    QStringList names;
    for (const store::AttachmentRecord& attachment : office->Attachments(message)) names << attachment.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("m%1-a0").arg(i), QStringLiteral("m%1-a1").arg(i),
                                  QStringLiteral("m%1-a2").arg(i), QStringLiteral("m%1-a3").arg(i)}));
  }
  const store::MessageRecord named = office->Message(messages.ids.back());
  ASSERT_TRUE(named.oversized);
  EXPECT_EQ(named.oversized->field, QStringLiteral("attachment name"));
  EXPECT_EQ(named.oversized->length, store::kMaxTextBytes + 1);
}

// The unique index of a table's text column, which SQLite makes itself.
QString AutoIndex(const QString& path, const char* table) {
  return Ask(path, qPrintable(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = '%1' "
                                             "AND sql IS NULL")
                                  .arg(QLatin1String(table))));
}

// Whether a look-up of the value through the column's index finds another row than the table.
bool Misleads(const QString& path, const char* table, const char* column, const QString& value) {
  const QString lookUp = QStringLiteral("SELECT id FROM %1 %2 WHERE %3 = '%4'")
                             .arg(QLatin1String(table), QStringLiteral("%1"), QLatin1String(column), value);
  return Ask(path, qPrintable(lookUp.arg(QString()))) != Ask(path, qPrintable(lookUp.arg(QStringLiteral("NOT INDEXED"))));
}

// Damage to the index of item IDs: an entry whose row number a damaged byte changed leads a fetch
// by one item's ID to another item, and SQLite's quick check passes it; a page that lost entries
// misses items. Each fetch finds the item that holds the ID, and the damage is noted.
TEST(DamagedIndexReads, AFetchByItemIdTakesTheItemThatHoldsIt) {
  QTemporaryDir dir;
  const QString sound = dir.filePath(QStringLiteral("as built.db"));
  QStringList itemIds;
  {
    PostOfficeBuilder builder(sound, QStringLiteral("FETCH"));
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    const Id inbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Inbox"), 0);
    for (int i = 0; i < 10; ++i) itemIds << builder.AddMessage(inbox, Mail(QStringLiteral("i%1").arg(i)));
    builder.Commit();
  }
  const QString index = AutoIndex(sound, "messages");
  struct Case {
    const char* label;
    std::function<void(const QString&)> damage;
    QString note;
  };
  const Case cases[] = {
      {"an entry led to another item",
       [&](const QString& p) {
         postoffice::testing::ChangeIndexKey(
             p, {qPrintable(index), "subject = 'i2'", 1, "(SELECT id FROM messages WHERE subject = 'i3')"});
       },
       QStringLiteral("The post office file %1 is damaged: its index of item IDs leads to other items; the item \"%2\" "
                      "was looked for without it.")},
      {"a page lost entries", [&](const QString& p) { postoffice::testing::DropIndexEntries(p, qPrintable(index)); },
       QStringLiteral("The post office file %1 is damaged: its index of item IDs lacks some; the item \"%2\" was "
                      "looked for without it.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = dir.filePath(QString::fromUtf8(c.label) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::copy(sound, path));
    c.damage(path);
    // Which items the damage misleads the index on, in the order they are fetched.
    QStringList misled;
    for (const QString& itemId : itemIds)
      if (Misleads(path, "messages", "item_id", itemId)) misled << itemId;
    ASSERT_FALSE(misled.isEmpty()) << "the damage misleads no fetch";

    auto office = store::PostOffice::Open(path);
    const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
    // As Wellhead fetches an item for a save or a preview.
    com::DispatchDriver account(MakeAccount(office, u));
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE(i);
      com::DispatchDriver message(
          account.Method(member::account::kMessageById, com::VarType::Dispatch, {com::Variant::BStr(itemIds[i])})
              .ToDispatch());
      EXPECT_EQ(message.GetProperty(member::message::kItemId, com::VarType::BStr).ToString(), itemIds[i]);
      com::DispatchDriver subject(message.GetProperty(member::message::kSubject, com::VarType::Dispatch).ToDispatch());
      EXPECT_EQ(subject.GetProperty(member::subject::kText, com::VarType::BStr).ToString(), QStringLiteral("i%1").arg(i));
    }
    QStringList notes;
    for (const QString& itemId : misled) notes << c.note.arg(path, itemId);
    EXPECT_EQ(office->DamageNotes(u.id), notes) << office->DamageNotes(u.id).join(u'\n').toStdString();
  }
}

// Damage to the index of user IDs: an entry whose row number a damaged byte changed leads a login
// as one user to another user's mailbox, and SQLite's quick check passes it; a page that lost
// entries misses users. Each user is found by the ID asked for, and the damage is noted.
TEST(DamagedIndexReads, AUserIsFoundByTheIdAskedFor) {
  QTemporaryDir dir;
  const QString sound = dir.filePath(QStringLiteral("as built.db"));
  {
    PostOfficeBuilder builder(sound, QStringLiteral("USERS"));
    for (int i = 0; i < 20; ++i)
      builder.AddUser({QStringLiteral("user%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("User %1").arg(i),
                       QStringLiteral("u%1@x").arg(i), QStringLiteral("p")});
    builder.Commit();
  }
  const QString index = AutoIndex(sound, "users");
  struct Case {
    const char* label;
    std::function<void(const QString&)> damage;
    const char* kind;
  };
  const Case cases[] = {
      {"an entry led to another user",
       [&](const QString& p) {
         postoffice::testing::ChangeIndexKey(
             p, {qPrintable(index), "user_id = 'user03'", 1, "(SELECT id FROM users WHERE user_id = 'user02')"});
       },
       "leads to other users"},
      {"a page lost entries", [&](const QString& p) { postoffice::testing::DropIndexEntries(p, qPrintable(index)); },
       "lacks some"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = dir.filePath(QString::fromUtf8(c.label) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::copy(sound, path));
    c.damage(path);
    auto office = store::PostOffice::Open(path);
    int misled = 0;
    for (int i = 0; i < 20; ++i) {
      const QString userId = QStringLiteral("user%1").arg(i, 2, 10, QLatin1Char('0'));
      SCOPED_TRACE(userId.toStdString());
      const bool wrong = Misleads(path, "users", "user_id", userId);
      misled += wrong ? 1 : 0;
      // Letter case aside, as the column compares.
      const std::optional<store::UserRecord> user = office->FindUser(userId.toUpper());
      ASSERT_TRUE(user);
      EXPECT_EQ(user->userId, userId);
      EXPECT_EQ(user->displayName, QStringLiteral("User %1").arg(i));
      EXPECT_EQ(office->DamageNotes(user->id),
                wrong ? QStringList{QStringLiteral("The post office file %1 is damaged: its index of user IDs %2; the "
                                                   "user ID \"%3\" was looked for without it.")
                                        .arg(path, QLatin1String(c.kind), userId.toUpper())}
                      : QStringList{});
    }
    EXPECT_GT(misled, 0) << "the damage misleads no look-up";
    EXPECT_FALSE(office->FindUser(QStringLiteral("nobody")));
  }
}

}  // namespace
}  // namespace groupwise
