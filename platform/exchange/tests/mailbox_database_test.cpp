// Store files of the mailbox database: created with their folders on first open, reopened as
// they were, kept to one session at a time, refused with a clear text when damaged; and the
// entry IDs that name mailbox stores.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>

#include "formats/mapi/prop_ids.h"
#include "platform/exchange/exchange_error.h"
#include "platform/exchange/mailbox_database.h"
#include "platform/exchange/store_entry_id.h"
#include "tools/organisation/testing/qt_printing.h"
#include "tools/organisation/testing/thrown.h"

namespace exchange {
namespace {

using organisation::testing::ThrownBy;

// Builds a directory record with only the fields these tests use. With archive set the user gets
// an archive name, without which OpenArchive gives NoArchive.
directory::MailUser User(const QString& account, bool archive = false) {
  directory::MailUser user;
  user.accountName = account;
  user.displayName = QStringLiteral("User ") + account;
  // The account is appended unchanged, so odd accounts such as "../x" reach the database as typed.
  user.legacyExchangeDn = QStringLiteral("/o=Test/ou=First Administrative Group/cn=Recipients/cn=") + account;
  if (archive) user.archiveName = QStringLiteral("Archive Mailbox - User ") + account;
  return user;
}

// Lists the folders just below the top of the store as "name class". Trimming makes a folder
// without a container class give only its name, e.g. "Deleted Items". Sorting keeps creation order
// from mattering.
QStringList FolderLines(pst::messaging::Store& store) {
  QStringList lines;
  for (const auto& folder : store.SubFolders(store.IpmSubtree()))
    lines.append((QString::fromStdU16String(folder.name) + QLatin1Char(' ') + QString::fromStdU16String(folder.containerClass)).trimmed());
  lines.sort();
  return lines;
}

struct NewStoreCase {
  const char* name;
  StoreKind kind;
  const char* displayName;
  const char* top;      // the top folder's name
  QStringList folders;  // below the top of the store, sorted, with their container classes
};
void PrintTo(const NewStoreCase& c, std::ostream* os) { *os << c.name; }

class NewStoreTest : public ::testing::TestWithParam<NewStoreCase> {
 protected:
  // Opens the store of the case's kind for alice. She has an archive, so every kind can be opened.
  std::unique_ptr<OpenStore> Open(MailboxDatabase& database) {
    directory::MailUser alice = User(QStringLiteral("alice"), true);
    switch (GetParam().kind) {
      case StoreKind::Mailbox: return database.OpenMailbox(alice);
      case StoreKind::Archive: return database.OpenArchive(alice);
      case StoreKind::PublicFolders: return database.OpenPublicFolders();
    }
    // Reached only for a kind outside the three cases above.
    return nullptr;
  }
  // Each instance gets its own temporary folder, so stores made for one kind never meet another's.
  QTemporaryDir dir_;
};

TEST_P(NewStoreTest, IsCreatedWithItsFoldersAndReopenedAsItWas) {
  MailboxDatabase database(dir_.filePath(QStringLiteral("stores")));
  {
    // Kept in its own scope so the first session ends before the reopen below.
    auto opened = Open(database);
    EXPECT_EQ(QString::fromStdU16String(opened->store().DisplayName()), QString::fromUtf8(GetParam().displayName));
    EXPECT_EQ(FolderLines(opened->store()), GetParam().folders);
    EXPECT_EQ(QString::fromStdU16String(opened->store().Folder(opened->store().IpmSubtree()).name),
              QString::fromUtf8(GetParam().top));
    mapi::Message note;
    note.props.Set(mapi::id::kMessageClass, mapi::PropValue::Unicode(u"IPM.Note"));
    note.props.Set(mapi::id::kSubject, mapi::PropValue::Unicode(u"Kept"));
    // The message goes into the top folder itself, which is where the reopened store's messages
    // are counted.
    opened->store().AddMessage(opened->store().IpmSubtree(), note);
    opened->store().Commit();
  }
  auto reopened = Open(database);
  EXPECT_EQ(FolderLines(reopened->store()), GetParam().folders);
  EXPECT_EQ(reopened->store().Messages(reopened->store().IpmSubtree()).size(), 1u);
  // No ".new" file may remain beside the store once the session has ended.
  EXPECT_FALSE(QFileInfo::exists(reopened->path() + QStringLiteral(".new")));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NewStoreTest,
    ::testing::Values(
        NewStoreCase{"Mailbox", StoreKind::Mailbox, "Mailbox - User alice", "Top of Information Store",
                     {"Calendar IPF.Appointment", "Contacts IPF.Contact", "Deleted Items", "Drafts IPF.Note",
                      "Inbox IPF.Note", "Journal IPF.Journal", "Notes IPF.StickyNote", "Outbox IPF.Note",
                      "Sent Items IPF.Note", "Tasks IPF.Task"}},
        NewStoreCase{"Archive", StoreKind::Archive, "Archive Mailbox - User alice", "Top of Information Store",
                     {"Deleted Items"}},
        NewStoreCase{"PublicFolders", StoreKind::PublicFolders, "Public Folders", "Public Folders",
                     {"All Public Folders IPF.Note", "Deleted Items", "Favorites IPF.Note"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailboxDatabaseTest, KeepsAStoreToOneSessionAtATime) {
  QTemporaryDir dir;
  // Two database objects on one folder act as two sessions, so the lock must hold across objects,
  // not just within one.
  MailboxDatabase first(dir.path()), second(dir.path());
  directory::MailUser bob = User(QStringLiteral("bob"));
  {
    auto opened = first.OpenMailbox(bob);
    auto thrown = ThrownBy<ExchangeError>([&] { second.OpenMailbox(bob); });
    EXPECT_EQ(thrown.failure, ExchangeFailure::StoreInUse);
    EXPECT_NE(thrown.text.find("\"Mailbox - User bob\" is open in another session"), std::string::npos) << thrown.text;
    // Only bob's store is held; another user's mailbox opens in the second session straight away.
    EXPECT_NO_THROW(second.OpenMailbox(User(QStringLiteral("carol"))));
  }
  // Once the scope has ended and the first session has let go, the same open succeeds.
  EXPECT_NO_THROW(second.OpenMailbox(bob));
}

// A store opened and given up before its content was reached was never made.
TEST(MailboxDatabaseTest, MakesAStoreFileOnlyOnceItsContentIsReached) {
  QTemporaryDir dir;
  MailboxDatabase database(dir.path());
  directory::MailUser erin = User(QStringLiteral("erin"), true);
  // reset() drops each store without calling store(), so no content is ever reached.
  database.OpenMailbox(erin).reset();
  database.OpenArchive(erin).reset();
  database.OpenPublicFolders().reset();
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pst")}), QStringList());
  // reached() stays null while no file exists and store() has not been called.
  EXPECT_EQ(database.OpenMailbox(erin)->reached(), nullptr);
  // A file that is there is read at the opening.
  database.OpenMailbox(erin)->store();
  // Now the file exists, so a fresh open reads it at once and reached() is set.
  EXPECT_NE(database.OpenMailbox(erin)->reached(), nullptr);
}

TEST(MailboxDatabaseTest, HasNoArchiveForAUserWithout) {
  QTemporaryDir dir;
  MailboxDatabase database(dir.path());
  EXPECT_EQ(ThrownBy<ExchangeError>([&] { database.OpenArchive(User(QStringLiteral("bob"))); }).failure,
            ExchangeFailure::NoArchive);
  // A refused archive open must leave no store file behind.
  EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pst")}).isEmpty());
}

struct DamagedCase {
  const char* name;
  std::function<QByteArray(const QByteArray& valid)> content;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedStoreTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedStoreTest, IsRefusedWithAClearTextAndLeftAsItIs) {
  QTemporaryDir dir;
  MailboxDatabase database(dir.path());
  directory::MailUser dave = User(QStringLiteral("dave"));
  // PathOf gives where the file lives, so the test can rewrite it directly.
  QString path = database.PathOf(StoreKind::Mailbox, dave);
  // Calling store() makes the file exist with valid content before it is damaged.
  database.OpenMailbox(dave)->store();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray damaged = GetParam().content(file.readAll());
  file.close();
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(damaged);
  file.close();
  auto thrown = ThrownBy<ExchangeError>([&] { database.OpenMailbox(dave); });
  EXPECT_EQ(thrown.failure, ExchangeFailure::StoreDamaged);
  EXPECT_NE(thrown.text.find("is not a valid PST file"), std::string::npos) << thrown.text;
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The refused file must be left exactly as the test wrote it.
  EXPECT_EQ(file.readAll(), damaged);
}

// The cases are an empty file, plain text, the first 4096 bytes, the first 564 bytes, and a whole
// file with part of its header overwritten.
INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedStoreTest,
    ::testing::Values(DamagedCase{"Empty", [](const QByteArray&) { return QByteArray(); }},
                      DamagedCase{"Text", [](const QByteArray&) { return QByteArray("not a store\n"); }},
                      DamagedCase{"Truncated", [](const QByteArray& valid) { return valid.left(4096); }},
                      DamagedCase{"HeaderOnly", [](const QByteArray& valid) { return valid.left(564); }},
                      DamagedCase{"BrokenHeader",
                                  [](const QByteArray& valid) {
                                    QByteArray broken = valid;
                                    // Overwrites bytes 16 to 63 with 0xAA and leaves the length
                                    // and every other byte as they were.
                                    for (int i = 16; i < 64; ++i) broken[i] = static_cast<char>(0xAA);
                                    return broken;
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailboxDatabaseTest, NamesStoreFilesInsideItsFolderWhateverTheAccount) {
  // Only names are computed here; no store is opened in this folder.
  MailboxDatabase database(QStringLiteral("/stores"));
  QStringList paths;
  // The accounts include "..", a slash, an encoded slash, ".", a non-ASCII letter and a space.
  for (const char* account : {"../x", "a/b", "a%2Fb", ".", "Zoë", "a b"}) {
    QString path = database.PathOf(StoreKind::Mailbox, User(QString::fromUtf8(account)));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QStringLiteral("/stores")) << path.toStdString();
    // If cleanPath leaves the path unchanged, no ".", ".." or doubled slash survived in it.
    EXPECT_EQ(QDir::cleanPath(path), path) << path.toStdString();
    paths.append(path);
  }
  // Six accounts must give six distinct paths, so that, for example, "a/b" and "a%2Fb" do not
  // share a file.
  paths.removeDuplicates();
  EXPECT_EQ(paths.size(), 6);
}

struct EntryIdCase {
  const char* name;
  QString storeDn;
  QString mailboxDn;
  const char* server;
};
void PrintTo(const EntryIdCase& c, std::ostream* os) { *os << c.name; }

class StoreEntryIdTest : public ::testing::TestWithParam<EntryIdCase> {};

TEST_P(StoreEntryIdTest, ResolvesBackToItsNames) {
  QByteArray id = BuildStoreEntryId(GetParam().storeDn, GetParam().mailboxDn);
  // Going through hex hands the parser a separate array with the same bytes.
  std::optional<StoreEntryIdParts> parts = ParseStoreEntryId(QByteArray::fromHex(id.toHex()));
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->storeDn, GetParam().storeDn);
  EXPECT_EQ(parts->mailboxDn, GetParam().mailboxDn);
  // NoServer expects an empty server, since "/o=Kelvara" holds no marker.
  EXPECT_EQ(ServerOfStoreDn(parts->storeDn), QString::fromUtf8(GetParam().server));
}

INSTANTIATE_TEST_SUITE_P(
    Names, StoreEntryIdTest,
    ::testing::Values(
        EntryIdCase{"AsTheCallerBuildsIt",
                    QStringLiteral("/o=kelvara/ou=first administrative group/cn=recipients/cn=alice"
                                   "/CN=Configuration/CN=Servers/CN=EXCH01/CN=Microsoft Private MDB"),
                    QStringLiteral("/o=kelvara/ou=first administrative group/cn=recipients/cn=alice"), "EXCH01"},
        EntryIdCase{"ServerAtTheEnd", QStringLiteral("/o=Kelvara/cn=Configuration/cn=Servers/cn=EXCH02"),
                    QStringLiteral("/o=Kelvara/cn=Recipients/cn=bob"), "EXCH02"},
        EntryIdCase{"NoServer", QStringLiteral("/o=Kelvara"), QStringLiteral("/o=Kelvara/cn=Recipients/cn=Zoë"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoreEntryIdTest, RefusesWhatItDidNotMake) {
  QByteArray valid = BuildStoreEntryId(QStringLiteral("/o=K/cn=Servers/cn=S"), QStringLiteral("/o=K/cn=alice"));
  QByteArray otherProvider = valid;
  // Zeroes byte 4, the first byte after the four flag bytes, so the prefix no longer matches.
  otherProvider[4] = 0;
  // Refused in turn: no bytes, a 40-byte cut inside the prefix, a missing final NUL, a trailing
  // "x", the altered prefix, and IDs whose store name or mailbox name is empty.
  for (const QByteArray& bad : {QByteArray(), valid.left(40), valid.left(valid.size() - 1), valid + 'x', otherProvider,
                                BuildStoreEntryId(QString(), QStringLiteral("/o=K/cn=alice")),
                                BuildStoreEntryId(QStringLiteral("/o=K"), QString())})
    EXPECT_FALSE(ParseStoreEntryId(bad)) << bad.toHex().toStdString();
}

}  // namespace
}  // namespace exchange
