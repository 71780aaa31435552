#include "directory_service/directory_place.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <stdexcept>

#include "platform/directory/directory_text.h"

namespace adsi {
namespace {

[[noreturn]] void Fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// The domain as DNS spells it (international names in their ASCII form), in lower case; empty
// when the text is no domain name.
QString DnsName(const QString& typed) {
  // A trailing root dot is dropped, so "  NoWhere.Kelvara.TEST. " becomes "nowhere.kelvara.test"
  // after the ACE conversion and lower-casing.
  QString name = typed.trimmed();
  if (name.endsWith(QLatin1Char('.'))) name.chop(1);
  static const QRegularExpression kName(
      QStringLiteral("^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$"));
  QString ascii = QString::fromLatin1(QUrl::toAce(name)).toLower();
  // 253 characters is the longest DNS name. The pattern allows labels of 1 to 63 letters, digits
  // or inner hyphens, which also rejects spaces and filter text such as "*)(uid=*".
  if (ascii.size() > 253 || !kName.match(ascii).hasMatch()) return {};
  return ascii;
}

QString BaseDnOf(const QString& domain) {
  QStringList parts;
  for (const QString& label : domain.split(QLatin1Char('.')))
    parts.append(directory::RelativeName(QStringLiteral("dc"), label));
  return parts.join(QLatin1Char(','));
}

}  // namespace

DirectoryPlace LocateDirectory(const QString& typedDomain, const ServiceLookup& lookup) {
  if (typedDomain.trimmed().isEmpty()) Fail(QStringLiteral("Type the domain of the directory, for example example.com."));
  DirectoryPlace place;
  place.domain = DnsName(typedDomain);
  if (place.domain.isEmpty())
    Fail(QStringLiteral("\"%1\" is not a domain name: type the domain as, for example, example.com.")
             .arg(typedDomain.trimmed()));

  QString organisationPath = exchange::OrganisationFile::DefaultPath();
  if (QFileInfo::exists(organisationPath)) {
    exchange::OrganisationFile file = exchange::OrganisationFile::Read(organisationPath);
    // Both names go through DnsName, so a file spelling its domain with other case or a trailing
    // dot still matches.
    if (DnsName(file.domain) == place.domain) {
      place.baseDn = file.baseDn;
      place.organisation = std::move(file);
    }
  }
  if (place.baseDn.isEmpty()) place.baseDn = BaseDnOf(place.domain);
  if (place.organisation && !place.organisation->directoryUri.isEmpty()) {
    place.uris = QStringList{place.organisation->directoryUri};
    return place;
  }

  for (const QString& host : lookup(place.domain)) place.uris.append(QStringLiteral("ldap://") + host);
  if (place.uris.isEmpty())
    Fail(QStringLiteral("The domain \"%1\" was not found: DNS lists no directory server for it (_ldap._tcp.%1). "
                        "Check the domain name, and that this computer asks the domain's DNS servers.")
             .arg(place.domain));
  place.listedByDns = true;
  return place;
}

}  // namespace adsi
