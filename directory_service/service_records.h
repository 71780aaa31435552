// The directory servers DNS lists for a domain: its LDAP service records (_ldap._tcp.<domain>),
// as a Windows client finds its domain controllers.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace adsi {

// "host:port" per server, most preferred first; none when DNS lists none or cannot be asked.
using ServiceLookup = std::function<QStringList(const QString& domain)>;

QStringList LdapServiceHosts(const QString& domain);

}  // namespace adsi
