// Post office files with damage: folders that have no place in their tree are placed under the
// mailbox's top folder with all they hold, and noted; an index that does not agree with its
// table hides nothing (no item, address-book entry or attachment), and is noted; items that
// cannot be checked say so; a sound file has nothing to note.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "platform/groupwise/store/post_office.h"
#include "platform/members/groupwise_values.h"
#include "tools/postoffice/post_office_builder.h"
#include "tools/postoffice/testing/store_damage.h"

namespace groupwise {
namespace {

using postoffice::Id;
using postoffice::PostOfficeBuilder;
using postoffice::testing::DamagedPages;

postoffice::MessageSpec Mail(const char* subject) {
  postoffice::MessageSpec message;
  message.subject = QString::fromUtf8(subject);
  return message;
}

// Every folder of the user's tree as a path, each with the subjects of its messages.
QStringList Tree(store::PostOffice& office, const QString& userId) {
  QStringList lines;
  const std::optional<store::FolderRecord> top = office.RootFolder(office.FindUser(userId)->id);
  if (!top) return lines;
  std::function<void(const store::FolderRecord&, const QString&)> walk = [&](const store::FolderRecord& folder,
                                                                             const QString& above) {
    const QString path = above.isEmpty() ? folder.name : above + u'/' + folder.name;
    const store::ItemIds items = office.FolderMessages(folder);
    QStringList subjects;
    for (store::RowId id : items.ids) subjects << office.Message(id).subject;
    lines << path + QStringLiteral(": ") + subjects.join(u',') + (items.unchecked.isEmpty() ? "" : " (unchecked)");
    for (store::RowId child : office.ChildFolders(folder.id)) walk(*office.Folder(child), path);
  };
  walk(*top, {});
  return lines;
}

// Users u (top folder "U": "Kept", and "Lost" with "Below" in it) and v (top folder "V").
void BuildMailboxes(const QString& path) {
  PostOfficeBuilder builder(path, QStringLiteral("DAMAGED"));
  const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
  builder.AddUser({QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("v@x"), QStringLiteral("p")});
  builder.AddMessage(builder.AddFolder(builder.RootFolder(u), QStringLiteral("Kept"), 0), Mail("kept"));
  const Id lost = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Lost"), 0);
  builder.AddMessage(lost, Mail("lost"));
  builder.AddMessage(builder.AddFolder(lost, QStringLiteral("Below"), 0), Mail("below"));
  builder.Commit();
}

TEST(DamagedPostOffice, FoldersWithoutAPlaceInTheTreeAreShownUnderTheTopFolder) {
  struct Case {
    const char* label;
    const char* damage;  // SQL
    QStringList tree;
    QStringList notes;
  };
  const QStringList whole = {"U: ", "U/Kept: kept", "U/Lost: lost", "U/Lost/Below: below"};
  const QString placed = QStringLiteral("The folder \"Lost\" had no place in the folder tree (%1); it is shown under \"U\".");
  const Case cases[] = {
      {"sound", "SELECT 1", whole, {}},
      {"parent is itself", "UPDATE folders SET parent = id WHERE name = 'Lost'", whole,
       {placed.arg("its parent is itself")}},
      {"parent missing", "UPDATE folders SET parent = 999999 WHERE name = 'Lost'", whole,
       {placed.arg("its parent folder is missing")}},
      {"parent in another mailbox",
       "UPDATE folders SET parent = (SELECT id FROM folders WHERE name = 'V') WHERE name = 'Lost'", whole,
       {placed.arg("its parent folder is in another mailbox")}},
      {"a second top folder", "UPDATE folders SET parent = NULL WHERE name = 'Lost'", whole,
       {placed.arg("it is a second top folder")}},
      {"parents in a loop", "UPDATE folders SET parent = (SELECT id FROM folders WHERE name = 'Below') WHERE name = 'Lost'",
       whole, {placed.arg("its parent folders form a loop")}},
      {"no top folder", "UPDATE folders SET parent = id WHERE name = 'U'", whole,
       {"The mailbox had no top folder: the folder \"U\" (its parent is itself) is shown as its top folder."}},
  };
  QTemporaryDir dir;
  const QString sound = dir.filePath(QStringLiteral("as built.db"));
  BuildMailboxes(sound);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = dir.filePath(QString::fromUtf8(c.label) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::copy(sound, path));
    postoffice::testing::EditStore(path, QString::fromUtf8(c.damage));
    auto office = store::PostOffice::Open(path);
    EXPECT_EQ(Tree(*office, QStringLiteral("u")), c.tree);
    EXPECT_EQ(office->DamageNotes(office->FindUser(QStringLiteral("u"))->id), c.notes);
    EXPECT_EQ(Tree(*office, QStringLiteral("v")), QStringList{"V: "});
    EXPECT_TRUE(office->DamageNotes(office->FindUser(QStringLiteral("v"))->id).isEmpty());
  }
}

// Thousands of lost folders: the first few are named, the count stands for the rest.
TEST(DamagedPostOffice, ManyLostFoldersAreNotedInFew) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    PostOfficeBuilder builder(path, QStringLiteral("MANY"));
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    for (int i = 0; i < 3000; ++i) builder.AddFolder(builder.RootFolder(u), QStringLiteral("F%1").arg(i), 0);
    builder.Commit();
  }
  postoffice::testing::EditStore(path, QStringLiteral("UPDATE folders SET parent = id WHERE name LIKE 'F%'"));
  auto office = store::PostOffice::Open(path);
  const QStringList notes = office->DamageNotes(office->FindUser(QStringLiteral("u"))->id);
  ASSERT_EQ(notes.size(), 21);
  EXPECT_EQ(notes.last(), "2980 more folders had no place in the folder tree; they are shown under \"U\".");
  EXPECT_EQ(office->ChildFolders(office->RootFolder(office->FindUser(QStringLiteral("u"))->id)->id).size(), 3000u);
}

