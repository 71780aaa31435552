// Listings and transfers of folders whose items cannot all be read: every readable item still
// goes to Tidemark, the folder ends as failed with what was not read and why, and nothing the
// folder counted goes missing without a word. A damaged index hides nothing; what GroupWise read
// around is noted at the walks of the tree, with the folders it placed in the tree.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "platform/groupwise/register.h"
#include "platform/groupwise/testing.h"
#include "platform/members/groupwise.h"
#include "reader/session/tests/routines_fixture.h"
#include "tools/postoffice/post_office_builder.h"
#include "tools/postoffice/testing/store_damage.h"

namespace reader::testing {
namespace {

namespace gwt = groupwise::testing;
namespace member = groupwise::member;
using groupwise::ObjectKind;
using postoffice::Id;
using postoffice::PostOfficeBuilder;

// The listing's rows or the transfer's summaries, with the route's result and error text.
struct Walked {
  bool read;
  QString errorText;
  QStringList items;
  std::vector<int> counts;
};

using Route = std::function<Walked(CQvGWSession&, CapturingSink&, const QString& path)>;

Walked List(CQvGWSession& session, CapturingSink& sink, const QString& path) {
  sink.Clear();
  Walked walked;
  walked.read = session.FillAllItems(path, walked.errorText);
  for (const ST_GW_LIST_ROW& row : sink.Rows()) walked.items << SlotText(row.subject);
  walked.counts = sink.Counts();
  return walked;
}

Walked Transfer(CQvGWSession& session, CapturingSink& sink, const QString& path) {
  sink.Clear();
  Walked walked;
  walked.read = session.GetAllItemFromFolder(path, walked.errorText);
  for (const ST_GW_ITEM_INFO_MSG& info : sink.Infos()) walked.items << SlotText(info.subject);
  walked.counts = sink.Counts();
  return walked;
}

const std::pair<const char*, Route> kRoutes[] = {{"listing", List}, {"transfer", Transfer}};

class FolderReadFailureTest : public RoutinesTest {
 protected:
  void SetUp() override {
    RoutinesTest::SetUp();
    LoginAs("ann");
  }
};

// GroupWise failing one step of a folder's walk: the folder fails with GroupWise's text, and an
// item it could not read is counted, not skipped in silence.
TEST_F(FolderReadFailureTest, AFailedStepFailsTheFolderWithItsText) {
  struct Case {
    const char* label;
    ObjectKind kind;
    com::DispId member;
    const char* path;
    QString failure;
    int emptyRows = 0;  // the listing still shows a row, without a name, for each entry that did not come
  };
  const Case cases[] = {
      {"no messages", ObjectKind::Folder, member::folder::kMessages, "Mailbox",
       "The items of this folder cannot be read. gone"},
      {"no count", ObjectKind::MessageCollection, member::messages::kCount, "Mailbox",
       "The items of this folder cannot be read. gone"},
      {"no message", ObjectKind::MessageCollection, member::messages::kItem, "Mailbox",
       "5 of the 5 items of this folder cannot be read. gone"},
      {"no address book", ObjectKind::Folder, member::folder::kAddressBook, "Contacts",
       "The items of this folder cannot be read. gone"},
      {"no entry", ObjectKind::EntryCollection, member::entries::kItem, "Contacts",
       "3 of the 3 items of this folder cannot be read. gone", 3},
      {"no trash entries", ObjectKind::Trash, member::trash::kEntries, "Trash",
       "The items of this folder cannot be read. gone"},
      {"no trash message", ObjectKind::TrashEntry, member::trash_entry::kMessage, "Trash",
       "2 of the 2 items of this folder cannot be read. gone"},
  };
  for (const Case& c : cases) {
    for (const auto& [route, walk] : kRoutes) {
      SCOPED_TRACE(std::string(c.label) + ", " + route);
      gwt::InjectFault(c.kind, c.member, {gwt::FaultType::DispatchError, QStringLiteral("gone")});
      const QString path = std::string(c.path) == "Trash" ? TrashPath("Ann Ames") : Path({"Ann Ames", c.path});
      const Walked walked = walk(session, sink, path);
      gwt::ClearFaults();
      EXPECT_FALSE(walked.read);
      EXPECT_EQ(walked.errorText, c.failure);
      const bool listing = std::string(route) == "listing";
      EXPECT_EQ(walked.items, QStringList(listing ? c.emptyRows : 0, QString()));
      // A folder read whole after one that was not starts afresh.
      const Walked again = walk(session, sink, path);
      EXPECT_TRUE(again.read) << again.errorText.toStdString();
      EXPECT_EQ(again.errorText, QString());
    }
  }
}

// A caching mailbox of Ann's that each test builds and damages, and a session that logs in to it.
class DamagedPostOfficeFolders : public ::testing::Test {
 protected:
  DamagedPostOfficeFolders() {
    groupwise::Register();
    QDir().mkpath(mailbox_);
    session.setGuiWindowTitle(QStringLiteral("bridge-title"));
    session.setNotificationSink(&sink);
  }

