/*
 * Lays out an organisation folder and fills it. BuildOrganisation completes the description and
 * checks the folder. It then writes the schema and the slapd configuration, an optional read
 * password, and the LDIF data, and loads the data with slapadd. It saves the organisation file and
 * the profiles file last. OrganisationPaths fixes every path under the folder, so the
 * configuration, the socket URI and the organisation file agree. Every failure goes through Fail
 * as a std::runtime_error.
 */
#include "tools/organisation/organisation_builder.h"

#include <sys/un.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>
#include <stdexcept>

#include "platform/directory/directory_text.h"
#include "platform/directory/exchange_directory.h"
#include "platform/directory/password.h"
#include "platform/directory/slapd_programs.h"
#include "platform/exchange/organisation_file.h"
#include "platform/exchange/profiles_file.h"
#include "platform/groupwise/store/password_hash.h"
#include "tools/organisation/ldif_writer.h"

namespace organisation {
namespace {

[[noreturn]] void Fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// Truncates an existing file. A failed open or a short write both fail.
void WriteFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions = {}) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
    Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
  // Permissions are set after the content is written; empty permissions leave the file's default
  // ones.
  if (permissions && !file.setPermissions(permissions)) Fail(QStringLiteral("cannot protect %1").arg(path));
}

// slapd checks {CRYPT} values with crypt(3), the scheme the post office stores use.
QString CryptHash(const QString& password) {
  return QStringLiteral("{CRYPT}") + groupwise::store::HashPassword(password);
}

// 24 characters, each drawn from the 57-character alphabet; sizeof counts the closing null, hence
// the minus one.
QString GeneratedPassword() {
  static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  QString password;
  for (int i = 0; i < 24; ++i)
    password += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kAlphabet - 1))]);
  return password;
}

// Refuses quote, backslash and newline instead of escaping them, so a path always fits between the
// quotes as it is.
QString Quoted(const QString& path) {
  if (path.contains(QLatin1Char('"')) || path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char('\n')))
    Fail(QStringLiteral("the folder %1 has a character slapd cannot take in a path").arg(path));
  return QLatin1Char('"') + path + QLatin1Char('"');
}

// The global lines (schemas, module, pid file, size limit) come before "database mdb"; everything
// after that line belongs to the database.
QByteArray SlapdConfig(const OrganisationDescription& d, const BuiltOrganisation& paths) {
  QString directory = QDir(paths.folder).absoluteFilePath(QStringLiteral("directory"));
  QString config;
  for (const char* schema : {"core", "cosine", "inetorgperson"})
    config += QStringLiteral("include %1\n").arg(Quoted(directory::SystemSchemaFolder() + QLatin1Char('/') + QLatin1String(schema) + QStringLiteral(".schema")));
  config += QStringLiteral("include %1\n").arg(Quoted(directory + QStringLiteral("/exchange.schema")));
  config += QStringLiteral("modulepath %1\nmoduleload back_mdb\n").arg(Quoted(directory::SlapdModuleFolder()));
  config += QStringLiteral("pidfile %1\n").arg(Quoted(directory + QStringLiteral("/slapd.pid")));
  // Searches that do not page get at most the size limit, as from Active Directory; paged
  // searches get everything.
  config += QStringLiteral("sizelimit size.soft=%1 size.hard=%1 size.prtotal=unlimited\n").arg(d.sizeLimit);
  // 1073741824 is 1024 × 1024 × 1024 bytes.
  config += QStringLiteral("database mdb\nmaxsize 1073741824\n");
  config += QStringLiteral("suffix \"%1\"\n").arg(d.BaseDn());
  config += QStringLiteral("directory %1\n").arg(Quoted(directory + QStringLiteral("/db")));
  // slapd applies the first access rule that matches, so this userPassword rule comes before any
  // "access to *" rule and passwords are only usable to bind.
  config += QStringLiteral(
      "index objectClass eq\n"
      "index uid,mail,userPrincipalName,legacyExchangeDN eq\n"
      "index msExchHomeServerName eq,sub\n"
      "access to attrs=userPassword by anonymous auth by * none\n");
  if (d.readAccount) {
    // Users are listed to those who bound (the read account, a user); the servers stay open to
    // all, as a directory's configuration is.
    config += QStringLiteral("access to dn.subtree=\"cn=Configuration,%1\" by * read\n").arg(d.BaseDn());
    config += QStringLiteral("access to * by users read by * none\n");
  } else {
    // An organisation described without a read account is read anonymously.
    config += QStringLiteral("access to * by * read\n");
  }
  return config.toUtf8();
}