// What a look-up through an index finds in the file as it stands, and what the table holds.
struct Found {
  int64_t throughIndex;
  int64_t inTable;
  QString quickCheck;
};

Found LookUps(const QString& path, const QString& indexed, const QString& unindexed) {
  sqlite3* db = nullptr;
  Found found{-1, -1, {}};
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    auto single = [&](const QString& sql, auto read) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW)
        read(statement);
      sqlite3_finalize(statement);
    };
    single(indexed, [&](sqlite3_stmt* s) { found.throughIndex = sqlite3_column_int64(s, 0); });
    single(unindexed, [&](sqlite3_stmt* s) { found.inTable = sqlite3_column_int64(s, 0); });
    single(QStringLiteral("PRAGMA quick_check"), [&](sqlite3_stmt* s) {
      found.quickCheck = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    });
  }
  sqlite3_close(db);
  return found;
}

// User u: "Inbox" of 120 messages i0..i119 with the empty "Below" in it, "Kept" of 40 messages
// k0..k39, and a trash of 30 t0..t29. The messages lie in the index in that order, over several
// of its pages.
void BuildFullMailbox(const QString& path) {
  PostOfficeBuilder builder(path, QStringLiteral("FULL"));
  const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
  const Id inbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Inbox"), 0);
  const Id kept = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Kept"), 0);
  builder.AddFolder(inbox, QStringLiteral("Below"), 0);
  for (int i = 0; i < 120; ++i) builder.AddMessage(inbox, Mail(qPrintable(QStringLiteral("i%1").arg(i))));
  for (int i = 0; i < 40; ++i) builder.AddMessage(kept, Mail(qPrintable(QStringLiteral("k%1").arg(i))));
  for (int i = 0; i < 30; ++i) builder.AddToTrash(u, Mail(qPrintable(QStringLiteral("t%1").arg(i))));
  builder.Commit();
}

// The subjects of a folder's messages, or of the trash's.
QStringList Subjects(store::PostOffice& office, const store::ItemIds& items) {
  QStringList subjects;
  for (store::RowId id : items.ids) subjects << office.Message(id).subject;
  return subjects;
}

QStringList Numbered(const char* prefix, int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
  return names;
}

// An index whose keys a damaged byte changed leads SQLite's look-ups past rows without an error,
// and SQLite's quick check passes it: every folder still shows what its table holds, and the
// index that did not agree is noted. The folder tree never goes by its index.
TEST(DamagedPostOffice, ADamagedIndexHidesNoFolderAndNoItem) {
  struct Case {
    const char* label;
    std::function<void(const QString&)> damage;
    // A look-up the damage misleads ("%1" for NOT INDEXED), and what it finds.
    const char* lookUp;
    const char* found;
    bool quickCheckSeesIt;
    QStringList notes;
  };
  const QString noted = QStringLiteral("The post office file %1 is damaged: its index of the items of \"%2\" does not "
                                       "agree with them; they were read without it.");
  QTemporaryDir dir;
  const QString sound = dir.filePath(QStringLiteral("as built.db"));
  BuildFullMailbox(sound);
  const char* inInbox = "FROM messages %1 WHERE folder = (SELECT id FROM folders NOT INDEXED WHERE name = 'Inbox') "
                        "AND in_trash = 0";
  const char* inKept = "FROM messages %1 WHERE folder = (SELECT id FROM folders NOT INDEXED WHERE name = 'Kept') "
                       "AND in_trash = 0";
  const char* inTrash = "FROM messages %1 WHERE user = 1 AND in_trash = 1";
  const char* underInbox =
      "FROM folders %1 WHERE user = 1 AND parent = (SELECT id FROM folders NOT INDEXED WHERE name = 'Inbox')";
  const Case cases[] = {
      {"a folder's key of an item changed",
       [](const QString& p) {
         postoffice::testing::ChangeIndexKey(p, {"messages_by_folder", "subject = 'i60'", 0, "100"});
       },
       inInbox, "count(*)", false, {noted.arg("%1", "Inbox")}},
      {"an item's key led to another row",
       [](const QString& p) {
         postoffice::testing::ChangeIndexKey(
             p, {"messages_by_folder", "subject = 'k5'", 2, "(SELECT id FROM messages WHERE subject = 'i5')"});
       },
       inKept, "sum(id)", false, {noted.arg("%1", "Kept")}},
      {"a trash item's key led to a row outside the trash",
       [](const QString& p) {
         postoffice::testing::ChangeIndexKey(
             p, {"messages_in_trash", "subject = 't14'", 3, "(SELECT id FROM messages WHERE subject = 'i5')"});
       },
       inTrash, "sum(id)", false, {noted.arg("%1", "Trash")}},
      {"a folder's key of its parent changed",
       [](const QString& p) {
         postoffice::testing::ChangeIndexKey(
             p, {"folders_by_parent", "name = 'Below'", 1, "(SELECT id FROM folders WHERE name = 'Kept')"});
       },
       underInbox, "count(*)", false, {}},
      {"an index page that lost entries",
       [](const QString& p) { postoffice::testing::DropIndexEntries(p, "messages_by_folder"); }, inInbox, "count(*)",
       true, {noted.arg("%1", "Inbox"), noted.arg("%1", "Kept")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = dir.filePath(QString::fromUtf8(c.label) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::copy(sound, path));
    c.damage(path);
    const QString lookUp = QStringLiteral("SELECT %1 ").arg(QLatin1String(c.found)) + QLatin1String(c.lookUp);
    const Found found = LookUps(path, lookUp.arg(QString()), lookUp.arg(QStringLiteral("NOT INDEXED")));
    ASSERT_NE(found.throughIndex, found.inTable) << "the damage misleads no look-up";
    EXPECT_EQ(found.quickCheck != QStringLiteral("ok"), c.quickCheckSeesIt) << found.quickCheck.toStdString();

    auto office = store::PostOffice::Open(path);
    const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
    EXPECT_EQ(Tree(*office, QStringLiteral("u")),
              (QStringList{"U: ", "U/Inbox: " + Numbered("i", 120).join(u','), "U/Inbox/Below: ",
                           "U/Kept: " + Numbered("k", 40).join(u',')}));
    const store::ItemIds trash = office->TrashMessages(u);
    EXPECT_EQ(Subjects(*office, trash), Numbered("t", 30));
    EXPECT_EQ(trash.unchecked, QString());
    QStringList notes;
    for (const QString& note : c.notes) notes << note.arg(path);
    EXPECT_EQ(office->DamageNotes(u.id), notes) << office->DamageNotes(u.id).join('\n').toStdString();
  }
}

// A table SQLite cannot read whole leaves no way to check an index against it: what the index
// finds is offered with why it may not be all; where it leads to the damage, the index alone lists
// the folder's items, and only those on the damaged page fail when read.
TEST(DamagedPostOffice, ItemsThatCannotBeCheckedSaySo) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    PostOfficeBuilder builder(path, QStringLiteral("LEAF"));
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    const Id first = builder.AddFolder(builder.RootFolder(u), QStringLiteral("First"), 0);
    const Id second = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Second"), 0);
    // Rows of a page each: the first page of the table holds only the first folder's.
    for (int i = 0; i < 20; ++i) {
      postoffice::MessageSpec message = Mail("first");
      message.bodyPlain = QString(3000, u'f');
      builder.AddMessage(first, message);
    }
    for (int i = 0; i < 20; ++i) builder.AddMessage(second, Mail("second"));
    builder.Commit();
  }
  postoffice::testing::DamagePages(path, "messages", DamagedPages::FirstLeaf);
  auto office = store::PostOffice::Open(path);
  const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
  const std::vector<store::RowId> folders = office->ChildFolders(office->RootFolder(u.id)->id);
  ASSERT_EQ(folders.size(), 2u);

  const store::ItemIds second = office->FolderMessages(*office->Folder(folders[1]));
  EXPECT_EQ(second.ids.size(), 20u);
  EXPECT_EQ(second.unchecked,
            QStringLiteral("The items of this folder could not be checked against the post office file, so some may be "
                           "missing. The post office file %1 cannot be read: it is damaged or not a post office "
                           "(database disk image is malformed).")
                .arg(path));
  // The index alone lists the first folder's items: only the one on the damaged page fails.
  const store::ItemIds first = office->FolderMessages(*office->Folder(folders[0]));
  ASSERT_EQ(first.ids.size(), 20u);
  EXPECT_EQ(first.unchecked, second.unchecked);
  int unread = 0;
  for (const store::RowId id : first.ids) {
    try {
      EXPECT_EQ(office->Message(id).subject, QStringLiteral("first"));
    } catch (const store::StoreError& e) {
      ++unread;
      EXPECT_TRUE(e.text().endsWith(QStringLiteral("(database disk image is malformed)."))) << e.text().toStdString();
    }
  }
  EXPECT_EQ(unread, 1);
}

