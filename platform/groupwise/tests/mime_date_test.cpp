// A message's Date header names the moment its OLE date holds, before 1899-12-30 as well as after.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <string>

#include "platform/groupwise/tests/stored_message.h"

namespace groupwise {
namespace {

// The moment the Date header names, read back by Qt's own parser of the header's form.
std::string DateHeader(const QByteArray& mime) {
  static const QRegularExpression header(QStringLiteral("^Date: (.*)$"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = header.match(QString::fromLatin1(mime).remove(u'\r'));
  if (!match.hasMatch()) return "no Date header";
  return QDateTime::fromString(match.captured(1), Qt::RFC2822Date).toUTC().toString(Qt::ISODate).toStdString();
}

TEST(MimeDate, NamesTheMomentOfTheOleDate) {
  struct Case {
    double ole;
    const char* moment;
  } cases[] = {
      {-1.25, "1899-12-29T06:00:00Z"},
      {-2.5, "1899-12-28T12:00:00Z"},
      {0.75, "1899-12-30T18:00:00Z"},
      {45000.5, "2023-03-15T12:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ole);
    postoffice::MessageSpec message;
    message.subject = QStringLiteral("Dated");
    message.created = c.ole;
    fixture::StoredMessage stored(message);
    EXPECT_EQ(DateHeader(stored.Render()), c.moment);
  }
}

}  // namespace
}  // namespace groupwise