void AddContainer(LdifWriter& ldif, const QString& dn, const QString& name) {
  ldif.Entry(dn);
  ldif.Attribute("objectClass", QStringLiteral("organizationalRole"));
  ldif.Attribute("cn", name);
}

QByteArray DirectoryData(const OrganisationDescription& d, const QString& readPassword) {
  LdifWriter ldif;
  QString base = d.BaseDn();
  ldif.Entry(base);
  ldif.Attribute("objectClass", QStringLiteral("dcObject"));
  ldif.Attribute("objectClass", QStringLiteral("organization"));
  // The first label of the domain, e.g. "example.org" gives "example".
  ldif.Attribute("dc", d.domain.section(QLatin1Char('.'), 0, 0));
  ldif.Attribute("o", d.organisation);
  QString configuration = QStringLiteral("cn=Configuration,") + base;
  QString servers = QStringLiteral("cn=Servers,") + configuration;
  QString users = QStringLiteral("cn=Users,") + base;
  AddContainer(ldif, configuration, QStringLiteral("Configuration"));
  AddContainer(ldif, servers, QStringLiteral("Servers"));
  AddContainer(ldif, users, QStringLiteral("Users"));
  for (const QString& server : d.servers) {
    ldif.Entry(directory::RelativeName(QStringLiteral("cn"), server) + QLatin1Char(',') + servers);
    ldif.Attribute("objectClass", QStringLiteral("msExchExchangeServer"));
    ldif.Attribute("cn", server);
    ldif.Attribute("legacyExchangeDN", d.ServerLegacyDn(server));
  }
  // Empty when the description has no read account, and then no reader entry is written.
  if (!readPassword.isEmpty()) {
    ldif.Entry(QStringLiteral("uid=directory-reader,") + base);
    ldif.Attribute("objectClass", QStringLiteral("account"));
    ldif.Attribute("objectClass", QStringLiteral("simpleSecurityObject"));
    ldif.Attribute("uid", QStringLiteral("directory-reader"));
    ldif.Attribute("userPassword", CryptHash(readPassword));
  }
  for (const UserDescription& user : d.users) {
    ldif.Entry(directory::RelativeName(QStringLiteral("uid"), user.account) + QLatin1Char(',') + users);
    ldif.Attribute("objectClass", QStringLiteral("inetOrgPerson"));
    ldif.Attribute("objectClass", QStringLiteral("msExchBaseClass"));
    ldif.Attribute("uid", user.account);
    ldif.Attribute("cn", user.displayName);
    // The last space-separated word of the display name, e.g. "Alice Smith" gives "Smith"; a
    // one-word name is used whole.
    ldif.Attribute("sn", user.displayName.section(QLatin1Char(' '), -1));
    ldif.Attribute("displayName", user.displayName);
    ldif.Attribute("mail", user.mail);
    ldif.Attribute("userPrincipalName", user.account + QLatin1Char('@') + d.domain);
    ldif.Attribute("legacyExchangeDN", d.LegacyDn(user.account));
    ldif.Attribute("msExchHomeServerName", d.ServerLegacyDn(user.server));
    if (user.archive) ldif.Attribute("msExchArchiveName", QStringLiteral("Archive Mailbox - ") + user.displayName);
    if (!user.inGlobalList)
      ldif.Attribute("showInAddressBook", directory::ExchangeDirectory::AllUsersListDn(configuration));
    // A user without a password gets no userPassword line and so has no password to bind with.
    if (!user.password.isEmpty()) ldif.Attribute("userPassword", CryptHash(user.password));
  }
  return ldif.text();
}

// slapadd writes into the database folder named in slapd.conf; -q makes it skip some checks, and
// its output is merged so a failure message shows both streams.
void LoadDirectory(const BuiltOrganisation& paths, const QString& ldifPath) {
  QProcess slapadd;
  slapadd.setProcessChannelMode(QProcess::MergedChannels);
  slapadd.start(directory::SlapaddProgram(), {QStringLiteral("-q"), QStringLiteral("-f"), paths.slapdConfig, QStringLiteral("-l"), ldifPath});
  // Ten minutes, 600000 ms.
  constexpr int kLimitMs = 10 * 60 * 1000;
  if (!slapadd.waitForStarted() || !slapadd.waitForFinished(kLimitMs))
    Fail(QStringLiteral("slapadd did not run to its end: %1").arg(slapadd.errorString()));
  if (slapadd.exitStatus() != QProcess::NormalExit || slapadd.exitCode() != 0)
    Fail(QStringLiteral("slapadd could not load the directory: %1").arg(QString::fromLocal8Bit(slapadd.readAll()).trimmed()));
}

