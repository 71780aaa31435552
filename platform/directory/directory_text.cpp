/*
 * Turns typed text into LDAP filter values and relative names by handing UTF-8 copies to the
 * OpenLDAP escaping routines, then copying their library-allocated results into a QString before
 * freeing them.
 */
#include "platform/directory/directory_text.h"

#include <ldap.h>

#include <stdexcept>

namespace directory {

QString FilterValue(const QString& typed) {
  QByteArray utf8 = typed.toUtf8();
  berval in{static_cast<ber_len_t>(utf8.size()), utf8.data()};
  berval out{0, nullptr};
  // Any failure of the escaping call is reported as std::bad_alloc, and the output buffer goes
  // back through ber_memfree.
  if (ldap_bv2escaped_filter_value(&in, &out) != 0) throw std::bad_alloc();
  QString escaped = QString::fromUtf8(out.bv_val, static_cast<qsizetype>(out.bv_len));
  ber_memfree(out.bv_val);
  return escaped;
}

QString RelativeName(const QString& attribute, const QString& value) {
  QByteArray name = attribute.toUtf8();
  QByteArray utf8 = value.toUtf8();
  LDAPAVA ava{};
  ava.la_attr = {static_cast<ber_len_t>(name.size()), name.data()};
  ava.la_value = {static_cast<ber_len_t>(utf8.size()), utf8.data()};
  ava.la_flags = LDAP_AVA_STRING;
  // One attribute-value pair inside one RDN inside a DN, each array ended by nullptr, so
  // ldap_dn2str renders just "attribute=value".
  LDAPAVA* rdn[] = {&ava, nullptr};
  LDAPRDN dn[] = {rdn, nullptr};
  char* text = nullptr;
  if (ldap_dn2str(dn, &text, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS || !text)
    throw std::invalid_argument("\"" + attribute.toStdString() + "\" cannot name a directory entry");
  QString result = QString::fromUtf8(text);
  ldap_memfree(text);
  return result;
}

}  // namespace directory
