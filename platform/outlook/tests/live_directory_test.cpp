// The directory as a live session shows it: the global address list and the second list of
// the address book, and a server's mailbox table queried as the callers query it, each holding
// exactly the directory's mail users (more than the directory returns to one unpaged search).
#include "platform/com/recordset.h"
#include "platform/outlook/tests/live_test_support.h"

namespace outlook::testing {
namespace {

// "display name|address|SMTP address" of the description's users (of one server, or all), sorted.
QStringList Described(const char* server = nullptr, bool smtp = true) {
  // Takes the users of the shared fixture description, filtered to one server when a name is
  // given; smtp false drops the third field to match the mailbox table's two columns.
  const organisation::OrganisationDescription& d = FixtureOrganisation::Shared().description();
  QStringList lines;
  for (const organisation::UserDescription& u : d.users) {
    if (server && u.server != QString::fromUtf8(server)) continue;
    // The address is the legacy DN built from the account, which is what an address entry's
    // Address is compared with.
    lines.append(u.displayName + u'|' + d.LegacyDn(u.account) + (smtp ? u'|' + u.mail : QString()));
  }
  // Sorted, so comparisons ignore the order in which the directory returns entries.
  lines.sort();
  return lines;
}

class LiveDirectoryTest : public LiveTest {
 protected:
  void SetUp() override { LogonMailbox(session_, "alice", "EXCH01"); }
  DispatchDriver session_ = NewSession();
};

TEST_F(LiveDirectoryTest, BothAddressListsHoldEveryMailUser) {
  // Precondition: the fixture holds more users than one search's size limit, so the equalities
  // below prove the lists page past it.
  ASSERT_GT(Described().size(), static_cast<qsizetype>(FixtureOrganisation::Shared().description().sizeLimit));
  DispatchDriver book = Obj(Get(session_, member::session::kAddressBook));
  // Both lists are walked the same way, and each must equal the full description.
  for (const com::DispId list : {member::address_book::kGlobalAddressList, member::address_book::kSecondAddressList}) {
    DispatchDriver entries = Obj(Get(Obj(Get(book, list)), member::address_list::kEntries));
    const int32_t count = Get(entries, member::address_entries::kCount).ToI4();
    QStringList lines;
    for (int32_t i = 1; i <= count; ++i) {
      DispatchDriver entry = Obj(Call(entries, member::address_entries::kItem, {I(i)}));
      lines.append(Get(entry, member::address_entry::kName).ToString() + u'|' +
                   Get(entry, member::address_entry::kAddress).ToString() + u'|' +
                   Get(entry, member::address_entry::kSmtpAddress).ToString());
    }
    lines.sort();
    EXPECT_EQ(lines, Described()) << list;
    // Item is one-based: count + 1 is the first index past the end and must raise a
    // no-address-entry failure.
    EXPECT_TRUE(FailureOf([&] { Call(entries, member::address_entries::kItem, {I(count + 1)}); }).contains("no address entry"));
  }
}

// Two columns selected from Table; the length check in the test below fails if this text gains or
// loses a character.
const char kQuery[] =
    "SELECT \"http://schemas.microsoft.com/mapi/proptag/0x3001001E\" , "
    "\"http://schemas.microsoft.com/mapi/proptag/0x3003001E\" from Table";

// The walk the callers make: count, first unless at the end, fields 0 and 1 while not at the end.
QStringList Walk(const com::Recordset15Ptr& recordset) {
  QStringList lines;
  int32_t count = 0;
  // end starts true, so a failing EndOfFile call skips MoveFirst instead of moving on a set that
  // was not read.
  bool end = true;
  EXPECT_EQ(recordset->RecordCount(count), com::status::kOk);
  EXPECT_EQ(recordset->EndOfFile(end), com::status::kOk);
  // MoveFirst is called only on a set that is not empty, as the callers do.
  if (!end) {
    EXPECT_EQ(recordset->MoveFirst(), com::status::kOk);
  }
  // The loop also stops when EndOfFile itself fails.
  while (recordset->EndOfFile(end) == com::status::kOk && !end) {
    Variant name, address;
    EXPECT_EQ(recordset->FieldValue(0, name), com::status::kOk);
    EXPECT_EQ(recordset->FieldValue(1, address), com::status::kOk);
    lines.append(name.ToString() + u'|' + address.ToString());
    EXPECT_EQ(recordset->MoveNext(), com::status::kOk);
  }
  // The rows walked must match RecordCount, so a count that disagrees with the rows fails here.
  EXPECT_EQ(lines.size(), count);
  EXPECT_EQ(recordset->Close(), com::status::kOk);
  lines.sort();
  return lines;
}

TEST_F(LiveDirectoryTest, TheMailboxTableOfAServerListsItsMailUsers) {
  // sizeof counts the terminating zero, hence the minus one.
  ASSERT_EQ(sizeof kQuery - 1, 129u);
  DispatchDriver helper = Obj(Get(DefaultStore(session_), member::store::kExchangeHelper));
  struct Case {
    const char* dn;
    const char* server;
  };
  // An empty DN means the session's own server, EXCH01 for alice, and the lower-case third DN
  // shows that DNs match in any letter case.
  for (const Case& c : {Case{"", "EXCH01"}, Case{"/CN=Configuration/CN=Servers/CN=EXCH02", "EXCH02"},
                        Case{"/cn=configuration/cn=servers/cn=exch01", "EXCH01"}}) {
    SCOPED_TRACE(c.dn);
    DispatchDriver table = Obj(Call(helper, member::exchange_helper::kMailboxTable, {S(c.dn), I(0)}));
    const Variant result = Call(table, member::mailbox_table::kQuery, {S(kQuery)});
    com::Recordset15Ptr recordset = com::QueryRecordset(result.ToDispatch());
    ASSERT_TRUE(recordset);
    // Each table holds just that server's users, as name and address without SMTP.
    EXPECT_EQ(Walk(recordset), Described(c.server, false));
  }
  // An unknown server and a wildcard both fail as naming no server.
  for (const char* dn : {"/CN=Configuration/CN=Servers/CN=EXCH09", "/CN=Configuration/CN=Servers/CN=*"}) {
    EXPECT_TRUE(FailureOf([&] { Call(helper, member::exchange_helper::kMailboxTable, {S(dn), I(0)}); })
                    .startsWith("There is no Exchange server"))
        << dn;
  }
  // A DN without a server part fails with its own exact text.
  EXPECT_EQ(FailureOf([&] { Call(helper, member::exchange_helper::kMailboxTable, {S("/o=Kelvara"), I(0)}); }),
            "\"/o=Kelvara\" names no Exchange server.");
}

TEST_F(LiveDirectoryTest, TheMailboxTableRefusesQueriesItCannotAnswer) {
  DispatchDriver helper = Obj(Get(DefaultStore(session_), member::store::kExchangeHelper));
  DispatchDriver table = Obj(Call(helper, member::exchange_helper::kMailboxTable, {S(""), I(0)}));
  struct Case {
    const char* query;
    const char* failure;
  };
  // Each refused query needs only to contain a fragment of its failure text, so the wording around
  // that fragment may change.
  for (const Case& c : {Case{"DELETE from Table", "answers only"},
                        Case{"SELECT \"http://schemas.microsoft.com/mapi/proptag/0x3001001E\" from Users", "answers only"},
                        Case{"SELECT \"http://schemas.microsoft.com/mapi/proptag/0x0037001E\" from Table", "has no column"},
                        Case{"SELECT \"http://schemas.microsoft.com/mapi/proptag/0x30010003\" from Table", "its columns are texts"},
                        Case{"SELECT \"urn:schemas:httpmail:subject\" from Table", "columns are MAPI property tags"},
                        Case{"SELECT \"http://schemas.microsoft.com/mapi/proptag/0x3001001E\" , from Table", "empty column"}}) {
    EXPECT_TRUE(FailureOf([&] { Call(table, member::mailbox_table::kQuery, {S(c.query)}); }).contains(c.failure)) << c.query;
  }
  // Columns in any order and letter case; the SMTP address and account are there as well.
  const Variant result = Call(table, member::mailbox_table::kQuery,
                              {S("select \"HTTP://schemas.microsoft.com/mapi/proptag/0x39FE001F\","
                                 "\"http://schemas.microsoft.com/mapi/proptag/0x3A00001E\" FROM table")});
  QStringList lines = Walk(com::QueryRecordset(result.ToDispatch()));
  // The empty DN gives alice's server, so these three are the users that server's table holds.
  EXPECT_EQ(lines, (QStringList{"alice@fixture.kelvara.test|alice", "bob@fixture.kelvara.test|bob", "zoe@fixture.kelvara.test|zoe"}));
}

}  // namespace
}  // namespace outlook::testing
