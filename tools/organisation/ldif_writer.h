// Directory entries as LDIF (RFC 2849): values that are not safe strings go out base64-encoded,
// so no value can start a new line, attribute or entry.
#pragma once

#include <QByteArray>
#include <QString>

namespace organisation {

class LdifWriter {
 public:
  void Entry(const QString& dn);
  void Attribute(const char* name, const QString& value);
  const QByteArray& text() const { return text_; }

 private:
  void Line(const char* name, const QByteArray& value);
  QByteArray text_;
};

}  // namespace organisation
