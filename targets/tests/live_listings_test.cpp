// The mailbox listings of a live session over the fixture organisation: the address book's global
// list, the server's mailbox table and the profile's stores; what each adds to the directory and
// how a picked record's mailbox is then opened.
#include "platform/members/outlook.h"
#include "targets/live_mailbox_listings.h"
#include "targets/tests/live_test_support.h"

namespace targets::testing {
namespace {

using outlook::testing::CallLog;
using outlook::testing::ClearCallLog;
using outlook::testing::Fault;
using outlook::testing::FaultType;
using outlook::testing::InjectFault;
using outlook::testing::ObjectKind;
using outlook::testing::SetCallLogEnabled;
namespace member = outlook::member;

class LiveListingsTest : public LiveTargetTest {
 protected:
  void TearDown() override {
    // Frees whatever list the test left behind before the base fixture tears down.
    DeleteExchangeList(&directory_);
    LiveTargetTest::TearDown();
  }
  // The directory's servers as "SERVER: name, name" with the names sorted.
  QStringList Servers() const {
    QStringList lines;
    // A missing directory yields no lines, so comparisons fail without a null dereference.
    if (!directory_) return lines;
    for (const auto& server : *directory_) {
      QStringList names;
      for (const auto& mailbox : *server->mailboxes) names << mailbox->field[ST_MAILBOX_DETAIL::kDisplayName];
      names.sort();
      // For example, "EXCH01: Alice Archer, Bob Baker, Zoë Ølund". A server without mailboxes
      // gives "EXCH01: ".
      lines << server->name + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return lines;
  }
  // Returns the first record with this display name on any server, or null if none has it. It
  // expects directory_ to exist.
  ST_MAILBOX_DETAIL* Record(const QString& name) const {
    for (const auto& server : *directory_)
      for (const auto& mailbox : *server->mailboxes)
        if (mailbox->field[ST_MAILBOX_DETAIL::kDisplayName] == name) return mailbox.get();
    return nullptr;
  }

  // Stays null until a listing or NewExchangeList makes the list. The fixture owns it either way.
  ExchangeList* directory_ = nullptr;
};

using Listing = std::function<bool(CLiveExchangeSession&, ExchangeList**, QString&)>;

struct ListingCase {
  const char* what;
  Listing listing;
  // The GetListingMode value expected afterwards: 0 for the address book, 1 for the server and 2
  // for the stores.
  int mode;
  QStringList servers;
};

// The address book listing takes the error before the directory, unlike the other two listings.
const Listing kAddressBook = [](CLiveExchangeSession& s, ExchangeList** d, QString& e) { return s.ListMailboxesFromAddressBook(e, d); };
const Listing kServer = [](CLiveExchangeSession& s, ExchangeList** d, QString& e) { return s.ListMailboxesFromServer(d, e); };
const Listing kStores = [](CLiveExchangeSession& s, ExchangeList** d, QString& e) { return s.ListMailboxesFromStores(d, e); };

TEST_F(LiveListingsTest, EachListingFillsOneServerRecord) {
  for (const ListingCase& c :
       {ListingCase{"address book", kAddressBook, 0,
                    {"EXCH01: Alice Archer, Bob Baker, Carol Chen, Star (*) Gazer, Starling Bird, Zoë Ølund"}},
        ListingCase{"server", kServer, 1, {"EXCH01: Alice Archer, Bob Baker, Zoë Ølund"}},
        ListingCase{"stores", kStores, 2, {"EXCH01: Mailbox - Alice Archer"}}}) {
    SCOPED_TRACE(c.what);
    CLiveExchangeSession session;
    ASSERT_TRUE(LogOn(session, Logon::Profile, CLiveExchangeSession::kExchangeMailbox)) << error_.toStdString();
    NewExchangeList(&directory_);
    EXPECT_TRUE(c.listing(session, &directory_, error_)) << error_.toStdString();
    EXPECT_EQ(Servers(), c.servers);
    EXPECT_EQ(session.GetListingMode(), c.mode);
  }
}

TEST_F(LiveListingsTest, EachListingMakesTheDirectoryWhenThereIsNoneYet) {
  for (const auto& [what, listing] : {std::pair{"address book", kAddressBook}, {"server", kServer}, {"stores", kStores}}) {
    SCOPED_TRACE(what);
    CLiveExchangeSession session;
    ASSERT_TRUE(LogOn(session, Logon::Profile, CLiveExchangeSession::kExchangeMailbox)) << error_.toStdString();
    // The directory is freed to null so that the listing itself has to make it.
    DeleteExchangeList(&directory_);
    ASSERT_EQ(directory_, nullptr);
    EXPECT_TRUE(listing(session, &directory_, error_)) << error_.toStdString();
    ASSERT_NE(directory_, nullptr);
    ASSERT_EQ(directory_->size(), 1u);
    EXPECT_EQ(directory_->front()->name, "EXCH01");
    EXPECT_FALSE(directory_->front()->mailboxes->empty());
  }
}

TEST_F(LiveListingsTest, AddressBookFieldsAndSkippedEntries) {
  CLiveExchangeSession session;
  ASSERT_TRUE(LogOn(session, Logon::Mailbox, CLiveExchangeSession::kExchangeMailbox));
  ASSERT_TRUE(session.ListMailboxesFromAddressBook(error_, &directory_));
  const ST_MAILBOX_DETAIL* alice = Record(QStringLiteral("Alice Archer"));
  ASSERT_NE(alice, nullptr);
  // The address is compared without regard to case, and only on its last component.
  EXPECT_TRUE(alice->field[ST_MAILBOX_DETAIL::kAddress].endsWith(QStringLiteral("/cn=alice"), Qt::CaseInsensitive))
      << alice->field[ST_MAILBOX_DETAIL::kAddress].toStdString();
  EXPECT_EQ(alice->field[ST_MAILBOX_DETAIL::kShownAddress], "alice@fixture.kelvara.test");

  // Entries whose name cannot be read are skipped; the server record still comes, empty.
  DeleteExchangeList(&directory_);
  // Every entry's name read fails. The listing reports the fault's text as its error, yet still
  // adds the server record with no mailboxes.
  InjectFault(ObjectKind::AddressEntry, member::address_entry::kName, Fault{FaultType::DispatchError, "no name"});
  error_.clear();
  EXPECT_FALSE(session.ListMailboxesFromAddressBook(error_, &directory_));
  EXPECT_EQ(Servers(), QStringList{"EXCH01: "});
  EXPECT_EQ(error_, "no name");

  // An unreadable global list adds no server record at all.
  DeleteExchangeList(&directory_);
  // When the global list itself cannot be had, the directory exists but holds no server.
  InjectFault(ObjectKind::AddressBook, member::address_book::kGlobalAddressList, Fault{FaultType::NoObject});
  EXPECT_FALSE(session.ListMailboxesFromAddressBook(error_, &directory_));
  ASSERT_NE(directory_, nullptr);
  EXPECT_TRUE(directory_->empty());
}

TEST_F(LiveListingsTest, AnEmptyGlobalListFallsBackToTheListOfAllUsers) {
  struct Case {
    const char* what;
    QStringList hidden;  // accounts shown in the list of all users only
    QStringList servers;
    int mode;
  };
  const QString everyone = QStringLiteral("EXCH01: Alice Archer, Bob Baker, Carol Chen, Star (*) Gazer, Starling Bird, Zoë Ølund");
  for (const Case& c : {Case{"some hidden", {"alice", "bob"}, {"EXCH01: Carol Chen, Star (*) Gazer, Starling Bird, Zoë Ølund"}, 0},
                        Case{"all hidden", {"alice", "bob", "carol", "star*", "starling", "zoe"}, {everyone}, 3}}) {
    SCOPED_TRACE(c.what);
    organisation::OrganisationDescription description = FixtureOrganisation::Small();
    // Listed accounts stay in the global list, while hidden ones appear only in the list of all
    // users.
    for (auto& user : description.users) user.inGlobalList = !c.hidden.contains(user.account);
    FixtureOrganisation organisation(description);
    CLiveExchangeSession session;
    ASSERT_TRUE(LogOn(session, Logon::Mailbox, CLiveExchangeSession::kExchangeMailbox)) << error_.toStdString();
    DeleteExchangeList(&directory_);
    EXPECT_TRUE(session.ListMailboxesFromAddressBook(error_, &directory_)) << error_.toStdString();
    EXPECT_EQ(Servers(), c.servers);
    EXPECT_EQ(session.GetListingMode(), c.mode);
    // A record of the list of all users opens like one of the global list.
    ST_MAILBOX_DETAIL* carol = Record(QStringLiteral("Carol Chen"));
    ASSERT_NE(carol, nullptr);
    // Carol is hidden in the second case, so this open goes through a record taken from the
    // fallback list.
    EXPECT_TRUE(session.OpenTargetMailbox(carol, error_)) << error_.toStdString();
    EXPECT_EQ(session.GetStoreName(), "Mailbox - Carol Chen");
  }
}

TEST_F(LiveListingsTest, WithoutASessionTheDirectoryIsNotTouched) {
  CLiveExchangeSession session;
  for (const Listing& listing : {kAddressBook, kServer, kStores}) {
    // Without a logon every listing fails, leaves directory_ null and records no mode.
    EXPECT_FALSE(listing(session, &directory_, error_));
    EXPECT_EQ(directory_, nullptr);
    EXPECT_EQ(session.GetListingMode(), CLiveExchangeSession::kNotListed);
  }
}

TEST_F(LiveListingsTest, TheMailboxTableIsAskedForWithoutANameFirst) {
  CLiveExchangeSession session;
  ASSERT_TRUE(LogOn(session, Logon::Mailbox, CLiveExchangeSession::kExchangeMailbox));
  InjectFault(ObjectKind::ExchangeHelper, member::exchange_helper::kMailboxTable,
              Fault{FaultType::NoObject, {}, 0, [](const std::vector<Variant>& args) { return args.front().ToString().isEmpty(); }});
  SetCallLogEnabled(true);
  EXPECT_TRUE(session.ListMailboxesFromServer(&directory_, error_));
  QStringList asked;
  for (const auto& call : CallLog())
    if (call.kind == ObjectKind::ExchangeHelper && call.member == member::exchange_helper::kMailboxTable)
      asked << call.arguments.front();
  // The unnamed request comes first, then the server's configuration path.
  EXPECT_EQ(asked, (QStringList{"", "/CN=Configuration/CN=Servers/CN=EXCH01"}));
  EXPECT_EQ(Servers(), QStringList{"EXCH01: Alice Archer, Bob Baker, Zoë Ølund"});
}

// A recordset of text rows whose walk fails at the given move.
class FailingRecordset : public com::Recordset15 {
 public:
  // Each row is a pair of display name and address.
  FailingRecordset(std::vector<std::pair<Variant, Variant>> rows, int failingMove) : rows_(std::move(rows)), failingMove_(failingMove) {}
  int32_t Close() override { return com::status::kOk; }
  int32_t RecordCount(int32_t& count) override {
    count = static_cast<int32_t>(rows_.size());
    return com::status::kOk;
  }
  int32_t EndOfFile(bool& atEnd) override {
    atEnd = position_ >= rows_.size();
    return com::status::kOk;
  }
  // MoveFirst counts as a move too, so a failingMove of 1 stops the walk before any row is
  // current.
  int32_t MoveFirst() override { return Move(0); }
  int32_t MoveNext() override { return Move(position_ + 1); }
  int32_t FieldValue(int32_t index, Variant& value) override {
    // Reading past the last row reports no current record rather than repeating a row.
    if (position_ >= rows_.size()) return com::status::kNoCurrentRecord;
    value = index == 0 ? rows_[position_].first : rows_[position_].second;
    return com::status::kOk;
  }

