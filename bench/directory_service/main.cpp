// bench_directory_service [users]: builds a generated organisation (10,000 users by default, and
// one a tenth of its size for comparison), serves each from a private slapd, and lists it through
// KelvaraAdsiDll.Dll as the multiple-mailbox page does (log on and list the servers, fill every
// server's mailboxes, close, release), then reads the same entries with ldapsearch from the same
// slapd. Prints times and peak memory.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

#include "bench/directory/directory_figures.h"
#include "targets/adsi_exports.h"
#include "tools/organisation/organisation_builder.h"
#include "tools/organisation/private_slapd.h"

namespace {

using bench::Best;
using bench::Figure;
using bench::Ldapsearch;
using bench::Ours;
using bench::Print;
using bench::SimpleBind;
using bench::Sum;
using organisation::BuiltOrganisation;
using organisation::OrganisationDescription;

const QString kPassword = QStringLiteral("bench-secret");

struct Library {
  void* module = nullptr;
  adsi::GetExchangeNameFn getExchangeName = nullptr;
  adsi::FillExchangeMailboxsNameFn fill = nullptr;
  adsi::ReleasePointerFn release = nullptr;
  adsi::CloseConnectionFn close = nullptr;
};

Library Load() {
  QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(adsi::kLibraryFileName);
  Library library;
  library.module = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library.module) throw std::runtime_error(dlerror());
  library.getExchangeName = reinterpret_cast<adsi::GetExchangeNameFn>(dlsym(library.module, adsi::kGetExchangeName));
  library.fill = reinterpret_cast<adsi::FillExchangeMailboxsNameFn>(dlsym(library.module, adsi::kFillExchangeMailboxsName));
  library.release = reinterpret_cast<adsi::ReleasePointerFn>(dlsym(library.module, adsi::kReleasePointer));
  library.close = reinterpret_cast<adsi::CloseConnectionFn>(dlsym(library.module, adsi::kCloseConnection));
  if (!library.getExchangeName || !library.fill || !library.release || !library.close)
    throw std::runtime_error("the library lacks an export");
  return library;
}

// Logs on and lists the servers, then (with mailboxes) fills each; the number of records made.
long ListThroughLibrary(const Library& library, const OrganisationDescription& d, bool mailboxes) {
  ExchangeList* directory = nullptr;
  QString error;
  if (library.getExchangeName(d.domain, d.users.front().mail, kPassword, &directory, &error) != 0)
    throw std::runtime_error("logon failed: " + error.toStdString());
  long records = static_cast<long>(directory->size());
  for (const auto& server : *directory) {
    if (!mailboxes) break;
    if (library.fill(server.get(), &error) != 0) throw std::runtime_error("listing failed: " + error.toStdString());
    records += static_cast<long>(server->mailboxes->size());
  }
  library.close();
  library.release(&directory);
  return records;
}

// ldapsearch binds as the same user once, so that both pay once for the directory's password
// check (a deliberately slow hash).
Figure LdapsearchServers(const BuiltOrganisation& built, const OrganisationDescription& d, const SimpleBind& user) {
  return Ldapsearch(built, QStringLiteral("cn=Configuration,") + d.BaseDn(),
                    QStringLiteral("(objectClass=msExchExchangeServer)"), {QStringLiteral("cn")}, user);
}

Figure LdapsearchMailboxes(const BuiltOrganisation& built, const OrganisationDescription& d, const SimpleBind& user) {
  Figure all = LdapsearchServers(built, d, user);
  for (const QString& server : d.servers)
    all = Sum(all, Ldapsearch(built, d.BaseDn(), bench::UsersOfServerFilter(server), bench::kUserAttributes));
  return all;
}

void Measure(const Library& library, int users) {
  OrganisationDescription d = OrganisationDescription::Generated(users);
  d.users.front().password = kPassword;
  QTemporaryDir dir(QStringLiteral("/tmp/bench-adsi-XXXXXX"));
  QElapsedTimer build;
  build.start();
  BuiltOrganisation built = organisation::BuildOrganisation(d, dir.path());
  double buildSeconds = build.nsecsElapsed() / 1e9;
  organisation::PrivateSlapd slapd(dir.path());
  qputenv("KELVARA_EXCHANGE_CONFIG", built.organisationFile.toLocal8Bit());
  std::printf("%d users: organisation built in %.2f s\n", users, buildSeconds);
  SimpleBind user{QStringLiteral("uid=%1,cn=Users,%2").arg(d.users.front().account, d.BaseDn()),
                  dir.filePath(QStringLiteral("user.secret"))};
  QFile secret(user.passwordFile);
  if (!secret.open(QIODevice::WriteOnly) || !secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      secret.write(kPassword.toUtf8()) != kPassword.toUtf8().size())
    throw std::runtime_error("cannot write the user's password file");
  secret.close();

  // A first listing warms the server's caches for both readers alike.
  ListThroughLibrary(library, d, true);
  Print("log on, list the servers", Best([&] { return Ours([&] { return ListThroughLibrary(library, d, false); }); }),
        Best([&] { return LdapsearchServers(built, d, user); }));
  Print("... and every server's mailboxes", Best([&] { return Ours([&] { return ListThroughLibrary(library, d, true); }); }),
        Best([&] { return LdapsearchMailboxes(built, d, user); }));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int users = argc > 1 ? std::atoi(argv[1]) : 10000;
  try {
    Library library = Load();
    Measure(library, users / 10);
    Measure(library, users);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_directory_service: %s\n", e.what());
    return 1;
  }
  return 0;
}
