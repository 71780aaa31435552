// bench_directory [users]: builds a generated organisation (10,000 users by default, and one a
// tenth of its size for comparison), serves each from a private slapd, and lists the global
// address list and every server's mailboxes through the directory module and through a live
// session of the Outlook stand-in (the address book's global list walked entry by entry, each
// server's mailbox table queried and its recordset walked, as the mailbox listings do), then
// reads the same entries with ldapsearch from the same slapd. Prints times and peak memory.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/directory/directory_figures.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/prog_id_registry.h"
#include "platform/com/recordset.h"
#include "platform/com/testing/late_bound_calls.h"
#include "platform/directory/exchange_directory.h"
#include "platform/members/outlook.h"
#include "platform/outlook/register.h"
#include "tools/organisation/organisation_builder.h"
#include "tools/organisation/private_slapd.h"

namespace {

using bench::Best;
using bench::Figure;
using bench::Ldapsearch;
using bench::Ours;
using bench::Print;
using organisation::BuiltOrganisation;
using organisation::OrganisationDescription;

using bench::kUserAttributes;
using bench::kUserFilter;

using com::DispatchDriver;
using com::testing::Call;
using com::testing::Get;
using com::testing::I;
using com::testing::Obj;
using com::testing::S;
namespace member = outlook::member;

// The mailbox listings' query: two columns selected by property tag from Table, which the walk
// reads back as field 0 and field 1.
const char kMailboxQuery[] =
    "SELECT \"http://schemas.microsoft.com/mapi/proptag/0x3001001E\" , "
    "\"http://schemas.microsoft.com/mapi/proptag/0x3003001E\" from Table";

// The address-book listing's walk: every entry's name, address and SMTP address.
long WalkGlobalAddressList(DispatchDriver& session) {
  DispatchDriver book = Obj(Get(session, member::session::kAddressBook));
  // From the address book to its global address list, and then to that list's entries collection.
  DispatchDriver entries = Obj(Get(Obj(Get(book, member::address_book::kGlobalAddressList)), member::address_list::kEntries));
  const int32_t count = Get(entries, member::address_entries::kCount).ToI4();
  long kept = 0;
  // Entries are numbered from 1 to Count inclusive.
  for (int32_t i = 1; i <= count; ++i) {
    DispatchDriver entry = Obj(Call(entries, member::address_entries::kItem, {I(i)}));
    const QString address = Get(entry, member::address_entry::kAddress).ToString();
    const QString name = Get(entry, member::address_entry::kName).ToString();
    // The SMTP address is read and dropped, so each entry costs the same three reads the listing
    // makes.
    Get(entry, member::address_entry::kSmtpAddress);
    // An entry counts only when both its name and its address are non-empty.
    if (!name.isEmpty() && !address.isEmpty()) ++kept;
  }
  return kept;
}

// The server listing's walk: the mailbox table's query and its recordset, field by field.
long WalkMailboxTable(DispatchDriver& session, const QString& server) {
  DispatchDriver stores = Obj(Get(session, member::session::kStores));
  DispatchDriver helper = Obj(Get(Obj(Get(stores, member::stores::kDefaultStore)), member::store::kExchangeHelper));
  // The default store's Exchange helper gives one server's mailbox table, named by the server's
  // path under the configuration container.
  DispatchDriver table = Obj(Call(helper, member::exchange_helper::kMailboxTable,
                                  {S("/CN=Configuration/CN=Servers/CN=" + server), I(0)}));
  com::Recordset15Ptr recordset =
      com::QueryRecordset(Call(table, member::mailbox_table::kQuery, {S(kMailboxQuery)}).ToDispatch());
  long kept = 0;
  int32_t count = 0;
  bool end = true;
  // No recordset, a failed count, or an empty table gives 0 before any move. The count serves only
  // this check, and the walk runs until EndOfFile.
  if (!recordset || recordset->RecordCount(count) != com::status::kOk || count <= 0) return 0;
  recordset->MoveFirst();
  // Stops when EndOfFile reports the end or fails.
  while (recordset->EndOfFile(end) == com::status::kOk && !end) {
    com::Variant name, address;
    recordset->FieldValue(0, name);
    recordset->FieldValue(1, address);
    // A row counts only when both of its fields are strings.
    if (name.type() == com::VarType::BStr && address.type() == com::VarType::BStr) ++kept;
    recordset->MoveNext();
  }
  recordset->Close();
  return kept;
}

void PrintPerEntry(const char* what, const Figure& ours, const Figure& theirs) {
  Print(what, ours, theirs);
  // Peak growth in bytes divided by the entry count, with at least 1 as the divisor: 2000 KiB over
  // 10,000 entries prints 205 bytes.
  std::printf("  %-34s %.0f bytes of peak per entry\n", "", ours.peakGrowthKb * 1024.0 / std::max(1L, ours.entries));
}

void MeasureOutlook(const BuiltOrganisation& built, const OrganisationDescription& description) {
  // Puts the built organisation's file in the environment before registering and creating the
  // session object.
  qputenv("KELVARA_EXCHANGE_CONFIG", built.organisationFile.toLocal8Bit());
  outlook::Register();
  DispatchDriver session(com::CreateObject(QString::fromUtf8(outlook::kProgId)));
  // The second user logs on when there is more than one, and otherwise the first.
  const organisation::UserDescription& user = description.users.size() > 1 ? description.users[1] : description.users.front();
  Call(session, member::session::kLogonMailbox, {S(user.account), S(user.server)});
  // An unmeasured walk before the three measured ones, as the directory reader gets in Measure.
  WalkGlobalAddressList(session);
  // Best calls Ours three times, and each call times one walk and measures its peak growth.
  Figure gal = Best([&] { return Ours([&] { return WalkGlobalAddressList(session); }); });
  PrintPerEntry("Outlook global address list", gal,
                Best([&] { return Ldapsearch(built, description.BaseDn(), QString::fromLatin1(kUserFilter), kUserAttributes); }));
  for (const QString& server : description.servers) {
    Figure table = Best([&] { return Ours([&] { return WalkMailboxTable(session, server); }); });
    // Each server's table is set beside ldapsearch restricted to that server's users, so both
    // count the same mailboxes.
    PrintPerEntry(qPrintable(QStringLiteral("Outlook mailbox table of %1").arg(server)), table,
                  Best([&] { return Ldapsearch(built, description.BaseDn(), bench::UsersOfServerFilter(server), kUserAttributes); }));
  }
  // Logs off once every listing is done, after the last measured walk.
  Call(session, member::session::kLogoff);
}

void Measure(int users) {
  // The organisation and slapd's files live in this folder, which is removed when Measure returns;
  // slapd is declared after it, so it is destroyed first.
  QTemporaryDir dir(QStringLiteral("/tmp/bench-directory-XXXXXX"));
  QElapsedTimer build;
  build.start();
  BuiltOrganisation built = organisation::BuildOrganisation(OrganisationDescription::Generated(users), dir.path());
  double buildSeconds = build.nsecsElapsed() / 1e9;
  QElapsedTimer start;
  start.start();
  organisation::PrivateSlapd slapd(dir.path());
  // The second time covers only the construction of PrivateSlapd.
  std::printf("%d users: organisation built in %.2f s, slapd answered after %.3f s\n", users, buildSeconds,
              start.nsecsElapsed() / 1e9);
  // Used here only for the base DN and the server names; the organisation itself was built from
  // Generated(users).
  OrganisationDescription description = OrganisationDescription::Generated(0);
  // Pages of kPageSize, the same size ldapsearch is given; the other two values are passed as they
  // stand.
  directory::DirectoryConnection connection(built.uri, {5000, 60000, bench::kPageSize});
  // Anonymous, as ldapsearch is when no DN is given.
  connection.BindAnonymous();
  directory::ExchangeDirectory reader(connection, description.BaseDn());

  // A first listing warms the server's caches for both readers alike.
  reader.ForEachUser([](const directory::MailUser&) {});
  Figure gal = Best([&] {
    return Ours([&] {
      long n = 0;
      // Streamed: each user is counted in the callback and nothing is kept.
      reader.ForEachUser([&](const directory::MailUser&) { ++n; });
      return n;
    });
  });
  Print("global address list (streamed)", gal,
        Best([&] { return Ldapsearch(built, description.BaseDn(), QString::fromLatin1(kUserFilter), kUserAttributes); }));
  // Users() keeps every entry, so this peak shows the cost of holding the whole list; it is
  // measured once, not through Best.
  Figure kept = Ours([&] { return static_cast<long>(reader.Users().size()); });
  std::printf("  %-34s ours %7.3f s, peak +%6ld KiB (%.0f bytes per kept entry)\n", "global address list (kept)",
              kept.seconds, kept.peakGrowthKb, kept.peakGrowthKb * 1024.0 / std::max(1L, kept.entries));
  for (const QString& server : description.servers) {
    Figure mailboxes = Best([&] {
      return Ours([&] {
        long n = 0;
        reader.ForEachUserOfServer(server, [&](const directory::MailUser&) { ++n; });
        return n;
      });
    });
    Print(qPrintable(QStringLiteral("mailboxes of %1").arg(server)), mailboxes,
          Best([&] { return Ldapsearch(built, description.BaseDn(), bench::UsersOfServerFilter(server), kUserAttributes); }));
  }
  // The Outlook session gets a description generated anew for the same number of users.
  MeasureOutlook(built, OrganisationDescription::Generated(users));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // atoi gives 0 for an argument that is not a number.
  int users = argc > 1 ? std::atoi(argv[1]) : 10000;
  try {
    // The tenth-size organisation runs first, so its figures print before those of the full size.
    Measure(users / 10);
    Measure(users);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_directory: %s\n", e.what());
    return 1;
  }
  return 0;
}