 private:
  int32_t Move(size_t to) {
    // The count starts at 1 on the first move, so a failingMove of 0 never matches. A failing move
    // leaves the position where it was.
    if (++moves_ == failingMove_) return com::status::kRecordsetClosed;
    position_ = to;
    return com::status::kOk;
  }
  std::vector<std::pair<Variant, Variant>> rows_;
  int failingMove_;
  int moves_ = 0;
  size_t position_ = 0;
};

TEST(MailboxTableWalkTest, KeepsTheRowsReadBeforeAFailureAndSkipsIncompleteOnes) {
  struct Case {
    int failingMove;  // 0: none
    QStringList kept;
    bool failed;
  };
  // The second row has an empty address and the third a number in place of text, so neither is
  // complete. The duplicate Ann is kept, not merged.
  const std::vector<std::pair<Variant, Variant>> rows = {
      {Variant::BStr("Ann"), Variant::BStr("/o=x/cn=ann")}, {Variant::BStr("No Address"), Variant::BStr("")},
      {Variant::BStr("Number"), Variant::I4(7)},           {Variant::BStr("Ann"), Variant::BStr("/o=x/cn=ann")},
      {Variant::BStr("Cy"), Variant::BStr("/o=x/cn=cy")}};
  // With the fourth move failing, the rows read before it hold only one complete entry, the first
  // Ann.
  for (const Case& c : {Case{0, {"Ann", "Ann", "Cy"}, false}, Case{4, {"Ann"}, true}, Case{1, {}, true}}) {
    SCOPED_TRACE(c.failingMove);
    FailingRecordset recordset(rows, c.failingMove);
    ST_EXCHANGE server;
    // The mailbox list must exist before the call, since the walk appends to it.
    server.mailboxes = std::make_unique<MailboxList>();
    QString error;
    // The walk returns true exactly when it kept a row. Case 4 therefore returns true and also
    // sets an error.
    EXPECT_EQ(AppendMailboxesFromRecordset(recordset, server, error), !c.kept.isEmpty());
    QStringList kept;
    for (const auto& mailbox : *server.mailboxes) kept << mailbox->field[ST_MAILBOX_DETAIL::kDisplayName];
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(!error.isEmpty(), c.failed);
  }
}

struct OpenCase {
  const char* what;
  Listing listing;
  const char* record;
  const char* store;
};

TEST_F(LiveListingsTest, OpenTargetMailboxOpensTheRecordsMailboxAndItsRoot) {
  for (const OpenCase& c : {OpenCase{"address book", kAddressBook, "Bob Baker", "Mailbox - Bob Baker"},
                            OpenCase{"server", kServer, "Zoë Ølund", "Mailbox - Zoë Ølund"},
                            OpenCase{"stores", kStores, "Mailbox - Alice Archer", "Mailbox - Alice Archer"}}) {
    SCOPED_TRACE(c.what);
    CLiveExchangeSession session;
    ASSERT_TRUE(LogOn(session, Logon::Profile, CLiveExchangeSession::kExchangeMailbox)) << error_.toStdString();
    NewExchangeList(&directory_);
    ASSERT_TRUE(c.listing(session, &directory_, error_));
    // Each listing names its records differently, so the stores record is found by store name.
    ST_MAILBOX_DETAIL* record = Record(QString::fromUtf8(c.record));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(session.OpenTargetMailbox(record, error_)) << error_.toStdString();
    EXPECT_EQ(session.GetStoreName(), c.store);
    ASSERT_TRUE(session.OpenTargetFolder(session.GetStoreName() + kSeparator, QStringLiteral("IPF.Note") + kSeparator, error_));
    EXPECT_EQ(Name(session.FolderWriter().CurrentFolder()), "Top of Information Store");
    // The same record again: nothing is called.
    SetCallLogEnabled(true);
    ClearCallLog();
    EXPECT_TRUE(session.OpenTargetMailbox(record, error_));
    EXPECT_TRUE(CallLog().empty());
    SetCallLogEnabled(false);
  }
}

TEST_F(LiveListingsTest, AFailedOpenIsTriedAgainAndAStoreWithoutNameIsNoMatch) {
  CLiveExchangeSession session;
  ASSERT_TRUE(LogOn(session, Logon::Profile, CLiveExchangeSession::kExchangeMailbox));
  ASSERT_TRUE(session.ListMailboxesFromStores(&directory_, error_));
  ST_MAILBOX_DETAIL nobody;
  nobody.field[ST_MAILBOX_DETAIL::kDisplayName] = QStringLiteral("Nobody Here");
  // Run twice to show that a failed open is not remembered: the second attempt calls out again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SetCallLogEnabled(true);
    ClearCallLog();
    error_.clear();
    EXPECT_FALSE(session.OpenTargetMailbox(&nobody, error_));
    EXPECT_FALSE(CallLog().empty()) << attempt;
    // The error names the record's display name.
    EXPECT_TRUE(error_.contains(QStringLiteral("Nobody Here"))) << error_.toStdString();
  }
  // A record without a name is not the archive or the public folders, which show no mailbox name.
  ST_MAILBOX_DETAIL nameless;
  // Only the address is set, so the open has to go by it alone.
  nameless.field[ST_MAILBOX_DETAIL::kAddress] = QStringLiteral("bob");
  EXPECT_TRUE(session.OpenTargetMailbox(&nameless, error_)) << error_.toStdString();
  EXPECT_EQ(session.GetStoreName(), "Mailbox - Bob Baker");
}

TEST_F(LiveListingsTest, AFailedOpenLeavesNothingOfTheMailboxOpenedBefore) {
  CLiveExchangeSession session;
  ASSERT_TRUE(LogOn(session, Logon::Profile, CLiveExchangeSession::kExchangeMailbox)) << error_.toStdString();
  ASSERT_TRUE(session.ListMailboxesFromAddressBook(error_, &directory_));
  ASSERT_TRUE(session.OpenTargetMailbox(Record(QStringLiteral("Bob Baker")), error_)) << error_.toStdString();
  ASSERT_TRUE(session.OpenTargetFolder(QStringLiteral("Inbox") + kSeparator, QStringLiteral("IPF.Note") + kSeparator, error_));
  ST_MAILBOX_DETAIL ghost;
  ghost.field[ST_MAILBOX_DETAIL::kDisplayName] = QStringLiteral("Ghost");
  ghost.field[ST_MAILBOX_DETAIL::kAddress] = QStringLiteral("/o=Nowhere/cn=ghost");
  // The failed open clears the state of Bob's mailbox: no store name, no root and no current
  // folder.
  EXPECT_FALSE(session.OpenTargetMailbox(&ghost, error_));
  EXPECT_EQ(session.GetStoreName(), QString());
  EXPECT_FALSE(session.IsRootOpen());
  EXPECT_FALSE(session.FolderWriter().HasCurrentFolder());
  // Bob's Inbox from before can no longer be opened.
  EXPECT_FALSE(session.OpenTargetFolder(QStringLiteral("Inbox") + kSeparator, QStringLiteral("IPF.Note") + kSeparator, error_))
      << "a folder of the earlier mailbox";
}

}  // namespace
}  // namespace targets::testing