// A page of the messages table that lost some of its rows while the folders' index still lists
// them: those items cannot be read, and the folder says how many of those it lists; the index is
// not blamed, and the other folder reads whole.
TEST(DamagedPostOffice, ItemsTheTableLostAreCountedOnTheirFolder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    PostOfficeBuilder builder(path, QStringLiteral("LOSTROWS"));
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    const Id alpha = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Alpha"), 0);
    const Id beta = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Beta"), 0);
    // Some rows a page: the table's first page holds a few of Alpha's.
    for (int i = 0; i < 120; ++i) {
      postoffice::MessageSpec message = Mail(qPrintable(QStringLiteral("a%1").arg(i)));
      message.bodyPlain = QString(500, u'a');
      builder.AddMessage(alpha, message);
    }
    for (int i = 0; i < 10; ++i) builder.AddMessage(beta, Mail(qPrintable(QStringLiteral("b%1").arg(i))));
    builder.Commit();
  }
  postoffice::testing::DropIndexEntries(path, "messages");
  const char* alphaItems = "SELECT count(*) FROM messages %1 WHERE folder = (SELECT id FROM folders NOT INDEXED "
                           "WHERE name = 'Alpha')";
  const Found found = LookUps(path, QString::fromLatin1(alphaItems).arg(QString()),
                              QString::fromLatin1(alphaItems).arg(QStringLiteral("NOT INDEXED")));
  ASSERT_EQ(found.throughIndex, 120);
  ASSERT_LT(found.inTable, 120);
  ASSERT_NE(found.quickCheck, QStringLiteral("ok"));

  auto office = store::PostOffice::Open(path);
  const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
  const std::vector<store::RowId> folders = office->ChildFolders(office->RootFolder(u.id)->id);
  ASSERT_EQ(folders.size(), 2u);
  const store::ItemIds alpha = office->FolderMessages(*office->Folder(folders[0]));
  EXPECT_EQ(static_cast<int64_t>(alpha.ids.size()), found.inTable);
  EXPECT_EQ(alpha.unchecked, QStringLiteral("%1 of the 120 items this folder lists cannot be read: the post office "
                                            "file %2 is damaged (its table has lost them).")
                                 .arg(120 - found.inTable)
                                 .arg(path));
  const store::ItemIds beta = office->FolderMessages(*office->Folder(folders[1]));
  EXPECT_EQ(Subjects(*office, beta), Numbered("b", 10));
  EXPECT_EQ(beta.unchecked, QString());
  EXPECT_EQ(office->DamageNotes(u.id), QStringList());
}

