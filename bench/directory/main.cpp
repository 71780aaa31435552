// bench_directory [users]: builds a generated organisation (10,000 users by default, and one a
// tenth of its size for comparison), serves each from a private slapd, and lists the global
// address list and every server's mailboxes through the directory module, then reads the same
// entries with ldapsearch from the same slapd. Prints times and peak memory.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/directory/directory_figures.h"
#include "platform/directory/exchange_directory.h"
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

void Measure(int users) {
  QTemporaryDir dir(QStringLiteral("/tmp/bench-directory-XXXXXX"));
  QElapsedTimer build;
  build.start();
  BuiltOrganisation built = organisation::BuildOrganisation(OrganisationDescription::Generated(users), dir.path());
  double buildSeconds = build.nsecsElapsed() / 1e9;
  QElapsedTimer start;
  start.start();
  organisation::PrivateSlapd slapd(dir.path());
  std::printf("%d users: organisation built in %.2f s, slapd answered after %.3f s\n", users, buildSeconds,
              start.nsecsElapsed() / 1e9);
  OrganisationDescription description = OrganisationDescription::Generated(0);
  directory::DirectoryConnection connection(built.uri, {5000, 60000, bench::kPageSize});
  connection.BindAnonymous();
  directory::ExchangeDirectory reader(connection, description.BaseDn());

  // A first listing warms the server's caches for both readers alike.
  reader.ForEachUser([](const directory::MailUser&) {});
  Figure gal = Best([&] {
    return Ours([&] {
      long n = 0;
      reader.ForEachUser([&](const directory::MailUser&) { ++n; });
      return n;
    });
  });
  Print("global address list (streamed)", gal,
        Best([&] { return Ldapsearch(built, description.BaseDn(), QString::fromLatin1(kUserFilter), kUserAttributes); }));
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
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int users = argc > 1 ? std::atoi(argv[1]) : 10000;
  try {
    Measure(users / 10);
    Measure(users);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_directory: %s\n", e.what());
    return 1;
  }
  return 0;
}
