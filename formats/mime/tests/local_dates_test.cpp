// Dates in the files we write and read, in zones east and west of UTC, with summer time and
// with half hours: the Date header shows the moment at the local offset of its date, a contact's
// birthday is the local day, and a calendar's floating times are read as local times.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "common/testing/calendar_seconds.h"
#include "common/testing/scoped_time_zone.h"
#include "formats/mapi/guid.h"
#include "formats/mapi/local_time.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/time.h"
#include "formats/mime/eml_file.h"
#include "formats/mime/vcard.h"
#include "python_reads.h"

namespace mime {
namespace {

namespace id = mapi::id;
namespace lid = mapi::lid;
using common::testing::ScopedTimeZone;
using mapi::PropValue;

// Seconds since 1970 of a UTC date and time.
int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return common::testing::UtcSeconds(year, month, day, hour, minute, second);
}

PropValue SysTime(int64_t seconds) { return PropValue::SysTime(*mapi::UnixSecondsToFiletime(seconds)); }

// Python's e-mail parser: the Date header as written and the moment it names.
const char kDateReader[] = R"(import email, email.utils, sys, datetime
m = email.message_from_binary_file(open(sys.argv[1], 'rb'))
print(m['Date'])
print(email.utils.parsedate_to_datetime(m['Date']).astimezone(datetime.timezone.utc).isoformat())
)";

TEST(LocalDates, TheDateHeaderShowsTheLocalTimeOfItsDay) {
  struct Case {
    const char* zone;
    int64_t sent;
    const char* header;
    const char* moment;
  } cases[] = {
      {"UTC", Utc(2025, 3, 10, 8, 16), "Mon, 10 Mar 2025 08:16:00 +0000", "2025-03-10T08:16:00+00:00"},
      {"Europe/Berlin", Utc(2025, 3, 10, 8, 16), "Mon, 10 Mar 2025 09:16:00 +0100", "2025-03-10T08:16:00+00:00"},
      {"Europe/Berlin", Utc(2025, 7, 10, 8, 16), "Thu, 10 Jul 2025 10:16:00 +0200", "2025-07-10T08:16:00+00:00"},
      {"America/New_York", Utc(2025, 3, 10, 13, 16), "Mon, 10 Mar 2025 09:16:00 -0400", "2025-03-10T13:16:00+00:00"},
      {"Australia/Adelaide", Utc(2025, 3, 9, 22, 46), "Mon, 10 Mar 2025 09:16:00 +1030", "2025-03-09T22:46:00+00:00"},
      {"Asia/Kolkata", Utc(2025, 3, 10, 3, 46), "Mon, 10 Mar 2025 09:16:00 +0530", "2025-03-10T03:46:00+00:00"},
      // Monrovia's clock of 1971 was 44 minutes and 30 seconds behind: the header can only give UTC.
      {"Africa/Monrovia", Utc(1971, 6, 1, 12, 44, 30), "Tue, 01 Jun 1971 12:44:30 +0000", "1971-06-01T12:44:30+00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone + std::string(" ") + c.header);
    ScopedTimeZone zone(c.zone);
    mapi::Message message;
    message.props.Set(id::kSubject, PropValue::Unicode(u"Dated"));
    message.props.Set(id::kClientSubmitTime, SysTime(c.sent));
    int status = -1;
    EXPECT_EQ(testing::PythonReads(message, kDateReader, status), c.header + std::string("\n") + c.moment + "\n");
    EXPECT_EQ(status, 0);
    const Bytes file = WriteEml(message);
    const mapi::Message imported = ReadEml(file.data(), file.size());
    const PropValue* read = imported.props.Get(id::kClientSubmitTime);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(*read == SysTime(c.sent));
  }
}

// A birthday is kept as the moment its day begins on the local clock; São Paulo's clock went
// from 00:00 to 01:00 on 4 November 2018, so that day began at 01:00.
TEST(LocalDates, ABirthdayIsTheLocalDayOfItsMoment) {
  struct Case {
    const char* zone;
    int year, month, day;
    const char* line;
  } cases[] = {
      {"Europe/Berlin", 1970, 5, 12, "BDAY:19700512T000000"},
      {"America/New_York", 1970, 5, 12, "BDAY:19700512T000000"},
      {"Australia/Adelaide", 1970, 5, 12, "BDAY:19700512T000000"},
      {"America/Sao_Paulo", 2018, 11, 4, "BDAY:20181104T010000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTimeZone zone(c.zone);
    const std::optional<int64_t> dayBegins = mapi::LocalMsToUtcMs(Utc(c.year, c.month, c.day) * 1000);
    ASSERT_TRUE(dayBegins);
    mapi::Message contact;
    contact.props.Set(id::kDisplayName, PropValue::Unicode(u"Erin Evans"));
    contact.props.Set(id::kBirthday, SysTime(*dayBegins / 1000));
    const std::string card = WriteVCard(contact);
    EXPECT_NE(card.find(std::string(c.line) + "\r\n"), std::string::npos) << card;
  }
}

// Times with no zone, and whole days, are what the clock shows where the file is read.
TEST(LocalDates, FloatingCalendarTimesAreLocal) {
  struct Case {
    const char* zone;
    const char* start;
    int64_t utc;
  } cases[] = {
      {"UTC", "DTSTART:20250324T100000", Utc(2025, 3, 24, 10)},
      {"Europe/Berlin", "DTSTART:20250324T100000", Utc(2025, 3, 24, 9)},
      {"Europe/Berlin", "DTSTART:20250331T100000", Utc(2025, 3, 31, 8)},
      {"America/New_York", "DTSTART;VALUE=DATE:20250324", Utc(2025, 3, 24, 4)},
      {"Asia/Kolkata", "DTSTART:20250324T100000", Utc(2025, 3, 24, 4, 30)},
      {"Asia/Kolkata", "DTSTART:20250324T100000Z", Utc(2025, 3, 24, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone + std::string(" ") + c.start);
    ScopedTimeZone zone(c.zone);
    const std::string eml = std::string(
                                "From: <ann@example.com>\r\nSubject: Design review\r\nMIME-Version: 1.0\r\n"
                                "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
                                "--b\r\nContent-Type: text/plain\r\n\r\nAgenda\r\n"
                                "--b\r\nContent-Type: text/calendar; method=PUBLISH; charset=utf-8\r\n\r\n"
                                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\nMETHOD:PUBLISH\r\n"
                                "BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20250301T000000Z\r\n") +
                            c.start + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n\r\n--b--\r\n";
    const mapi::Message read = ReadEml(reinterpret_cast<const uint8_t*>(eml.data()), eml.size());
    const PropValue* start = read.props.Get(mapi::PropName{mapi::guids::kPsetidAppointment, lid::kAppointmentStartWhole});
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(*start == SysTime(c.utc));
  }
}

}  // namespace
}  // namespace mime
