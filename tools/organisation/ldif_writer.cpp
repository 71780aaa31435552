/*
 * Builds LDIF text in memory. Entry starts an entry with its dn and puts a blank line between
 * entries, and Attribute adds one line. Line writes "name: value" when SafeString accepts the
 * UTF-8 bytes, and "name:: " followed by base64 otherwise.
 */
#include "tools/organisation/ldif_writer.h"

namespace organisation {
namespace {

bool SafeString(const QByteArray& value) {
  if (value.isEmpty()) return true;
  auto first = static_cast<unsigned char>(value.front());
  if (first == ' ' || first == ':' || first == '<' || value.back() == ' ') return false;
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if (u == 0 || u == '\n' || u == '\r' || u > 0x7F) return false;
  }
  return true;
}

}  // namespace

void LdifWriter::Entry(const QString& dn) {
  if (!text_.isEmpty()) text_.append('\n');
  Line("dn", dn.toUtf8());
}

void LdifWriter::Attribute(const char* name, const QString& value) { Line(name, value.toUtf8()); }

void LdifWriter::Line(const char* name, const QByteArray& value) {
  text_.append(name);
  if (SafeString(value)) {
    text_.append(": ").append(value);
  } else {
    text_.append(":: ").append(value.toBase64());
  }
  text_.append('\n');
}

}  // namespace organisation
