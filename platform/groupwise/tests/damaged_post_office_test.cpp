// Post office files with damage: folders that have no place in their tree are placed under the
// mailbox's top folder with all they hold, and noted; a file SQLite's check finds damaged opens
// with a note that says so; a sound file has nothing to note.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "platform/groupwise/store/post_office.h"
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
    QStringList subjects;
    for (store::RowId id : office.FolderMessages(folder.id)) subjects << office.Message(id).subject;
    lines << path + QStringLiteral(": ") + subjects.join(u',');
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

// SQLite's check at the opening: damage that the readers' queries would pass over without an
// error is noted, while the file still opens and what can be read is read.
TEST(DamagedPostOffice, DamageSqlitesCheckFindsIsNoted) {
  struct Case {
    const char* label;
    std::function<void(const QString&)> damage;
    bool noted;
  };
  const Case cases[] = {
      {"sound", [](const QString&) {}, false},
      {"an index that lost entries", [](const QString& p) { postoffice::testing::DropIndexEntries(p, "messages_by_folder"); },
       true},
      {"large values of messages",
       [](const QString& p) { postoffice::testing::DamagePages(p, "messages", DamagedPages::Overflow); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("po.db"));
    {
      PostOfficeBuilder builder(path, QStringLiteral("CHECKED"));
      const Id u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
      for (int i = 0; i < 200; ++i) {
        postoffice::MessageSpec message = Mail("m");
        message.bodyPlain = QString(i % 10 == 0 ? 20000 : 10, u'b');
        builder.AddMessage(builder.RootFolder(u), message);
      }
      builder.Commit();
    }
    c.damage(path);
    auto office = store::PostOffice::Open(path);
    const QStringList notes = office->DamageNotes(office->FindUser(QStringLiteral("u"))->id);
    if (!c.noted) {
      EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("The post office file %1 is damaged (").arg(path))) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].endsWith(QStringLiteral("): some of its items may be missing or wrong."))) << notes[0].toStdString();
    EXPECT_LT(notes[0].size(), 1500);
  }
}

}  // namespace
}  // namespace groupwise