// The same for a page of the attachments table: the items are read without the attachments lost,
// and their folder says how many it lists that cannot be read.
TEST(DamagedPostOffice, AttachmentsTheTableLostAreCountedOnTheirFolder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    PostOfficeBuilder builder(path, QStringLiteral("LOSTPARTS"));
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    const Id inbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Inbox"), 0);
    for (int i = 0; i < 30; ++i) {
      postoffice::MessageSpec message = Mail(qPrintable(QStringLiteral("m%1").arg(i)));
      for (int a = 0; a < 4; ++a)
        message.attachments.push_back({QStringLiteral("m%1-a%2").arg(i).arg(a), QByteArray(300, 'c'), {}, {}, nullptr});
      builder.AddMessage(inbox, message);
    }
    builder.AddMessage(builder.AddFolder(builder.RootFolder(u), QStringLiteral("Plain"), 0), Mail("plain"));
    builder.Commit();
  }
  postoffice::testing::DropIndexEntries(path, "attachments");
  const Found found = LookUps(path, QStringLiteral("SELECT count(*) FROM attachments INDEXED BY attachments_by_message "
                                                   "WHERE message > 0"),
                              QStringLiteral("SELECT count(*) FROM attachments NOT INDEXED"));
  ASSERT_EQ(found.throughIndex, 120);
  ASSERT_LT(found.inTable, 120);

  auto office = store::PostOffice::Open(path);
  const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
  const std::vector<store::RowId> folders = office->ChildFolders(office->RootFolder(u.id)->id);
  ASSERT_EQ(folders.size(), 2u);
  const store::ItemIds inbox = office->FolderMessages(*office->Folder(folders[0]));
  EXPECT_EQ(inbox.ids.size(), 30u);
  EXPECT_EQ(inbox.unchecked, QStringLiteral("%1 attachments of this folder's items cannot be read: the post office "
                                            "file %2 is damaged (its table has lost them).")
                                 .arg(120 - found.inTable)
                                 .arg(path));
  int64_t read = 0;
  for (const store::RowId id : inbox.ids) read += static_cast<int64_t>(office->Attachments(office->Message(id)).size());
  EXPECT_EQ(read, found.inTable);
  EXPECT_EQ(office->FolderMessages(*office->Folder(folders[1])).unchecked, QString());
}

// User u: "Inbox" of 30 messages m0..m29 with the attachments a0..a3 each, and "Contacts" of 60
// entries e0..e59; the system address book holds U's own entry and s0..s19. Rows of attachments
// and entries take a good part of a page each, so that their tables span many pages.
void BuildBooksAndAttachments(const QString& path) {
  PostOfficeBuilder builder(path, QStringLiteral("PARTS"));
  const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
  const Id inbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Inbox"), 0);
  for (int i = 0; i < 30; ++i) {
    postoffice::MessageSpec message = Mail(qPrintable(QStringLiteral("m%1").arg(i)));
    for (int a = 0; a < 4; ++a)
      message.attachments.push_back({QStringLiteral("m%1-a%2").arg(i).arg(a), QByteArray(1500, 'c'), {}, {}, nullptr});
    builder.AddMessage(inbox, message);
  }
  const Id contacts = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Contacts"), folder_type::kContacts);
  for (int i = 0; i < 60; ++i)
    builder.AddEntry(builder.FolderAddressBook(contacts),
                     {QStringLiteral("e%1").arg(i), {}, {}, {}, QByteArray(1500, 'p')});
  for (int i = 0; i < 20; ++i) builder.AddEntry(builder.SystemAddressBook(), {QStringLiteral("s%1").arg(i), {}, {}, {}, {}});
  builder.Commit();
}

// Each message of the Inbox with its attachments' names, the Contacts' entries and the system
// address book's, as U reads them; a list that could not be checked says so.
QStringList Parts(store::PostOffice& office) {
  const store::UserRecord u = *office.FindUser(QStringLiteral("u"));
  QStringList lines;
  auto entries = [&](const QString& label, const store::ItemIds& items) {
    QStringList names;
    for (store::RowId id : items.ids) names << office.Entry(id).displayText;
    lines << label + QStringLiteral(": ") + names.join(u',') + (items.unchecked.isEmpty() ? "" : " (unchecked)");
  };
  for (store::RowId id : office.ChildFolders(office.RootFolder(u.id)->id)) {
    const store::FolderRecord folder = *office.Folder(id);
    if (folder.addressBook) {
      entries(folder.name, office.Entries(*folder.addressBook, u.id, folder.name));
      continue;
    }
    const store::ItemIds messages = office.FolderMessages(folder);
    if (!messages.unchecked.isEmpty()) lines << folder.name + QStringLiteral(" (unchecked)");
    for (store::RowId message : messages.ids) {
      const store::MessageRecord record = office.Message(message);
      QStringList names;
      for (const store::AttachmentRecord& attachment : office.Attachments(record)) names << attachment.name;
      lines << record.subject + QStringLiteral(": ") + names.join(u',');
    }
  }
  const store::AddressBookRecord system = *office.SystemAddressBook();
  entries(QStringLiteral("System"), office.Entries(system.id, u.id, system.name));
  return lines;
}

QStringList WholeParts() {
  QStringList lines;
  for (int i = 0; i < 30; ++i) {
    QStringList names;
    for (int a = 0; a < 4; ++a) names << QStringLiteral("m%1-a%2").arg(i).arg(a);
    lines << QStringLiteral("m%1: ").arg(i) + names.join(u',');
  }
  lines << QStringLiteral("Contacts: ") + Numbered("e", 60).join(u',');
  lines << QStringLiteral("System: U,") + Numbered("s", 20).join(u',');
  return lines;
}

