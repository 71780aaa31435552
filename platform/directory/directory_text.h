// Typed text on its way into LDAP syntax: search filter values (RFC 4515) and distinguished
// name parts (RFC 4514), escaped by OpenLDAP's own routines so that no typed character can
// change the filter's or the name's structure.
#pragma once

#include <QString>

namespace directory {

// The value escaped for a filter: "*", "(", ")", "\" and NUL become \2a, \28, \29, \5c, \00.
QString FilterValue(const QString& typed);
// One relative distinguished name, "attribute=value", with the value escaped.
QString RelativeName(const QString& attribute, const QString& value);

}  // namespace directory
