// The stores of a live session: kinds, names and roots of what the collection lists; the
// public folders and archive members; other users' mailboxes by address or name and by entry
// ID built through the Exchange helper; personal folders files added to the logged-on profile.
#include <QFileInfo>

#include "formats/pst/messaging/store.h"
#include "platform/exchange/profiles_file.h"
#include "platform/outlook/tests/live_test_support.h"

namespace outlook::testing {
namespace {

// Adds to LiveTest the folder-name and connection helpers the store tests share; each test makes
// its own sessions and logons.
class LiveStoresTest : public LiveTest {
 protected:
  static QString Name(DispatchDriver folder) { return Get(folder, member::folder::kName).ToString(); }
  // Gets the names of a folder's direct subfolders, walking the Folders collection from index 1 up
  // to and including its Count, then sorts them so comparisons do not depend on the order the
  // collection returns.
  static QStringList SubFolderNames(DispatchDriver folder) {
    DispatchDriver folders = Obj(Get(folder, member::folder::kFolders));
    QStringList names;
    for (int32_t i = 1; i <= Get(folders, member::folders::kCount).ToI4(); ++i)
      names.append(Name(Obj(Call(folders, member::folders::kItem, {I(i)}))));
    names.sort();
    return names;
  }
  // Gets the session's Exchange connection object, which kPublicFolderStore and kArchiveStore take
  // as their first argument; the failure case below shows a session refuses another session's
  // connection.
  static DispatchDriver Connection(DispatchDriver& session) { return Obj(Get(session, member::session::kExchangeConnection)); }
};

// One logon, and the "kind name" lines its Stores collection should list, in collection order.
struct CollectionCase {
  const char* user;
  const char* server;
  QStringList stores;
};

// Alice's logon lists her mailbox, her archive and the public folders; Carol has no archive, so
// her public folders move up to second place.
TEST_F(LiveStoresTest, TheCollectionListsMailboxArchiveAndPublicFolders) {
  for (const CollectionCase& c :
       {CollectionCase{"alice", "EXCH01", {"3 Mailbox - Alice Archer", "6 Archive Mailbox - Alice Archer", "5 Public Folders"}},
        CollectionCase{"carol", "EXCH02", {"3 Mailbox - Carol Chen", "5 Public Folders"}}}) {
    DispatchDriver session = NewSession();
    LogonMailbox(session, c.user, c.server);
    EXPECT_EQ(StoreLines(session), c.stores) << c.user;
  }
}

// index is the store's position in the Stores collection; ipmRoot is the name of that store's IPM
// root folder.
struct RootCase {
  int32_t index;
  const char* ipmRoot;
  QStringList below;  // sorted
};

// With alice logged on, index 1 is her mailbox, 2 her archive and 3 the public folders, the order
// the collection test above lists.
TEST_F(LiveStoresTest, EachStoreHasTheRootsAndFoldersOfItsKind) {
  DispatchDriver session = NewSession();
  LogonMailbox(session, "alice", "EXCH01");
  DispatchDriver stores = Stores(session);
  for (const RootCase& c :
       {RootCase{1, "Top of Information Store",
                 {"Calendar", "Contacts", "Deleted Items", "Drafts", "Inbox", "Journal", "Notes", "Outbox", "Sent Items", "Tasks"}},
        RootCase{2, "Top of Information Store", {"Deleted Items"}},
        RootCase{3, "Public Folders", {"All Public Folders", "Deleted Items", "Favorites"}}}) {
    SCOPED_TRACE(c.index);
    DispatchDriver store = Obj(Call(stores, member::stores::kItem, {I(c.index), I(272)}));
    DispatchDriver ipm = Obj(Get(store, member::store::kIpmRootFolder));
    EXPECT_EQ(Name(ipm), c.ipmRoot);
    EXPECT_EQ(SubFolderNames(ipm), c.below);
    // The IPM root must also appear directly below the store's root folder.
    EXPECT_TRUE(SubFolderNames(Obj(Get(store, member::store::kRootFolder))).contains(c.ipmRoot));
  }
  // The mailbox's Inbox is the one it was made with.
  DispatchDriver inbox = Obj(Call(DefaultStore(session), member::store::kDefaultFolder, {I(6)}));
  EXPECT_EQ(Name(inbox), "Inbox");
  // Counting by name checks that the IPM root holds exactly one Inbox, so asking for default
  // folder 6 did not add a second one.
  EXPECT_EQ(SubFolderNames(Obj(Get(DefaultStore(session), member::store::kIpmRootFolder))).count("Inbox"), 1);
}

// Public folders are reached both through the session, given the connection object, and through
// the mailbox store; both routes must give a kind 5 store named "Public Folders".
TEST_F(LiveStoresTest, PublicFoldersAndArchiveComeThroughTheConnectionObject) {
  DispatchDriver session = NewSession();
  LogonMailbox(session, "alice", "EXCH01");
  DispatchDriver connection = Connection(session);
  DispatchDriver mailbox = DefaultStore(session);
  DispatchDriver publicBySession =
      Obj(Call(session, member::session::kPublicFolderStore, {Variant::Dispatch(connection.object()), I(14), I(177)}));
  DispatchDriver publicByStore = Obj(Call(mailbox, member::store::kPublicFolderStore));
  for (DispatchDriver* store : {&publicBySession, &publicByStore}) {
    EXPECT_EQ(Get(*store, member::store::kKind).ToI4(), 5);
    EXPECT_EQ(Get(*store, member::store::kDisplayName).ToString(), "Public Folders");
  }
  // Both flag values must open the same archive.
  for (const int32_t flags : {177, 433}) {
    DispatchDriver archive =
        Obj(Call(mailbox, member::store::kArchiveStore, {Variant::Dispatch(connection.object()), I(12), I(flags)}));
    EXPECT_EQ(Get(archive, member::store::kDisplayName).ToString(), "Archive Mailbox - Alice Archer");
  }
  // The refresh after the root opened has nothing to do on a live store.
  EXPECT_TRUE(Call(mailbox, member::store::kAfterRootOpen).IsEmpty());

  // A second, independent session as bob, for the failures that depend on who is logged on.
  DispatchDriver other = NewSession();
  LogonMailbox(other, "bob", "EXCH01");
  DispatchDriver otherConnection = Connection(other);
  EXPECT_EQ(FailureOf([&] {
              Call(DefaultStore(other), member::store::kArchiveStore, {Variant::Dispatch(otherConnection.object()), I(12), I(177)});
            }),
            "Bob Baker has no archive mailbox.");
  // connection here is alice's, so bob's session refuses it, although the same call succeeded on
  // alice's session.
  EXPECT_EQ(FailureOf([&] {
              Call(other, member::session::kPublicFolderStore, {Variant::Dispatch(connection.object()), I(14), I(177)});
            }),
            "The first argument must be this session's Exchange connection object.");
}

// The entry ID is built as the callers build it: the record's address lower-cased, the
// server's configuration path and the private store's name.
QString StoreDn(const QString& legacyDn, const char* server) {
  // For server "EXCH01" this gives the lower-cased DN followed by
  // /CN=Configuration/CN=Servers/CN=EXCH01/CN=Microsoft Private MDB.
  return legacyDn.toLower() + "/CN=Configuration/CN=Servers/CN=" + server + "/CN=Microsoft Private MDB";
}

TEST_F(LiveStoresTest, EntryIdsRoundTripThroughTheStoresCollection) {
  const organisation::OrganisationDescription& d = FixtureOrganisation::Shared().description();
  DispatchDriver session = NewSession();
  LogonMailbox(session, "alice", "EXCH01");
  DispatchDriver helper = Obj(Get(DefaultStore(session), member::store::kExchangeHelper));
  DispatchDriver stores = Stores(session);
  // Builds an account's store entry ID, as hex text, from the organisation's legacy DN and the
  // named server.
  auto entryId = [&](const char* account, const char* server) {
    const QString legacyDn = d.LegacyDn(QString::fromUtf8(account)).toLower();
    return Call(helper, member::exchange_helper::kStoreEntryId, {S(StoreDn(legacyDn, server)), S(legacyDn), I(9)}).ToString();
  };
  struct Case {
    const char* account;
    const char* server;
    const char* opens;  // "kind name", or the failure's text
  };
  // Alice's own mailbox opens as kind 3 and other users' mailboxes as kind 4; carol named on the
  // wrong server gives a failure naming the server she is really on.
  for (const Case& c : {Case{"bob", "EXCH01", "4 Mailbox - Bob Baker"}, Case{"alice", "EXCH01", "3 Mailbox - Alice Archer"},
                        Case{"starling", "EXCH02", "4 Mailbox - Starling Bird"},
                        Case{"carol", "EXCH01", "The mailbox of Carol Chen is not on the server \"EXCH01\" but on \"EXCH02\"."}}) {
    SCOPED_TRACE(c.account);
    const QString id = entryId(c.account, c.server);
    EXPECT_EQ(entryId(c.account, c.server), id) << "the same names give the same ID";
    QString opened;
    // FailureOf returns "no failure" when the open succeeds; opened then holds the "kind name"
    // text that is compared in its place.
    const QString failure = FailureOf([&] {
      DispatchDriver store = Obj(Call(stores, member::stores::kOpenByEntryId, {S(id), I(433)}));
      opened = QString::number(Get(store, member::store::kKind).ToI4()) + u' ' + Get(store, member::store::kDisplayName).ToString();
    });
    EXPECT_EQ(failure == "no failure" ? opened : failure, QString::fromUtf8(c.opens));
  }
  // Each of these is refused: text that is not hex ("zz"), an odd number of hex digits ("ABC"),
  // and an empty string.
  for (const char* bad : {"zz", "ABC", ""}) {
    EXPECT_TRUE(FailureOf([&] { Call(stores, member::stores::kOpenByEntryId, {S(bad), I(433)}); }).contains("is not an entry ID"))
        << bad;
  }
  // Well-formed hex whose bytes are not a mailbox store entry ID gets its own message.
  EXPECT_EQ(FailureOf([&] { Call(stores, member::stores::kOpenByEntryId, {S("00112233"), I(433)}); }),
            "The text is not a mailbox store's entry ID.");
  // Mailboxes opened this way are not added to the collection.
  EXPECT_EQ(Get(stores, member::stores::kCount).ToI4(), 3);
}

// The same mailbox is found by SMTP address, by lower-cased legacy DN and by display name, the
// last with non-ASCII letters; each opens as kind 4 under its "Mailbox - " name.
TEST_F(LiveStoresTest, AnotherUsersMailboxOpensByAddressLegacyDnOrName) {
  const organisation::OrganisationDescription& d = FixtureOrganisation::Shared().description();
  DispatchDriver session = NewSession();
  LogonMailbox(session, "alice", "EXCH01");
  DispatchDriver stores = Stores(session);
  for (const QString& wanted : {QStringLiteral("zoe@fixture.kelvara.test"), d.LegacyDn(QStringLiteral("zoe")).toLower(),
                                QStringLiteral("Zoë Ølund")}) {
    DispatchDriver store = Obj(Call(stores, member::stores::kOpenMailbox, {S(wanted)}));
    EXPECT_EQ(Get(store, member::store::kDisplayName).ToString(), "Mailbox - Zoë Ølund") << wanted.toStdString();
    EXPECT_EQ(Get(store, member::store::kKind).ToI4(), 4);
  }
  // A trailing "*" is not a pattern: "Sta*" does not resolve to starling's mailbox.
  EXPECT_EQ(FailureOf([&] { Call(stores, member::stores::kOpenMailbox, {S("Sta*")}); }),
            "There is no mailbox \"Sta*\" in the organisation.");
}

// The file export's "Add PST File in Profile": the file joins the profile's session and the
// profile itself, so the next logon to the profile opens it too.
TEST_F(LiveStoresTest, APstFileAddedThroughAProfileStaysInTheProfile) {
  // The test works on a copy of the fixture's profiles file, so the profile it changes does not
  // reach other tests.
  const QString profiles = File("profiles.json");
  ASSERT_TRUE(QFile::copy(FixtureOrganisation::Shared().paths().profilesFile, profiles));
  // For this scope, sessions read profiles from the copy; the destructor restores the earlier
  // value or unsets the variable.
  ScopedVariable profileFile("KELVARA_OUTLOOK_PROFILES", profiles);
  const QString pst = File("export.pst");
  {
    DispatchDriver session = NewSession();
    LogonProfile(session, QStringLiteral("Bob Cached"));
    // Adds export.pst by path under the display name "Exported Mail"; it comes back as a kind 1
    // store.
    DispatchDriver added = Obj(Call(Stores(session), member::stores::kAddPstStore, {S(pst), I(1), S("Exported Mail")}));
    EXPECT_EQ(Get(added, member::store::kDisplayName).ToString(), "Exported Mail");
    EXPECT_EQ(Get(added, member::store::kKind).ToI4(), 1);
    // Adding it again gives the same store and leaves the profile as it is.
    Call(Stores(session), member::stores::kAddPstStore, {S(pst), I(1), S("Exported Mail")});
    // The added store follows the mailbox and public folders, and appears only once despite the
    // second add.
    EXPECT_EQ(StoreLines(session), (QStringList{"3 Mailbox - Bob Baker", "5 Public Folders", "1 Exported Mail"}));
  }
  const exchange::Profile* bob = nullptr;
  // Reads the profiles file as it stands after the first session's scope has ended.
  const exchange::Profiles read = exchange::ProfilesFile(profiles).Read();
  bob = read.Find(QStringLiteral("Bob Cached"));
  ASSERT_TRUE(bob);
  ASSERT_EQ(bob->services.size(), 2u);
  // Compared through QFileInfo, so the stored path and the test's path must name the same file but
  // may be spelled differently.
  EXPECT_EQ(QFileInfo(bob->services[1].pstPath), QFileInfo(pst));
  // Other profiles in the file keep their single service.
  EXPECT_EQ(read.Find(QStringLiteral("Alice Online"))->services.size(), 1u);

  // A fresh logon to the same profile lists the file again; only the profile file could have told
  // it about the file.
  DispatchDriver again = NewSession();
  LogonProfile(again, QStringLiteral("Bob Cached"));
  EXPECT_EQ(StoreLines(again), (QStringList{"3 Mailbox - Bob Baker", "5 Public Folders", "1 Exported Mail"}));
}

// A profile that holds only a personal folders file logs on to it; what only a live session
// has is not there.
TEST_F(LiveStoresTest, AProfileOfPersonalFoldersOnlyOpensItsFile) {
  const QString profiles = File("profiles.json");
  const QString pst = File("only.pst");
  // Creates and commits an empty Unicode PST whose display name is "Only Folders".
  pst::messaging::Store::Create(pst.toStdString(), pst::ndb::FileFormat::Unicode, u"Only Folders")->Commit();
  exchange::ProfileService service;
  service.kind = exchange::ProfileService::Kind::Pst;
  service.pstPath = pst;
  // A profile named "Files" whose only service is that PST.
  exchange::ProfilesFile(profiles).Add({QStringLiteral("Files"), {service}});
  ScopedVariable profileFile("KELVARA_OUTLOOK_PROFILES", profiles);
  DispatchDriver session = NewSession();
  LogonProfile(session, QStringLiteral("Files"));
  EXPECT_EQ(StoreLines(session), QStringList{"1 Only Folders"});
  // On such a session, members tied to an Exchange logon raise with a "not available" message.
  EXPECT_TRUE(FailureOf([&] { Get(session, member::session::kExchangeServerName); }).contains("not available"));
}

}  // namespace
}  // namespace outlook::testing