// The entries of an address book and the attachments of a message go by their own indexes: one
// that a damaged byte misleads hides none of them, and is noted.
TEST(DamagedPostOffice, ADamagedIndexHidesNoEntryAndNoAttachment) {
  struct Case {
    const char* label;
    // Without a row: a page of the index that lost entries.
    postoffice::testing::IndexKeyChange damage;
    const char* lookUp;  // misled by the damage ("%1" for NOT INDEXED)
    QStringList lists;   // whose notes say their index did not agree; empty: some, whichever the damage met
  };
  const char* ofContacts = "SELECT sum(id) FROM entries %1 WHERE book = "
                           "(SELECT address_book FROM folders NOT INDEXED WHERE name = 'Contacts')";
  const char* ofM7 = "SELECT sum(id) FROM attachments %1 WHERE message = "
                     "(SELECT id FROM messages NOT INDEXED WHERE subject = 'm7')";
  const Case cases[] = {
      {"an entry's book changed", {"entries_by_book", "display_text = 'e30'", 0, "100"}, ofContacts,
       {"items of \"Contacts\""}},
      {"an entry's key led to an entry of another book",
       {"entries_by_book", "display_text = 'e3'", 2, "(SELECT id FROM entries WHERE display_text = 's3')"}, ofContacts,
       {"items of \"Contacts\""}},
      {"an index page of entries that lost some", {"entries_by_book", nullptr, 0, nullptr}, ofContacts, {}},
      // A key out of order misleads the look-up of the next message as well.
      {"an attachment's message changed", {"attachments_by_message", "name = 'm7-a2'", 0, "100"}, ofM7,
       {"attachments of \"m7\"", "attachments of \"m8\""}},
      {"an attachment's key led to another message's",
       {"attachments_by_message", "name = 'm7-a0'", 2, "(SELECT id FROM attachments WHERE name = 'm9-a0')"}, ofM7,
       {"attachments of \"m7\""}},
      {"an index page of attachments that lost some", {"attachments_by_message", nullptr, 0, nullptr},
       "SELECT count(*) FROM attachments %1 WHERE message > 0", {}},
  };
  QTemporaryDir dir;
  const QString sound = dir.filePath(QStringLiteral("as built.db"));
  BuildBooksAndAttachments(sound);
  {
    auto office = store::PostOffice::Open(sound);
    EXPECT_EQ(Parts(*office), WholeParts());
    EXPECT_TRUE(office->DamageNotes(office->FindUser(QStringLiteral("u"))->id).isEmpty());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = dir.filePath(QString::fromUtf8(c.label) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::copy(sound, path));
    if (c.damage.row)
      postoffice::testing::ChangeIndexKey(path, c.damage);
    else
      postoffice::testing::DropIndexEntries(path, c.damage.index);
    const QString lookUp = QString::fromUtf8(c.lookUp);
    const Found found = LookUps(path, lookUp.arg(QString()), lookUp.arg(QStringLiteral("NOT INDEXED")));
    ASSERT_NE(found.throughIndex, found.inTable) << "the damage misleads no look-up";

    auto office = store::PostOffice::Open(path);
    EXPECT_EQ(Parts(*office), WholeParts());
    const QStringList notes = office->DamageNotes(office->FindUser(QStringLiteral("u"))->id);
    QStringList expected;
    for (const QString& list : c.lists)
      expected << QStringLiteral("The post office file %1 is damaged: its index of the %2 does not agree with them; "
                                 "they were read without it.")
                      .arg(path, list);
    if (c.lists.isEmpty()) {
      EXPECT_FALSE(notes.isEmpty());
      for (const QString& note : notes) EXPECT_TRUE(note.contains(QLatin1String("does not agree"))) << note.toStdString();
    } else {
      EXPECT_EQ(notes, expected) << notes.join(u'\n').toStdString();
    }
  }
}

// A table of entries or attachments SQLite cannot read whole leaves their indexes unchecked: an
// address book offers what its index finds with why it may not be all, and so does every folder
// of messages, whose attachments could not be checked.
TEST(DamagedPostOffice, EntriesAndAttachmentsThatCannotBeCheckedSaySo) {
  QTemporaryDir dir;
  const QString sound = dir.filePath(QStringLiteral("as built.db"));
  BuildBooksAndAttachments(sound);
  const QString malformed = QStringLiteral(
      "The items of this folder could not be checked against the post office file, so some may be missing. The post "
      "office file %1 cannot be read: it is damaged or not a post office (database disk image is malformed).");
  for (const char* table : {"entries", "attachments"}) {
    SCOPED_TRACE(table);
    const QString path = dir.filePath(QString::fromUtf8(table) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::copy(sound, path));
    postoffice::testing::DamagePages(path, table, DamagedPages::FirstLeaf);
    auto office = store::PostOffice::Open(path);
    const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
    const std::vector<store::RowId> folders = office->ChildFolders(office->RootFolder(u.id)->id);
    ASSERT_EQ(folders.size(), 2u);
    const store::FolderRecord inbox = *office->Folder(folders[0]);
    const store::FolderRecord contacts = *office->Folder(folders[1]);
    const store::ItemIds messages = office->FolderMessages(inbox);
    const store::ItemIds entries = office->Entries(*contacts.addressBook, u.id, contacts.name);
    const bool entriesDamaged = QLatin1String(table) == QLatin1String("entries");
    EXPECT_EQ(entries.ids.size(), 60u);
    EXPECT_EQ(entries.unchecked, entriesDamaged ? malformed.arg(path) : QString());
    EXPECT_EQ(messages.ids.size(), 30u);
    EXPECT_EQ(messages.unchecked, entriesDamaged ? QString() : malformed.arg(path));
    // What the index leads to is read where the table can be read.
    if (!entriesDamaged) {
      EXPECT_EQ(office->Attachments(office->Message(messages.ids.back())).size(), 4u);
    }
  }
}

