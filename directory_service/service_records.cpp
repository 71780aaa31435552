#include "directory_service/service_records.h"

#include <ldap.h>

namespace adsi {

QStringList LdapServiceHosts(const QString& domain) {
  // OpenLDAP's lookup orders the records by priority and weight as RFC 2782 asks.
  char* list = nullptr;
  if (ldap_domain2hostlist(domain.toUtf8().constData(), &list) != LDAP_SUCCESS || !list) return {};
  QStringList hosts = QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  ldap_memfree(list);
  return hosts;
}

}  // namespace adsi
