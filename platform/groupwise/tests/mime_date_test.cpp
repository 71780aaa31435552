// A message's Date header: the store's date is the post office's local wall-clock time, so the
// header shows that time at the offset the local zone had on that date, before 1899-12-30 too.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <string>

#include "common/testing/scoped_time_zone.h"
#include "platform/groupwise/tests/stored_message.h"

namespace groupwise {
namespace {

QString DateHeader(const QByteArray& mime) {
  static const QRegularExpression header(QStringLiteral("^Date: (.*)$"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = header.match(QString::fromLatin1(mime).remove(u'\r'));
  return match.hasMatch() ? match.captured(1) : QStringLiteral("no Date header");
}

// The moment a header names, read by Qt's own parser of the header's form.
std::string Moment(const QString& header) {
  return QDateTime::fromString(header, Qt::RFC2822Date).toUTC().toString(Qt::ISODate).toStdString();
}

TEST(MimeDate, ShowsTheLocalTimeAtTheOffsetOfItsDate) {
  struct Case {
    const char* zone;
    double ole;
    const char* header;
    const char* moment;
  } cases[] = {
      {"UTC", -1.25, "Fri, 29 Dec 1899 06:00:00 +0000", "1899-12-29T06:00:00Z"},
      {"UTC", -2.5, "Thu, 28 Dec 1899 12:00:00 +0000", "1899-12-28T12:00:00Z"},
      {"UTC", 0.75, "Sat, 30 Dec 1899 18:00:00 +0000", "1899-12-30T18:00:00Z"},
      {"UTC", 45000.5, "Wed, 15 Mar 2023 12:00:00 +0000", "2023-03-15T12:00:00Z"},
      {"Europe/Berlin", 45000.5, "Wed, 15 Mar 2023 12:00:00 +0100", "2023-03-15T11:00:00Z"},
      {"Europe/Berlin", 45000.5 + 30, "Fri, 14 Apr 2023 12:00:00 +0200", "2023-04-14T10:00:00Z"},
      {"Europe/Berlin", -1.25, "Fri, 29 Dec 1899 06:00:00 +0100", "1899-12-29T05:00:00Z"},
      // Berlin's mean time of 1850, 53 minutes and 28 seconds ahead: a header can only say it in UTC.
      {"Europe/Berlin", -17898.25, "Sun, 29 Dec 1850 05:06:32 +0000", "1850-12-29T05:06:32Z"},
      {"America/New_York", 45000.5, "Wed, 15 Mar 2023 12:00:00 -0400", "2023-03-15T16:00:00Z"},
      {"America/New_York", 45000.5 - 5, "Fri, 10 Mar 2023 12:00:00 -0500", "2023-03-10T17:00:00Z"},
      {"Asia/Kolkata", 45000.5, "Wed, 15 Mar 2023 12:00:00 +0530", "2023-03-15T06:30:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.ole));
    common::testing::ScopedTimeZone zone(c.zone);
    postoffice::MessageSpec message;
    message.subject = QStringLiteral("Dated");
    message.created = c.ole;
    fixture::StoredMessage stored(message);
    const QString header = DateHeader(stored.Render());
    EXPECT_EQ(header.toStdString(), c.header);
    EXPECT_EQ(Moment(header), c.moment);
  }
}

}  // namespace
}  // namespace groupwise