// Another program's change to the file after a census is no damage: the next look-up counts anew.
TEST(DamagedPostOffice, ItemsAddedByAnotherProgramAreNoDamage) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  BuildFullMailbox(path);
  auto office = store::PostOffice::Open(path);
  const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
  const store::FolderRecord inbox = *office->Folder(office->ChildFolders(office->RootFolder(u.id)->id).front());
  ASSERT_EQ(office->FolderMessages(inbox).ids.size(), 120u);
  postoffice::testing::EditStore(
      path, QStringLiteral("INSERT INTO messages(user, folder, in_trash, position, item_id, class_name, box_type, "
                           "subject, sender_display, sender_name, sender_address, sender_type, exclude, mail_flag, "
                           "priority, body_plain, body_rtf) SELECT user, folder, 0, 100000, 'late', class_name, "
                           "box_type, 'late', '', '', '', '', 0, 1, 2, '', '' FROM messages WHERE subject = 'i0'"));
  const QStringList subjects = Subjects(*office, office->FolderMessages(inbox));
  EXPECT_EQ(subjects, Numbered("i", 120) << QStringLiteral("late"));
  EXPECT_TRUE(office->DamageNotes(u.id).isEmpty());
}

// Items whose parts (recipients, categories, an entry's fields) lie on a page of their table that
// lost some of its rows: SQLite reads the rest without an error, and only its check of the table
// finds the loss. The check reads every page of those tables: it runs beside the lists, and every
// list of items that may lack some of their parts says so once read, the lists of the other kind
// and the empty lists do not; a sound file says nothing.
TEST(DamagedPostOffice, ItemsWhosePartsMayBeLostSaySo) {
  QTemporaryDir dir;
  const QString sound = dir.filePath(QStringLiteral("as built.db"));
  {
    PostOfficeBuilder builder(sound, QStringLiteral("PARTS"));
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    const Id inbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Inbox"), 0);
    builder.AddFolder(builder.RootFolder(u), QStringLiteral("Empty"), 0);
    for (int i = 0; i < 40; ++i) {
      postoffice::MessageSpec message = Mail(qPrintable(QStringLiteral("m%1").arg(i)));
      for (int r = 0; r < 5; ++r)
        message.recipients.push_back({QStringLiteral("Reader %1 %2").arg(i).arg(r), QStringLiteral("r%1@x").arg(r)});
      message.categories = QStringList{QStringLiteral("Blue %1").arg(i), QStringLiteral("Green %1").arg(i)};
      builder.AddMessage(inbox, message);
    }
    builder.AddToTrash(u, Mail("gone"));
    const Id contacts = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Contacts"), folder_type::kContacts);
    for (int i = 0; i < 40; ++i)
      builder.AddEntry(builder.FolderAddressBook(contacts),
                       {QStringLiteral("e%1").arg(i),
                        {},
                        {{QStringLiteral("Given Name"), QStringLiteral("Given %1").arg(i)},
                         {QStringLiteral("E-mail Address"), QStringLiteral("e%1@x").arg(i)}},
                        {QStringLiteral("Friends %1").arg(i)},
                        {}});
    builder.Commit();
  }
  const QString lost = QStringLiteral("The post office file %1 is damaged: its table %2 fails SQLite's check (");
  struct Case {
    const char* table;  // nullptr for the sound file
    const char* parts;
    bool ofMessages;
  };
  for (const Case& c : {Case{nullptr, nullptr, false}, Case{"recipients", "recipients", true},
                        Case{"message_categories", "categories", true}, Case{"entry_fields", "fields", false},
                        Case{"entry_categories", "categories", false}}) {
    SCOPED_TRACE(c.table ? c.table : "sound");
    QString path = sound;
    if (c.table) {
      path = dir.filePath(QString::fromUtf8(c.table) + QStringLiteral(".db"));
      ASSERT_TRUE(QFile::copy(sound, path));
      postoffice::testing::DropIndexEntries(path, c.table);
    }
    auto office = store::PostOffice::Open(path);
    const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
    const std::vector<store::RowId> folders = office->ChildFolders(office->RootFolder(u.id)->id);
    ASSERT_EQ(folders.size(), 3u);
    const store::FolderRecord contacts = *office->Folder(folders[2]);
    const store::ItemIds inbox = office->FolderMessages(*office->Folder(folders[0]));
    const store::ItemIds empty = office->FolderMessages(*office->Folder(folders[1]));
    const store::ItemIds trash = office->TrashMessages(u);
    const store::ItemIds entries = office->Entries(*contacts.addressBook, u.id, contacts.name);
    EXPECT_EQ(inbox.ids.size(), 40u);
    EXPECT_EQ(entries.ids.size(), 40u);
    EXPECT_EQ(empty.unchecked, QString());
    const QString said = c.table ? lost.arg(path, QLatin1String(c.table)) : QString();
    const QString end = c.table ? QStringLiteral("), so items of this folder may lack some of their %1.").arg(c.parts)
                                : QString();
    for (const store::ItemIds* list : {&inbox, &trash, &entries}) {
      // The check runs beside the lists: none waits for it, each is told what it found once read.
      EXPECT_EQ(list->unchecked, QString());
      const QString found = list->foundLater ? list->foundLater() : QString();
      const bool damaged = c.table && c.ofMessages == (list != &entries);
      if (!damaged) {
        EXPECT_EQ(found, QString());
        continue;
      }
      EXPECT_TRUE(found.startsWith(said) && found.endsWith(end)) << found.toStdString() << "\n" << said.toStdString();
    }
    EXPECT_FALSE(empty.foundLater) << "an empty list lacks nothing";
  }
}