// The old file is removed first, so only the described profiles remain. The user whose account
// matches case-insensitively gives the server and mailbox; if no user matches, both stay empty.
void WriteProfiles(const OrganisationDescription& d, const BuiltOrganisation& paths) {
  QFile::remove(paths.profilesFile);
  exchange::ProfilesFile profiles(paths.profilesFile);
  profiles.Change([&](exchange::Profiles& all) {
    for (const ProfileDescription& p : d.profiles) {
      exchange::ProfileService service;
      service.organisationFile = paths.organisationFile;
      for (const UserDescription& user : d.users)
        if (user.account.compare(p.account, Qt::CaseInsensitive) == 0) {
          service.server = user.server;
          service.mailbox = user.mail;
        }
      service.providerState = p.providerState;
      all.profiles.push_back({p.name, {service}});
    }
    // The first profile becomes the default; with no profiles there is no default.
    if (!all.profiles.empty()) all.defaultProfile = all.profiles.front().name;
  });
}

}  // namespace

// The socket's folder is made 0700, so only the owner can reach the socket and the secret files
// beside it.
void ProtectDirectoryFolder(const BuiltOrganisation& paths) {
  const QString folder = QFileInfo(paths.socketPath).absolutePath();
  if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    Fail(QStringLiteral("cannot make %1 private to its owner").arg(folder));
}

BuiltOrganisation OrganisationPaths(const QString& folder) {
  QDir dir(folder);
  BuiltOrganisation paths;
  paths.folder = dir.absolutePath();
  paths.organisationFile = dir.absoluteFilePath(QStringLiteral("organisation.conf"));
  paths.profilesFile = dir.absoluteFilePath(QStringLiteral("profiles.json"));
  paths.slapdConfig = dir.absoluteFilePath(QStringLiteral("directory/slapd.conf"));
  paths.socketPath = dir.absoluteFilePath(QStringLiteral("directory/ldapi"));
  // The socket path is percent-encoded into the URI, e.g. each "/" becomes "%2F".
  paths.uri = QStringLiteral("ldapi://") + QString::fromLatin1(QUrl::toPercentEncoding(paths.socketPath));
  return paths;
}

BuiltOrganisation BuildOrganisation(const OrganisationDescription& description, const QString& folder) {
  OrganisationDescription d = description;
  d.Complete();
  BuiltOrganisation paths = OrganisationPaths(folder);
  // The path has to fit in sun_path with its closing null, hence ">=".
  if (paths.socketPath.toLocal8Bit().size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)))
    Fail(QStringLiteral("the folder %1 is too deep for the directory's socket: choose a shorter path").arg(paths.folder));
  QDir dir(paths.folder);
  // A "directory" folder means an earlier build, so the folder is refused instead of overwritten.
  if (dir.exists(QStringLiteral("directory")))
    Fail(QStringLiteral("%1 holds an organisation already: choose an empty folder").arg(paths.folder));
  for (const char* sub : {"directory/db", "stores"})
    if (!dir.mkpath(QLatin1String(sub))) Fail(QStringLiteral("cannot create %1/%2").arg(paths.folder, QLatin1String(sub)));
  // Protected before the read password and the data are written into it.
  ProtectDirectoryFolder(paths);

  QString directoryFolder = dir.absoluteFilePath(QStringLiteral("directory"));
  QFile schema(QStringLiteral(":/organisation/exchange.schema"));
  if (!schema.open(QIODevice::ReadOnly)) Fail(QStringLiteral("the Exchange schema is missing from the program"));
  WriteFile(directoryFolder + QStringLiteral("/exchange.schema"), schema.readAll());
  WriteFile(paths.slapdConfig, SlapdConfig(d, paths));

  exchange::OrganisationFile file;
  file.directoryUri = paths.uri;
  file.baseDn = d.BaseDn();
  file.domain = d.domain;
  file.storeFolder = dir.absoluteFilePath(QStringLiteral("stores"));
  QString readPassword;
  if (d.readAccount) {
    readPassword = GeneratedPassword();
    file.readAccount = QStringLiteral("uid=directory-reader,") + file.baseDn;
    file.readPasswordFile = directoryFolder + QStringLiteral("/reader.secret");
    WriteFile(file.readPasswordFile, readPassword.toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  QString ldifPath = directoryFolder + QStringLiteral("/data.ldif");
  WriteFile(ldifPath, DirectoryData(d, readPassword), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The password is wiped once it is in reader.secret and in the LDIF text as a hash.
  directory::WipeText(readPassword);
  LoadDirectory(paths, ldifPath);
  // Saved only after the load succeeded, so a failed load leaves no organisation file.
  file.Save(paths.organisationFile);
  WriteProfiles(d, paths);
  return paths;
}

}  // namespace organisation
