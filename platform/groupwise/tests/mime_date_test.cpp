// A message's Date header: the store's date is the post office's local wall-clock time, so the
// header shows that time at the offset the local zone had on that date, before 1899-12-30 too.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "common/testing/python_script.h"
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

// An attached message's Date header is when it was sent; when it was made and last changed go
// on its part, as the creation-date and modification-date that Python's e-mail parser reads.
TEST(MimeDate, AnAttachedMessageCarriesWhenItWasMadeAndLastChanged) {
  struct Case {
    const char* zone;
    double created, modified;
    const char* dates;
  } cases[] = {
      {"Europe/Berlin", 45000.5, 45000.75, "Wed, 15 Mar 2023 12:00:00 +0100|Wed, 15 Mar 2023 18:00:00 +0100"},
      {"America/New_York", 45000.5 - 5, 45000.5,
       "Fri, 10 Mar 2023 12:00:00 -0500|Wed, 15 Mar 2023 12:00:00 -0400"},
      {"Europe/Berlin", -17898.25, 45000.5, "Sun, 29 Dec 1850 05:06:32 +0000|Wed, 15 Mar 2023 12:00:00 +0100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    common::testing::ScopedTimeZone zone(c.zone);
    auto inner = std::make_shared<postoffice::MessageSpec>();
    inner->subject = QStringLiteral("Original");
    inner->created = c.created;
    inner->modified = c.modified;
    postoffice::MessageSpec message;
    message.subject = QStringLiteral("Forward");
    message.bodyPlain = QStringLiteral("See below.");
    message.attachments.push_back({QStringLiteral("Original"), {}, {}, {}, inner});
    fixture::StoredMessage stored(message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("forward.eml"));
    stored.Save(path);
    int status = -1;
    const std::string read = common::testing::RunPythonScript(
        "import email, sys\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
        "for p in m.walk():\n"
        "    if p.get_content_type() == 'message/rfc822':\n"
        "        print('|'.join(p.get_param(d, header='content-disposition') for d in ('creation-date', 'modification-date')))\n",
        path.toStdString(), status);
    EXPECT_EQ(status, 0) << read;
    EXPECT_EQ(read, std::string(c.dates) + "\n");
  }
}

}  // namespace
}  // namespace groupwise