// Messages that name a folder the file does not hold (SQLite's check passes such a file) are in
// no folder's list: the first Mailbox folder of their own user shows them after its own items and
// says so; another user's, another Mailbox folder and the other folders show only their own.
TEST(DamagedPostOffice, MessagesOfAMissingFolderAreShownInTheMailboxAndSaySo) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    PostOfficeBuilder builder(path, QStringLiteral("HOMELESS"));
    for (const char* user : {"u", "v"}) {
      const QString name = QString::fromLatin1(user);
      const Id id = builder.AddUser({name, name.toUpper(), name + QStringLiteral("@x"), QStringLiteral("p")});
      const Id mailbox = builder.AddFolder(builder.RootFolder(id), QStringLiteral("Mailbox"), folder_type::kMailbox);
      builder.AddFolder(builder.RootFolder(id), QStringLiteral("Second"), folder_type::kMailbox);
      const Id kept = builder.AddFolder(mailbox, QStringLiteral("Kept"), 0);
      builder.AddFolder(builder.RootFolder(id), QStringLiteral("Sent Items"), folder_type::kSentItems);
      builder.AddMessage(mailbox, Mail(qPrintable(name + QStringLiteral("-own"))));
      for (int i = 0; i < 4; ++i) builder.AddMessage(kept, Mail(qPrintable(name + QStringLiteral("-k%1").arg(i))));
      postoffice::MessageSpec sent = Mail(qPrintable(name + QStringLiteral("-sent")));
      sent.boxType = box_type::kOutgoing;
      builder.AddMessage(kept, sent);
    }
    builder.Commit();
  }
  auto sound = store::PostOffice::Open(path);
  EXPECT_EQ(Tree(*sound, QStringLiteral("u")),
            QStringList({"U: ", "U/Mailbox: u-own", "U/Mailbox/Kept: u-k0,u-k1,u-k2,u-k3,u-sent", "U/Second: ",
                         "U/Sent Items: "}));
  sound.reset();
  postoffice::testing::EditStore(
      path, QStringLiteral("UPDATE messages SET folder = 999 WHERE subject IN ('u-k1', 'u-k3', 'u-sent', 'v-k0')"));
  auto office = store::PostOffice::Open(path);
  // What the Mailbox's listings leave to Sent Items goes there.
  EXPECT_EQ(Tree(*office, QStringLiteral("u")),
            QStringList({"U: ", "U/Mailbox: u-own,u-k1,u-k3 (unchecked)", "U/Mailbox/Kept: u-k0,u-k2", "U/Second: ",
                         "U/Sent Items: "}));
  const std::vector<store::RowId> folders = office->ChildFolders(office->RootFolder(office->FindUser("u")->id)->id);
  ASSERT_EQ(folders.size(), 3u);
  const QString shown = QStringLiteral("%1 of this mailbox %2 a folder that the post office file %3 does not hold; %4 "
                                       "shown in this folder.");
  EXPECT_EQ(office->FolderMessages(*office->Folder(folders[0])).unchecked, shown.arg("2 items", "name", path, "they are"));
  const store::ItemIds sentItems = office->SentItemsMessages(*office->Folder(folders[2]));
  EXPECT_EQ(Subjects(*office, sentItems), QStringList{"u-sent"});
  EXPECT_EQ(sentItems.unchecked, shown.arg("1 item", "names", path, "it is"));
  EXPECT_EQ(Tree(*office, QStringLiteral("v")),
            QStringList({"V: ", "V/Mailbox: v-own,v-k0 (unchecked)", "V/Mailbox/Kept: v-k1,v-k2,v-k3,v-sent",
                         "V/Second: ", "V/Sent Items: "}));
}

// The messages that name a missing folder are found through the index of that folder, not by
// reading every message of the file: a page of another user's messages that cannot be read keeps
// none of u's listings from showing them.
TEST(DamagedPostOffice, MessagesOfAMissingFolderAreFoundWithoutReadingEveryMessage) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    PostOfficeBuilder builder(path, QStringLiteral("HOMELESS"));
    const Id v = builder.AddUser({QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("v@x"), QStringLiteral("p")});
    const Id elsewhere = builder.AddFolder(builder.RootFolder(v), QStringLiteral("Elsewhere"), 0);
    // A row a page: the table's first page holds only v's.
    postoffice::MessageSpec large = Mail("v");
    large.bodyPlain = QString(3000, u'v');
    for (int i = 0; i < 20; ++i) builder.AddMessage(elsewhere, large);
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    const Id mailbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Mailbox"), folder_type::kMailbox);
    builder.AddFolder(builder.RootFolder(u), QStringLiteral("Sent Items"), folder_type::kSentItems);
    for (const char* subject : {"own", "lost", "kept"}) builder.AddMessage(mailbox, Mail(subject));
    postoffice::MessageSpec sent = Mail("sent");
    sent.boxType = box_type::kOutgoing;
    builder.AddMessage(mailbox, sent);
    builder.Commit();
  }
  postoffice::testing::EditStore(path, QStringLiteral("UPDATE messages SET folder = 999 WHERE subject IN ('lost', 'sent')"));
  auto office = store::PostOffice::Open(path);
  const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
  const std::vector<store::RowId> folders = office->ChildFolders(office->RootFolder(u.id)->id);
  ASSERT_EQ(folders.size(), 2u);
  const QString shown = QStringLiteral("1 item of this mailbox names a folder that the post office file %1 does not "
                                       "hold; it is shown in this folder.")
                            .arg(path);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "sound" : "another user's page damaged");
    if (round == 1) {
      postoffice::testing::DamagePages(path, "messages", DamagedPages::FirstLeaf);
      // A change of its own makes the open file be read anew, whenever the damage came.
      postoffice::testing::EditStore(path, QStringLiteral("UPDATE meta SET value = value WHERE key = 'name'"));
    }
    const store::ItemIds mailbox = office->FolderMessages(*office->Folder(folders[0]));
    EXPECT_EQ(Subjects(*office, mailbox), QStringList({"own", "kept", "lost"}));
    EXPECT_EQ(mailbox.unchecked, shown);
    const store::ItemIds sentItems = office->SentItemsMessages(*office->Folder(folders[1]));
    EXPECT_EQ(Subjects(*office, sentItems), QStringList{"sent"});
    EXPECT_EQ(sentItems.unchecked, shown);
  }
}