  Id AddAnn(PostOfficeBuilder& builder) {
    return builder.AddUser({QStringLiteral("ann"), QStringLiteral("Ann"), QStringLiteral("ann@x"),
                            QString::fromLatin1(kPassword)});
  }

  void LogIn() {
    QString error;
    ASSERT_TRUE(session.OfflineLogin(QStringLiteral("ann"), QString::fromLatin1(kPassword), mailbox_, error, 10))
        << error.toStdString();
  }

  QTemporaryDir dir_;
  const QString mailbox_ = dir_.filePath(QStringLiteral("caching"));
  const QString store_ = PostOfficeBuilder::MailboxStorePath(mailbox_);
  QTemporaryDir logFolder_;
  CQvGWSession session{logFolder_.path()};
  CapturingSink sink;
};

// A post office file damaged where the large values of some messages lie: the folder announces
// all of its messages, the readable ones are listed and transferred, and the folder fails with
// how many could not be read and SQLite's word on why.
TEST_F(DamagedPostOfficeFolders, ReadableItemsGoOnAndTheRestAreCounted) {
  QStringList readable;
  {
    PostOfficeBuilder builder(store_, QStringLiteral("DAMAGED"));
    const Id user = AddAnn(builder);
    const Id inbox = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Inbox"), 0);
    for (int i = 0; i < 60; ++i) {
      postoffice::MessageSpec message;
      message.subject = QStringLiteral("m%1").arg(i);
      const bool large = i % 10 == 3;
      message.bodyPlain = QString(large ? 20000 : 100, u'b');
      if (!large) readable << message.subject;
      builder.AddMessage(inbox, message);
    }
    builder.Commit();
  }
  postoffice::testing::DamagePages(store_, "messages", postoffice::testing::DamagedPages::Overflow);

  // The login reads no large values: the damage shows where they are read.
  ASSERT_NO_FATAL_FAILURE(LogIn());
  EXPECT_TRUE(session.TakePostOfficeDamage().isEmpty());

  const QString failure =
      QStringLiteral("6 of the 60 items of this folder cannot be read. The post office file %1 cannot be read: it is "
                     "damaged or not a post office (database disk image is malformed).")
          .arg(store_);
  for (const auto& [route, walk] : kRoutes) {
    SCOPED_TRACE(route);
    const Walked walked = walk(session, sink, Path({"Ann", "Inbox"}));
    EXPECT_FALSE(walked.read);
    EXPECT_EQ(walked.errorText, failure);
    EXPECT_EQ(walked.counts, std::vector<int>{60});
    EXPECT_EQ(walked.items, readable);
  }
}

// A folder whose parent is missing is walked under the top folder, its items listed, and the
// login notes it.
TEST_F(DamagedPostOfficeFolders, AFolderWithoutAPlaceIsWalkedUnderTheTopFolderAndNoted) {
  {
    PostOfficeBuilder builder(store_, QStringLiteral("LOST"));
    const Id user = AddAnn(builder);
    const Id inbox = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Inbox"), 0);
    postoffice::MessageSpec message;
    message.subject = QStringLiteral("still here");
    builder.AddMessage(builder.AddFolder(inbox, QStringLiteral("Lost"), 0), message);
    builder.Commit();
  }
  postoffice::testing::EditStore(store_, QStringLiteral("UPDATE folders SET parent = 999999 WHERE name = 'Lost'"));

  ASSERT_NO_FATAL_FAILURE(LogIn());
  QStringList tree;
  for (const ST_GW_FOLDER_MSG& folder : sink.Folders())
    tree << QStringLiteral("%1 %2/%3").arg(SlotText(folder.name)).arg(folder.parentId).arg(folder.ownId);
  EXPECT_EQ(tree, QStringList({"Ann 10/1795", "Inbox 11/12", "Lost 11/13", "Trash 11/14"}));
  // Accounts of one post office share its damage: a second walk adds no second note.
  QString error;
  EXPECT_TRUE(session.FillAllAccountFolder(session.account, 10, error));
  EXPECT_EQ(session.TakePostOfficeDamage(),
            QStringList{"The folder \"Lost\" had no place in the folder tree (its parent folder is missing); it is "
                        "shown under \"Ann\"."});
  const Walked walked = List(session, sink, Path({"Ann", "Lost"}));
  EXPECT_TRUE(walked.read) << walked.errorText.toStdString();
  EXPECT_EQ(walked.items, QStringList{"still here"});
}

QStringList Numbered(const char* prefix, int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
  return names;
}

// The folders of the login's tree as "name parent/own".
QStringList TreeOf(const CapturingSink& sink) {
  QStringList tree;
  for (const ST_GW_FOLDER_MSG& folder : sink.Folders())
    tree << QStringLiteral("%1 %2/%3").arg(SlotText(folder.name)).arg(folder.parentId).arg(folder.ownId);
  return tree;
}

// An index whose keys a damaged byte changed, which SQLite's own check passes: the login's tree
// has every folder in its place, and every item of a folder is listed and transferred; the
// index that did not agree is noted at the next walk of the tree.
TEST_F(DamagedPostOfficeFolders, ADamagedIndexHidesNoFolderAndNoItem) {
  struct Case {
    const char* label;
    postoffice::testing::IndexKeyChange change;
    QStringList notes;
  };
  const Case cases[] = {
      // The key out of its order also misleads the look-up of the folder after.
      {"an item's folder", {"messages_by_folder", "subject = 'i60'", 0, "100"},
       {"The post office file %1 is damaged: its index of the items of \"Inbox\" does not agree with them; they were "
        "read without it.",
        "The post office file %1 is damaged: its index of the items of \"Kept\" does not agree with them; they were "
        "read without it."}},
      {"a folder's parent", {"folders_by_parent", "name = 'Below'", 1, "(SELECT id FROM folders WHERE name = 'Kept')"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QFile::remove(store_);
    {
      PostOfficeBuilder builder(store_, QStringLiteral("INDEXED"));
      const Id user = AddAnn(builder);
      const Id inbox = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Inbox"), 0);
      builder.AddFolder(inbox, QStringLiteral("Below"), 0);
      const Id kept = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Kept"), 0);
      for (const QString& subject : Numbered("i", 120)) {
        postoffice::MessageSpec message;
        message.subject = subject;
        builder.AddMessage(inbox, message);
      }
      postoffice::MessageSpec message;
      message.subject = QStringLiteral("kept");
      builder.AddMessage(kept, message);
      builder.Commit();
    }
    postoffice::testing::ChangeIndexKey(store_, c.change);

    sink.Clear();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_EQ(TreeOf(sink), QStringList({"Ann 10/1795", "Inbox 11/12", "Below 12/13", "Kept 11/14", "Trash 11/15"}));
    for (const auto& [route, walk] : kRoutes) {
      SCOPED_TRACE(route);
      const Walked inbox = walk(session, sink, Path({"Ann", "Inbox"}));
      EXPECT_TRUE(inbox.read) << inbox.errorText.toStdString();
      EXPECT_EQ(inbox.counts, std::vector<int>{120});
      EXPECT_EQ(inbox.items, Numbered("i", 120));
      const Walked kept = walk(session, sink, Path({"Ann", "Kept"}));
      EXPECT_EQ(kept.items, QStringList{"kept"});
      EXPECT_TRUE(walk(session, sink, Path({"Ann", "Inbox", "Below"})).read);
    }
    QString error;
    EXPECT_TRUE(session.FillAllAccountFolder(session.account, 10, error));
    QStringList notes;
    for (const QString& note : c.notes) notes << note.arg(store_);
    const QStringList damage = session.TakePostOfficeDamage();
    EXPECT_EQ(damage, notes) << damage.join(u'\n').toStdString();
  }
}

// A table SQLite cannot read whole leaves the indexes unchecked: a folder still lists and
// transfers every item its index finds, and fails with why some may be missing; in a folder whose
// items lie where the damage is, only those fail, counted with SQLite's word.
TEST_F(DamagedPostOfficeFolders, ItemsThatCannotBeCheckedFailTheFolderWithWhy) {
  {
    PostOfficeBuilder builder(store_, QStringLiteral("LEAF"));
    const Id user = AddAnn(builder);
    const Id first = builder.AddFolder(builder.RootFolder(user), QStringLiteral("First"), 0);
    const Id second = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Second"), 0);
    // A row a page: the table's first page holds only the first folder's.
    postoffice::MessageSpec message;
    message.subject = QStringLiteral("first");
    message.bodyPlain = QString(3000, u'f');
    for (int i = 0; i < 20; ++i) builder.AddMessage(first, message);
    message.subject = QStringLiteral("second");
    message.bodyPlain.clear();
    for (int i = 0; i < 20; ++i) builder.AddMessage(second, message);
    builder.Commit();
  }
  postoffice::testing::DamagePages(store_, "messages", postoffice::testing::DamagedPages::FirstLeaf);
  ASSERT_NO_FATAL_FAILURE(LogIn());
  const QString malformed = QStringLiteral("The post office file %1 cannot be read: it is damaged or not a post office "
                                           "(database disk image is malformed).")
                                .arg(store_);
  for (const auto& [route, walk] : kRoutes) {
    SCOPED_TRACE(route);
    const Walked second = walk(session, sink, Path({"Ann", "Second"}));
    EXPECT_FALSE(second.read);
    EXPECT_EQ(second.errorText, QStringLiteral("The items of this folder could not be checked against the post office "
                                               "file, so some may be missing. ") + malformed);
    EXPECT_EQ(second.items, QStringList(20, QStringLiteral("second")));
    // Only the item on the damaged page fails; the rest of the folder goes.
    const Walked first = walk(session, sink, Path({"Ann", "First"}));
    EXPECT_FALSE(first.read);
    EXPECT_EQ(first.items, QStringList(19, QStringLiteral("first")));
    EXPECT_TRUE(first.errorText.startsWith(QStringLiteral("1 of the 20 items of this folder cannot be read. ")))
        << first.errorText.toStdString();
    EXPECT_TRUE(first.errorText.endsWith(QStringLiteral("The items of this folder could not be checked against the "
                                                        "post office file, so some may be missing. ") +
                                         malformed))
        << first.errorText.toStdString();
  }
}

// A page of the messages table that lost some of its rows, which the folder's index still lists:
// every item the table holds is listed and transferred, and the folder fails saying how many of
// those it lists cannot be read.
TEST_F(DamagedPostOfficeFolders, ItemsTheTableLostFailTheFolderSayingHowMany) {
  {
    PostOfficeBuilder builder(store_, QStringLiteral("LOSTROWS"));
    const Id user = AddAnn(builder);
    const Id alpha = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Alpha"), 0);
    // Some rows a page: the table's first page holds a few.
    for (const QString& subject : Numbered("a", 120)) {
      postoffice::MessageSpec message;
      message.subject = subject;
      message.bodyPlain = QString(500, u'a');
      builder.AddMessage(alpha, message);
    }
    builder.Commit();
  }
  postoffice::testing::DropIndexEntries(store_, "messages");
  ASSERT_NO_FATAL_FAILURE(LogIn());
  for (const auto& [route, walk] : kRoutes) {
    SCOPED_TRACE(route);
    const Walked alpha = walk(session, sink, Path({"Ann", "Alpha"}));
    EXPECT_FALSE(alpha.read);
    const int lost = 120 - static_cast<int>(alpha.items.size());
    EXPECT_GT(lost, 0);
    // Each item the table holds, once.
    QStringList unread = Numbered("a", 120);
    for (const QString& item : alpha.items) EXPECT_TRUE(unread.removeOne(item)) << item.toStdString();
    EXPECT_EQ(unread.size(), lost);
    EXPECT_EQ(alpha.errorText, QStringLiteral("%1 of the 120 items this folder lists cannot be read: the post office "
                                              "file %2 is damaged (its table has lost them).")
                                   .arg(lost)
                                   .arg(store_));
  }
}

// Items whose recipients lie on a page of their table that lost some of its rows: SQLite's check
// of the table runs beside the walk, and the folder, every item listed and transferred, fails
// with what it found once its items have been read.
TEST_F(DamagedPostOfficeFolders, ItemsThatMayLackRecipientsFailTheFolderOnceRead) {
  {
    PostOfficeBuilder builder(store_, QStringLiteral("PARTS"));
    const Id user = AddAnn(builder);
    const Id inbox = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Inbox"), 0);
    for (const QString& subject : Numbered("m", 40)) {
      postoffice::MessageSpec message;
      message.subject = subject;
      for (int r = 0; r < 5; ++r)
        message.recipients.push_back({subject + QStringLiteral(" reader %1").arg(r), QStringLiteral("r%1@x").arg(r)});
      builder.AddMessage(inbox, message);
    }
    builder.Commit();
  }
  postoffice::testing::DropIndexEntries(store_, "recipients");
  ASSERT_NO_FATAL_FAILURE(LogIn());
  for (const auto& [route, walk] : kRoutes) {
    SCOPED_TRACE(route);
    const Walked inbox = walk(session, sink, Path({"Ann", "Inbox"}));
    EXPECT_FALSE(inbox.read);
    EXPECT_EQ(inbox.items, Numbered("m", 40));
    EXPECT_TRUE(inbox.errorText.startsWith(
        QStringLiteral("The post office file %1 is damaged: its table recipients fails SQLite's check (").arg(store_)))
        << inbox.errorText.toStdString();
    EXPECT_TRUE(inbox.errorText.endsWith(QStringLiteral("so items of this folder may lack some of their recipients.")))
        << inbox.errorText.toStdString();
  }
}

// The same for an address book whose entries' table SQLite cannot read whole: the contacts folder
// lists and transfers every entry its index finds, and fails with why some may be missing.
TEST_F(DamagedPostOfficeFolders, EntriesThatCannotBeCheckedFailTheAddressBookWithWhy) {
  {
    PostOfficeBuilder builder(store_, QStringLiteral("LEAF"));
    const Id user = AddAnn(builder);
    // A row a page: the table's first page holds only the system address book's.
    for (int i = 0; i < 20; ++i)
      builder.AddEntry(builder.SystemAddressBook(), {QStringLiteral("s%1").arg(i), {}, {}, {}, QByteArray(3000, 'p')});
    const Id book = builder.FolderAddressBook(builder.AddFolder(builder.RootFolder(user), QStringLiteral("Contacts"), 14));
    for (const QString& name : Numbered("e", 30)) builder.AddEntry(book, {name, {}, {}, {}, {}});
    builder.Commit();
  }
  postoffice::testing::DamagePages(store_, "entries", postoffice::testing::DamagedPages::FirstLeaf);
  ASSERT_NO_FATAL_FAILURE(LogIn());
  for (const auto& [route, walk] : kRoutes) {
    SCOPED_TRACE(route);
    const Walked contacts = walk(session, sink, Path({"Ann", "Contacts"}));
    EXPECT_FALSE(contacts.read);
    EXPECT_EQ(contacts.errorText,
              QStringLiteral("The items of this folder could not be checked against the post office file, so some may "
                             "be missing. The post office file %1 cannot be read: it is damaged or not a post office "
                             "(database disk image is malformed).")
                  .arg(store_));
    EXPECT_EQ(contacts.items, Numbered("e", 30));
  }
}

// Damage met on the way down a path is no missing folder: the folder fails with the damage text.
TEST_F(DamagedPostOfficeFolders, AFolderWhoseLookUpMeetsDamageFailsWithTheDamage) {
  {
    PostOfficeBuilder builder(store_, QStringLiteral("FOLDERS"));
    builder.AddFolder(builder.RootFolder(AddAnn(builder)), QStringLiteral("Inbox"), 0);
    builder.Commit();
  }
  ASSERT_NO_FATAL_FAILURE(LogIn());
  postoffice::testing::DamagePages(store_, "folders", postoffice::testing::DamagedPages::All);
  // The login's read of the file may hold it a few milliseconds more, seeing it as it was.
  QThread::msleep(100);
  for (const auto& [route, walk] : kRoutes) {
    SCOPED_TRACE(route);
    const Walked inbox = walk(session, sink, Path({"Ann", "Inbox"}));
    EXPECT_FALSE(inbox.read);
    EXPECT_EQ(inbox.errorText, QStringLiteral("The post office file %1 cannot be read: it is damaged or not a post "
                                              "office (database disk image is malformed).")
                                   .arg(store_));
    EXPECT_TRUE(inbox.counts.empty()) << "told as a folder not found";
  }
}

}  // namespace
}  // namespace reader::testing