// A folder whose row can be read only as far as its place in the tree (its name's pages damaged)
// is shown where it sits, under a name that says so, with its items and sub-folders; its list says
// why. The other folders read as before, Sent Items with the mailbox's sent items.
TEST(DamagedPostOffice, AFolderWhoseNameCannotBeReadIsShownWithItsItemsAndSaysWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    PostOfficeBuilder builder(path, QStringLiteral("UNNAMED"));
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    const Id damaged = builder.AddFolder(builder.RootFolder(u), QString(12000, u'n'), folder_type::kPersonal);
    builder.AddMessage(damaged, Mail("d0"));
    builder.AddMessage(damaged, Mail("d1"));
    builder.AddMessage(builder.AddFolder(damaged, QStringLiteral("Below"), 0), Mail("b0"));
    builder.AddMessage(builder.AddFolder(builder.RootFolder(u), QStringLiteral("Kept"), 0), Mail("k0"));
    const Id mailbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Mailbox"), folder_type::kMailbox);
    postoffice::MessageSpec out = Mail("out");
    out.boxType = box_type::kOutgoing;
    builder.AddMessage(mailbox, out);
    builder.AddMessage(builder.AddFolder(builder.RootFolder(u), QStringLiteral("Sent Items"), folder_type::kSentItems),
                       Mail("s0"));
    builder.Commit();
  }
  postoffice::testing::DamagePages(path, "folders", DamagedPages::Overflow);
  auto office = store::PostOffice::Open(path);
  const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
  const std::vector<store::RowId> folders = office->ChildFolders(office->RootFolder(u.id)->id);
  ASSERT_EQ(folders.size(), 4u);
  const QString name = QStringLiteral("Folder %1 (its name cannot be read)").arg(folders[0]);
  EXPECT_EQ(Tree(*office, QStringLiteral("u")),
            QStringList({"U: ", "U/" + name + ": d0,d1 (unchecked)", "U/" + name + "/Below: b0", "U/Kept: k0",
                         "U/Mailbox: out", "U/Sent Items: s0"}));
  // Sent Items looks for the mailbox folders by their types: the one type that cannot be read is
  // the unnamed folder's alone.
  const store::ItemIds sentItems = office->SentItemsMessages(*office->Folder(folders[3]));
  EXPECT_EQ(Subjects(*office, sentItems), QStringList({"out", "s0"}));
  EXPECT_EQ(sentItems.unchecked, QString());
  EXPECT_EQ(office->FolderMessages(*office->Folder(folders[0])).unchecked,
            QStringLiteral("The name and type of this folder cannot be read; it is shown as \"%1\". The post office "
                           "file %2 cannot be read: it is damaged or not a post office (database disk image is "
                           "malformed).")
                .arg(name, path));
}

// A folder whose row can be read only as far as its mailbox (its parent's value damaged) cannot be
// placed where it sat: it is shown under the top folder with its items and sub-folders, under a
// name that says its own cannot be read, and noted. The other folders read as before, Sent Items
// with the mailbox's sent items, and so does the other mailbox.
TEST(DamagedPostOffice, AFolderWhoseParentCannotBeReadIsShownUnderTheTopFolder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  {
    PostOfficeBuilder builder(path, QStringLiteral("UNPLACED"));
    const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    builder.AddUser({QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("v@x"), QStringLiteral("p")});
    const Id lost = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Lost"), 0);
    builder.AddMessage(lost, Mail("lost"));
    builder.AddMessage(builder.AddFolder(lost, QStringLiteral("Below"), 0), Mail("below"));
    const Id mailbox = builder.AddFolder(builder.RootFolder(u), QStringLiteral("Mailbox"), folder_type::kMailbox);
    postoffice::MessageSpec out = Mail("out");
    out.boxType = box_type::kOutgoing;
    builder.AddMessage(mailbox, out);
    builder.AddMessage(builder.AddFolder(builder.RootFolder(u), QStringLiteral("Sent Items"), folder_type::kSentItems),
                       Mail("sent"));
    builder.Commit();
  }
  constexpr int kParentColumn = 2;
  postoffice::testing::DamageRowValue(path, {"folders", "name = 'Lost'", kParentColumn});
  auto office = store::PostOffice::Open(path);
  const store::UserRecord u = *office->FindUser(QStringLiteral("u"));
  const std::vector<store::RowId> folders = office->ChildFolders(office->RootFolder(u.id)->id);
  ASSERT_EQ(folders.size(), 3u);
  const QString name = QStringLiteral("Folder %1 (its name cannot be read)").arg(folders[2]);
  EXPECT_EQ(Tree(*office, QStringLiteral("u")), QStringList({"U: ", "U/Mailbox: out", "U/Sent Items: sent",
                                                             "U/" + name + ": lost (unchecked)",
                                                             "U/" + name + "/Below: below"}));
  EXPECT_EQ(office->DamageNotes(u.id),
            QStringList{QStringLiteral("The folder \"%1\" had no place in the folder tree (its parent folder cannot be "
                                       "read); it is shown under \"U\".")
                            .arg(name)});
  EXPECT_EQ(Subjects(*office, office->SentItemsMessages(*office->Folder(folders[1]))), QStringList({"out", "sent"}));
  EXPECT_EQ(Tree(*office, QStringLiteral("v")), QStringList{"V: "});
  EXPECT_TRUE(office->DamageNotes(office->FindUser(QStringLiteral("v"))->id).isEmpty());
}

}  // namespace
}  // namespace groupwise
