// Appointments, tasks, categories and attached messages in RFC 822 files: what Python's e-mail
// parser and its iCalendar reader see in the files we write, and what an import gets back.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/mapi/time.h"
#include "formats/mime/calendar_part.h"
#include "formats/mime/calendar_uid.h"
#include "formats/mime/eml_file.h"
#include "prop_reads.h"
#include "python_reads.h"

namespace mime {
namespace {

namespace id = mapi::id;
namespace lid = mapi::lid;
using mapi::PropName;
using mapi::PropValue;
using testing::PythonReads;
using testing::Str;

using Key = std::variant<uint16_t, PropName>;
using Fields = std::vector<std::pair<Key, PropValue>>;

// Keys for named properties: the first three pair a property set GUID with a numeric LID, while
// Categories is named by the string Keywords in the public strings set.
PropName Appointment(uint32_t lidValue) { return {mapi::guids::kPsetidAppointment, lidValue}; }
PropName Task(uint32_t lidValue) { return {mapi::guids::kPsetidTask, lidValue}; }
PropName Common(uint32_t lidValue) { return {mapi::guids::kPsetidCommon, lidValue}; }
PropName Categories() { return {mapi::guids::kPsPublicStrings, u"Keywords"}; }

// Turns a UTC wall-clock time into a SYSTIME by way of Unix seconds; it relies on
// UnixSecondsToFiletime giving a value for each time passed, and the tests here pass only years
// from 1601 to 9999.
PropValue Utc(int year, int month, int day, int hour = 0, int minute = 0) {
  GDateTime* time = g_date_time_new_utc(year, month, day, hour, minute, 0);
  const int64_t seconds = g_date_time_to_unix(time);
  g_date_time_unref(time);
  return PropValue::SysTime(*mapi::UnixSecondsToFiletime(seconds));
}

// The moment a day's midnight falls on in the zone the test runs in. The C library's rules of the
// zone, which GLib's stop applying in the year 2999.
PropValue LocalMidnight(int year, int month, int day) {
  std::tm fields{};
  // tm counts years from 1900 and months from 0, so year 2000 is tm_year 100 and March is tm_mon
  // 2; the zeroed fields{} leave hour, minute and second at midnight.
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  // -1 has mktime decide for itself whether summer time is in force that day, so the midnight is
  // right on either side of a change.
  fields.tm_isdst = -1;
  return PropValue::SysTime(*mapi::UnixSecondsToFiletime(std::mktime(&fields)));
}

// Looks up either kind of Key: visit calls the PropertyBag::Get overload for a numeric tag or the
// one for a PropName.
const PropValue* Find(const mapi::PropertyBag& props, const Key& key) {
  return std::visit([&](const auto& k) { return props.Get(k); }, key);
}

// The import of the file holds each field as it was written.
void ExpectFields(const mapi::Message& read, const Fields& fields, const Bytes& file) {
  for (const auto& [key, value] : fields) {
    const PropValue* got = Find(read.props, key);
    // The whole written file goes into a failure's message; ASSERT returns from this helper only,
    // so a missing field skips the fields after it while the calling test carries on.
    ASSERT_NE(got, nullptr) << std::string(file.begin(), file.end());
    EXPECT_TRUE(*got == value) << std::string(file.begin(), file.end());
  }
}

// A message of the class with the fields set, as the builder makes items.
mapi::Message Item(const char16_t* messageClass, const char16_t* subject, const Fields& fields) {
  // Sets class, subject, sender, a fixed submit time and a body first, then each given field, so a
  // case needs to list only the fields it is about.
  mapi::Message m;
  m.props.Set(id::kMessageClass, PropValue::Unicode(messageClass));
  m.props.Set(id::kSubject, PropValue::Unicode(subject));
  m.props.Set(id::kSentRepresentingName, PropValue::Unicode(u"Bob Baker"));
  m.props.Set(id::kSentRepresentingEmailAddress, PropValue::Unicode(u"bob@example.com"));
  m.props.Set(id::kClientSubmitTime, Utc(2025, 3, 10, 9));
  // The body is "Body of " plus the subject and a CRLF; the Python reader prints the calendar
  // description stripped, so the expected description lines have no line break.
  m.props.Set(id::kBody, PropValue::Unicode(std::u16string(u"Body of ") + subject + u"\r\n"));
  // Each field is set through whichever Set overload its key's kind selects.
  for (const auto& [key, value] : fields) std::visit([&](const auto& k) { m.props.Set(k, value); }, key);
  return m;
}

// One entry of the table: kept lists what ReadEml of the written file must hold, and pythonSees is
// the exact standard output kPythonReader gives for that file.
struct Case {
  const char* name;
  mapi::Message message;
  Fields kept;                // what an import gets back
  const char* pythonSees;     // Python's reading of the file
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // Reminder delta 15 means 15 minutes before the start, which the reader prints as the alarm
  // trigger in seconds, 15 × 60 = 900, negative; busy status 1 reads as TENTATIVE.
  const Fields review = {
      {Appointment(lid::kAppointmentStartWhole), Utc(2025, 3, 24, 10)},
      {Appointment(lid::kAppointmentEndWhole), Utc(2025, 3, 24, 11, 30)},
      {Appointment(lid::kLocation), PropValue::Unicode(u"Room 4.12")},
      {Appointment(lid::kBusyStatus), PropValue::Int32(1)},
      {Common(lid::kReminderSet), PropValue::Boolean(true)},
      {Common(lid::kReminderDelta), PropValue::Int32(15)},
  };
  cases.push_back({"appointment", Item(u"IPM.Appointment", u"Design review", review),
                   Fields(review.begin(), review.end()),
                   "keywords None\n"
                   "part text/plain\n"
                   "part text/calendar method=PUBLISH\n"
                   "VEVENT Design review uid=True dtstamp=True\n"
                   "dtstart 2025-03-24T10:00:00+00:00\n"
                   "dtend 2025-03-24T11:30:00+00:00\n"
                   "location Room 4.12\n"
                   "x-microsoft-cdo-busystatus TENTATIVE\n"
                   "transp OPAQUE\n"
                   "description Body of Design review\n"
                   "alarm DISPLAY -900\n"});
  // Appended to kept after the copy of the fields, so this case also checks that the import gives
  // back the message class.
  cases.back().kept.push_back({id::kMessageClass, PropValue::Unicode(u"IPM.Appointment")});

  // Percent complete 0.4 is printed as 40 and task status 1 as IN-PROCESS; the start and due date
  // come out as bare dates with no time of day.
  const Fields report = {
      {Task(lid::kTaskStartDate), Utc(2025, 3, 17)},
      {Task(lid::kTaskDueDate), Utc(2025, 3, 31)},
      {Task(lid::kPercentComplete), PropValue::Double(0.4)},
      {Task(lid::kTaskStatus), PropValue::Int32(1)},
      {Task(lid::kTaskComplete), PropValue::Boolean(false)},
  };
  // The days a task starts and is due, whatever the zone; an import puts back where their
  // midnights fall in this one.
  cases.push_back({"task in progress", Item(u"IPM.Task", u"Write the quarterly report", report), report,
                   "keywords None\n"
                   "part text/plain\n"
                   "part text/calendar method=PUBLISH\n"
                   "VTODO Write the quarterly report uid=True dtstamp=True\n"
                   "dtstart 2025-03-17\n"
                   "due 2025-03-31\n"
                   "percent-complete 40\n"
                   "status IN-PROCESS\n"
                   "description Body of Write the quarterly report\n"});
  cases.back().kept.push_back({id::kMessageClass, PropValue::Unicode(u"IPM.Task")});
  // The common start and end are expected only from the import: the item written never set them.
  cases.back().kept.push_back({Common(lid::kCommonStart), LocalMidnight(2025, 3, 17)});
  cases.back().kept.push_back({Common(lid::kCommonEnd), LocalMidnight(2025, 3, 31)});

  // A finished task with no start: 1.0 prints as 100, status 2 as COMPLETED, the completion keeps
  // its UTC time of day while the due date is a bare date, and Travel shows both in Keywords and
  // in the calendar.
  const Fields hotel = {
      {Task(lid::kTaskDueDate), Utc(2025, 3, 21)},
      {Task(lid::kTaskDateCompleted), Utc(2025, 3, 20, 16, 45)},
      {Task(lid::kPercentComplete), PropValue::Double(1.0)},
      {Task(lid::kTaskStatus), PropValue::Int32(2)},
      {Task(lid::kTaskComplete), PropValue::Boolean(true)},
      {Categories(), PropValue::MultiUnicode({u"Travel"})},
  };
  cases.push_back({"task done, with a category", Item(u"IPM.Task", u"Book the conference hotel", hotel), hotel,
                   "keywords Travel\n"
                   "part text/plain\n"
                   "part text/calendar method=PUBLISH\n"
                   "VTODO Book the conference hotel uid=True dtstamp=True\n"
                   "due 2025-03-21\n"
                   "completed 2025-03-20T16:45:00+00:00\n"
                   "percent-complete 100\n"
                   "status COMPLETED\n"
                   "categories Travel\n"
                   "description Body of Book the conference hotel\n"});
  // With no start among the fields only the common end is expected, and this case leaves the
  // message class unchecked.
  cases.back().kept.push_back({Common(lid::kCommonEnd), LocalMidnight(2025, 3, 21)});

  // A mail with no dates gets no calendar part; the name holding a comma and quotes is printed
  // quoted with its inner quotes escaped, the other names bare.
  const Fields welcome = {{Categories(), PropValue::MultiUnicode({u"Demo", u"Welcome", u"Q1, \"Q2\"", u"Gr\u00fc\u00dfe"})}};
  cases.push_back({"mail with categories", Item(u"IPM.Note", u"Welcome to the demo mailbox", welcome), welcome,
                   "keywords Demo, Welcome, \"Q1, \\\"Q2\\\"\", Gr\u00fc\u00dfe\n"
                   "part text/plain\n"});
  cases.back().kept.push_back({id::kMessageClass, PropValue::Unicode(u"IPM.Note")});

  // A note lies on a day of the calendar.
  const Fields parking = {{Appointment(lid::kAppointmentStartWhole), Utc(2025, 3, 24, 8)},
                          {Categories(), PropValue::MultiUnicode({u"Car"})}};
  // A note that has an appointment start is written as a VJOURNAL whose dtstart keeps its time of
  // day, and Car shows in Keywords and as a category.
  cases.push_back({"note with a date", Item(u"IPM.Note", u"Parking pass", parking), parking,
                   "keywords Car\n"
                   "part text/plain\n"
                   "part text/calendar method=PUBLISH\n"
                   "VJOURNAL Parking pass uid=True dtstamp=True\n"
                   "dtstart 2025-03-24T08:00:00+00:00\n"
                   "categories Car\n"
                   "description Body of Parking pass\n"});
  cases.back().kept.push_back({id::kMessageClass, PropValue::Unicode(u"IPM.Note")});

  mapi::Message forward = Item(u"IPM.Note", u"Fwd: Original travel plan", {});
  mapi::Attachment attached;
  // An embedded message as attachment method; the reader expects a message/rfc822 part whose
  // filename and name parameter both carry the display name, followed by the inner message's own
  // text part.
  attached.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachEmbeddedMsg));
  // A display name with non-ASCII letters, which the reader's filename and name parameter must
  // both give back as the same text.
  attached.props.Set(id::kDisplayName, PropValue::Unicode(u"Reiseplan f\u00fcr M\u00e4rz"));
  // When the attached message was made and last changed go with it, beside when it was sent.
  attached.embedded = std::make_shared<mapi::Message>(Item(u"IPM.Note", u"Original travel plan",
                                                           {{id::kCreationTime, Utc(2025, 3, 1, 16, 0)},
                                                            {id::kLastModificationTime, Utc(2025, 3, 1, 16, 2)}}));
  forward.attachments.push_back(attached);
  // kept is empty: ImportGivesTheFieldsBack checks the attachment's name and the embedded
  // message's creation and change times in its attachment loop.
  cases.push_back({"forwarded message", forward, {},
                   "keywords None\n"
                   "part text/plain\n"
                   "attached Reiseplan f\u00fcr M\u00e4rz / Reiseplan f\u00fcr M\u00e4rz / Original travel plan\n"
                   "created 2025-03-01T16:00:00+00:00 modified 2025-03-01T16:02:00+00:00\n"
                   "part text/plain\n"});
  return cases;
}

// Python's e-mail parser over the file, and the iCalendar package over its calendar part; the
// calendar's lines are also checked against the format's rules (75 octets at most, and CRLF
// ends in the file where the part is not encoded).
const char kPythonReader[] = R"(import datetime, email, email.policy, email.utils, sys, icalendar
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print('keywords', m['keywords'])
def utc(text):
    return email.utils.parsedate_to_datetime(text).astimezone(datetime.timezone.utc).isoformat()
for p in m.walk():
    t = p.get_content_type()
    if t == 'message/rfc822':
        print('attached', p.get_filename(), '/', p.get_param('name'), '/', p.get_payload(0)['subject'])
        dates = [p.get_param(d, header='content-disposition') for d in ('creation-date', 'modification-date')]
        if any(dates): print('created', utc(dates[0]), 'modified', utc(dates[1]))
    elif t == 'text/calendar':
        print('part', t, 'method=' + p.get_param('method'))
        raw = p.get_payload(decode=True)
        assert all(len(l) <= 75 for l in raw.splitlines()), raw
        if p['content-transfer-encoding'] in (None, '7bit', '8bit'):
            whole = open(sys.argv[1], 'rb').read()
            lines = whole[whole.index(b'BEGIN:VCALENDAR'):whole.index(b'END:VCALENDAR\r\n') + 15].split(b'\r\n')
            assert lines[-1] == b'' and not any(b'\n' in l for l in lines), whole
        cal = icalendar.Calendar.from_ical(raw)
        assert cal['version'] == '2.0' and cal.get('prodid'), raw
        for c in cal.walk():
            if c.name in ('VEVENT', 'VTODO', 'VJOURNAL'):
                print(c.name, c['summary'], 'uid=%s' % bool(c.get('uid')), 'dtstamp=%s' % bool(c.get('dtstamp')))
                for key in ('dtstart', 'dtend', 'due', 'completed'):
                    if key in c: print(key, c.decoded(key).isoformat())
                for key in ('location', 'x-microsoft-cdo-busystatus', 'transp', 'percent-complete', 'status', 'categories'):
                    if key in c: print(key, c[key].to_ical().decode() if key == 'categories' else c[key])
                print('description', c['description'].strip())
            elif c.name == 'VALARM':
                print('alarm', c['action'], int(c.decoded('trigger').total_seconds()))
    elif not p.is_multipart():
        print('part', t)
)";

TEST(CalendarEml, IndependentReadersSeeEveryField) {
  // Cases() builds a fresh table for the test, and each case's file is written and read by Python
  // on its own.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    int status = -1;
    // status starts at -1, so the check below passes only if PythonReads stores an exit status of
    // zero.
    const std::string output = PythonReads(c.message, kPythonReader, status);
    EXPECT_EQ(status, 0) << output;
    // The whole output is compared, so a missing, extra or reordered line fails as much as a wrong
    // value does.
    EXPECT_EQ(output, c.pythonSees);
  }
}

TEST(CalendarEml, ImportGivesTheFieldsBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A round trip through this code's own writer and reader, with no Python involved.
    const Bytes file = WriteEml(c.message);
    const mapi::Message read = ReadEml(file.data(), file.size());
    ExpectFields(read, c.kept, file);
    // The body is compared as a string on both sides, so the import must give back exactly the
    // body written, whatever the calendar part holds.
    EXPECT_EQ(Str(read.props, id::kBody), Str(c.message.props, id::kBody));
    ASSERT_EQ(read.attachments.size(), c.message.attachments.size()) << "the calendar part is no attachment";
    for (size_t i = 0; i < read.attachments.size(); ++i) {
      const mapi::Attachment& written = c.message.attachments[i];
      EXPECT_EQ(Str(read.attachments[i].props, id::kDisplayName), Str(written.props, id::kDisplayName));
      // Only embedded messages carry the two times to compare; other attachments are checked by
      // display name alone.
      if (!written.embedded) continue;
      ASSERT_TRUE(read.attachments[i].embedded);
      // Every embedded message in Cases sets both times, so the written side always has a value to
      // compare with.
      for (uint16_t time : {id::kCreationTime, id::kLastModificationTime}) {
        const PropValue* got = read.attachments[i].embedded->props.Get(time);
        ASSERT_NE(got, nullptr) << std::hex << time;
        EXPECT_TRUE(*got == *written.embedded->props.Get(time)) << std::hex << time;
      }
    }
  }
}

// Category names holding what lists and encodings use as separators and quotes, read by Python's
// e-mail parser from the Keywords field, by vobject and icalendar from the calendar, and by our
// import, each of them as the names they are.
TEST(CalendarEml, CategoryNamesReadBackWhole) {
  // The last name takes 40 × 2 + 2 + 30 × 3 = 172 octets in UTF-8, more than the 75 a calendar
  // line may hold, so it has to survive being folded in the middle; the text shaped like an
  // encoded word has to come back as written, not decoded.
  const std::vector<std::u16string> names = {
      u"Plan, Review",
      u"Say \"hi\"",
      u"Budget; Q3",
      u"C:\\back\\slash",
      u"Gr\u00FC\u00DFe",
      u"\u4F1A\u8BAE\u8BB0\u5F55",
      u"Caf\u00E9, \"B\u00E4r\" \\ Co",
      u"Red Team",
      u"=?utf-8?q?not_encoded?=",
      std::u16string(40, u'\u00E4') + u", " + std::u16string(30, u'\u6F22'),
  };
  const mapi::Message appointment = Item(u"IPM.Appointment", u"Categorised",
                                         {{Categories(), PropValue::MultiUnicode(names)},
                                          {Appointment(lid::kAppointmentStartWhole), Utc(2025, 3, 24, 10)}});
  // compat32 leaves Keywords undecoded, so the script unfolds it and splits at commas outside
  // quotes itself, unquoting quoted items and decoding the rest as encoded words; a name written
  // bare that looks like an encoded word would therefore read as other text.
  const char kReader[] = R"(import email, email.header, email.policy, email.utils, sys, icalendar, vobject
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.compat32)
item, quoted, escaped, items = '', False, False, []
for ch in m['Keywords'].replace('\r', '').replace('\n', ''):
    if escaped: item, escaped = item + ch, False
    elif quoted and ch == '\\': item, escaped = item + ch, True
    elif ch == '"': item, quoted = item + ch, not quoted
    elif ch == ',' and not quoted: item, items = '', items + [item]
    else: item += ch
for item in items + [item]:
    item = item.strip()
    print('keywords', email.utils.unquote(item) if item.startswith('"') else str(email.header.make_header(email.header.decode_header(item))))
part = next(p for p in m.walk() if p.get_content_type() == 'text/calendar')
print('charset', part.get_content_charset())
text = part.get_payload(decode=True).decode('utf-8')
for p in vobject.readOne(text).vevent.contents['categories']:
    for name in p.value: print('vobject', name)
# One category a property: icalendar splits at escaped commas too, so its pieces are joined.
for p in icalendar.Calendar.from_ical(text).walk('VEVENT')[0]['categories']:
    print('icalendar', ','.join(p.cats))
)";
  std::string expected;
  // Expected output in the script's order: a keywords line for each name, the charset line printed
  // before vobject's lines, then the vobject and the icalendar lines, each in the order of names.
  for (const char* reader : {"keywords", "vobject", "icalendar"}) {
    if (std::string(reader) == "vobject") expected += "charset utf-8\n";
    for (const std::u16string& name : names) expected += std::string(reader) + " " + mapi::Utf16ToUtf8(name) + "\n";
  }
  int status = -1;
  EXPECT_EQ(PythonReads(appointment, kReader, status), expected);
  EXPECT_EQ(status, 0);

  // The same names through this code's own writer and reader must give back the same list of
  // names.
  const Bytes file = WriteEml(appointment);
  const mapi::Message imported = ReadEml(file.data(), file.size());
  const PropValue* read = imported.props.Get(Categories());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(*read == PropValue::MultiUnicode(names)) << std::string(file.begin(), file.end());
}

// Every date an item holds, from the first year a FILETIME holds to the last of four digits, as
// Python's iCalendar reader and our import read them back; one the format cannot hold (the last
// FILETIME is in the year 30828) is left out. Never a zero date, which readers refuse.
TEST(CalendarEml, EveryYearOfFourDigitsIsWrittenAndReadBack) {
  // One entry of the year table; leftOut holds keys the import must not set at all.
  struct Written {
    std::string name;
    mapi::Message message;
    Fields kept;
    std::string pythonSees;
    std::vector<Key> leftOut;
  };
  std::vector<Written> items;
  // Stands in the third item of each year for the last change time and the due date.
  const PropValue beyond = PropValue::SysTime(std::numeric_limits<int64_t>::max());
  // Each year gives three items, a task, an appointment and a task with dates past 9999, so 8
  // years make 24 files; 2999, 3000 and 3001 lie on both sides of where, per LocalMidnight's
  // comment, GLib's zone rules stop.
  for (const int year : {1601, 1900, 2038, 2999, 3000, 3001, 4501, 9999}) {
    const std::string y = std::to_string(year);
    // Every time here falls inside the loop's year, so each printed line carries that year.
    const Fields task = {
        {id::kLastModificationTime, Utc(year, 1, 2, 3, 4)},
        {Task(lid::kTaskStartDate), Utc(year, 3, 15)},
        {Task(lid::kTaskDueDate), Utc(year, 12, 31)},
        {Task(lid::kTaskDateCompleted), Utc(year, 12, 31, 23, 59)},
    };
    // The first field, the last change time, is not expected back: the reader shows it only as
    // dtstamp.
    Fields taskKept(task.begin() + 1, task.end());
    taskKept.push_back({Common(lid::kCommonStart), LocalMidnight(year, 3, 15)});
    taskKept.push_back({Common(lid::kCommonEnd), LocalMidnight(year, 12, 31)});
    items.push_back({"task of " + y, Item(u"IPM.Task", u"Task", task), taskKept,
                     "VTODO\ndtstamp " + y + "-01-02T03:04:00+00:00\ndtstart " + y + "-03-15\ndue " + y +
                         "-12-31\ncompleted " + y + "-12-31T23:59:00+00:00\n",
                     {}});
    const Fields appointment = {
        {id::kLastModificationTime, Utc(year, 1, 2, 3, 4)},
        {Appointment(lid::kAppointmentStartWhole), Utc(year, 12, 31, 22)},
        {Appointment(lid::kAppointmentEndWhole), Utc(year, 12, 31, 23, 59)},
    };
    // Appointment times keep their time of day, while the task's start and due are printed as bare
    // dates.
    items.push_back({"appointment of " + y, Item(u"IPM.Appointment", u"Appointment", appointment),
                     Fields(appointment.begin() + 1, appointment.end()),
                     "VEVENT\ndtstamp " + y + "-01-02T03:04:00+00:00\ndtstart " + y + "-12-31T22:00:00+00:00\ndtend " + y +
                         "-12-31T23:59:00+00:00\n",
                     {}});
    // Dates past the year 9999 are left out, the item's other dates kept: the stamp is when the
    // item was made.
    const Fields late = {
        {id::kLastModificationTime, beyond},
        {id::kCreationTime, Utc(year, 1, 2, 3, 4)},
        {Task(lid::kTaskDueDate), beyond},
        {Task(lid::kTaskDateCompleted), Utc(year, 12, 31, 23, 59)},
    };
    // Only the completion is expected back; leftOut checks that the import sets neither the due
    // date nor the common end.
    items.push_back({"task of " + y + " due after 9999", Item(u"IPM.Task", u"Task", late),
                     {{Task(lid::kTaskDateCompleted), Utc(year, 12, 31, 23, 59)}},
                     "VTODO\ndtstamp " + y + "-01-02T03:04:00+00:00\ncompleted " + y + "-12-31T23:59:00+00:00\n",
                     {Task(lid::kTaskDueDate), Common(lid::kCommonEnd)}});
  }

  // One run of Python's readers over every file, each file's lines after its number.
  const auto dir = std::filesystem::temp_directory_path() / ("calendar-years-" + std::to_string(::getpid()));
  // A directory named after the process id keeps concurrent runs apart; it is removed before any
  // check reads the output.
  std::filesystem::create_directories(dir);
  // Files are named by index and the script sorts by that number, not as text, so 10.eml comes
  // after 9.eml and the output follows the order of items.
  for (size_t i = 0; i < items.size(); ++i) WriteEmlFile((dir / (std::to_string(i) + ".eml")).string(), items[i].message);
  // Each file's lines follow a "file" line; a date of all zeros or a calendar icalendar refuses
  // shows as an extra line, and each key found is printed in a fixed order.
  const char kReader[] = R"(import email, email.policy, os, sys, icalendar
for name in sorted(os.listdir(sys.argv[1]), key=lambda n: int(n.split('.')[0])):
    print('file', name)
    m = email.message_from_binary_file(open(os.path.join(sys.argv[1], name), 'rb'), policy=email.policy.default)
    raw = next(p for p in m.walk() if p.get_content_type() == 'text/calendar').get_payload(decode=True)
    if b'00000000' in raw: print('zero date')
    try:
        for c in icalendar.Calendar.from_ical(raw).walk():
            if c.name in ('VEVENT', 'VTODO', 'VJOURNAL'):
                print(c.name)
                for key in ('dtstamp', 'dtstart', 'dtend', 'due', 'completed'):
                    if key in c: print(key, c.decoded(key).isoformat())
    except Exception as e:
        print('refused', repr(e))
)";
  int status = -1;
  const std::string output = common::testing::RunPythonScript(kReader, dir.string(), status);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0) << output;
  std::vector<std::string> seen;
  // Splits the output into one entry per "file" line: "file 0.eml", "VTODO", "dtstamp …" gives
  // seen[0] = "VTODO\ndtstamp …\n"; lines before the first file line are dropped.
  for (size_t at = 0, end; at < output.size(); at = end + 1) {
    end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    if (line.starts_with("file "))
      seen.emplace_back();
    else if (!seen.empty())
      seen.back() += line + "\n";
  }
  // One entry per item, else the indexes below would pair an item with another file's output.
  ASSERT_EQ(seen.size(), items.size()) << output;

  for (size_t i = 0; i < items.size(); ++i) {
    const Written& item = items[i];
    SCOPED_TRACE(item.name);
    EXPECT_EQ(seen[i], item.pythonSees);
    // The files on disk are gone, so the import is checked on a fresh WriteEml of the same
    // message.
    const Bytes file = WriteEml(item.message);
    const mapi::Message read = ReadEml(file.data(), file.size());
    ExpectFields(read, item.kept, file);
    // A key in leftOut must be absent, not present with some other value.
    for (const Key& key : item.leftOut) EXPECT_EQ(Find(read.props, key), nullptr);
  }
}

// A mail as other programs write one: a text and a published calendar that defines the zone
// (a fixed offset, "+0100") and holds the item (its lines from BEGIN to END, CRLF ends).
mapi::Message ReadCalendarMail(const std::string& zone, const std::string& offset, const std::string& item) {
  // The zone's single STANDARD part has the same offset before and after, so each time in it is
  // its UTC time plus that offset, with no summer time.
  const std::string eml =
      "From: <ann@example.com>\r\nSubject: From elsewhere\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nText\r\n"
      "--b\r\nContent-Type: text/calendar; method=PUBLISH; charset=utf-8\r\n\r\n"
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\nMETHOD:PUBLISH\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:" + zone + "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
      "TZOFFSETFROM:" + offset + "\r\nTZOFFSETTO:" + offset + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" + item +
      "END:VCALENDAR\r\n\r\n--b--\r\n";
  return ReadEml(reinterpret_cast<const uint8_t*>(eml.data()), eml.size());
}

// Mail programs also give times in a zone the calendar defines.
TEST(CalendarEml, ImportTakesTimesInTheCalendarsZone) {
  const mapi::Message read = ReadCalendarMail(
      "Berlin Winter", "+0100",
      "BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20250301T000000Z\r\n"
      "DTSTART;TZID=Berlin Winter:20250324T100000\r\nDTEND;TZID=Berlin Winter:20250324T113000\r\nEND:VEVENT\r\n");
  // A single VEVENT with only UID, stamp, and a start and end in the defined zone is read as an
  // appointment.
  EXPECT_EQ(Str(read.props, id::kMessageClass), "IPM.Appointment");
  const PropValue* start = read.props.Get(Appointment(lid::kAppointmentStartWhole));
  const PropValue* end = read.props.Get(Appointment(lid::kAppointmentEndWhole));
  ASSERT_TRUE(start && end);
  // 10:00 and 11:30 at +0100 are 09:00 and 10:30 in UTC.
  EXPECT_TRUE(*start == Utc(2025, 3, 24, 9));
  EXPECT_TRUE(*end == Utc(2025, 3, 24, 10, 30));
}

// Mail programs also give a task's days as times, in UTC or in a zone the calendar defines: the
// task starts and is due on the local days those times fall on.
TEST(CalendarEml, ImportTakesATasksTimesAsTheLocalDaysTheyFallOn) {
  const mapi::Message read = ReadCalendarMail(
      "Berlin Summer", "+0200",
      "BEGIN:VTODO\r\nUID:1\r\nDTSTAMP:20250301T000000Z\r\n"
      "DTSTART:20250330T233000Z\r\nDUE;TZID=Berlin Summer:20250401T003000\r\nEND:VTODO\r\n");
  ASSERT_EQ(Str(read.props, id::kMessageClass), "IPM.Task");
  // Both times as the local clock of the zone the test runs in shows them.
  const struct {
    const char* name;
    uint32_t day, moment;
    // Unix seconds of the two instants: DTSTART as written in UTC, and DUE, 00:30 at +0200, moved
    // back two hours to 22:30 UTC of the day before.
    int64_t utcSeconds;
  } dates[] = {{"start", lid::kTaskStartDate, lid::kCommonStart, 1743377400},
               {"due", lid::kTaskDueDate, lid::kCommonEnd, 1743460200}};
  for (const auto& d : dates) {
    SCOPED_TRACE(d.name);
    // The expected day is the one this machine's local clock shows for the instant: with the zone
    // set to UTC the start lies on the day DTSTART names, while in a zone an hour or more ahead it
    // is the next day.
    GDateTime* local = g_date_time_new_from_unix_local(d.utcSeconds);
    int year = 0, month = 0, day = 0;
    g_date_time_get_ymd(local, &year, &month, &day);
    g_date_time_unref(local);
    const PropValue* taskDay = read.props.Get(Task(d.day));
    const PropValue* moment = read.props.Get(Common(d.moment));
    ASSERT_TRUE(taskDay && moment);
    // The task day is stored as midnight UTC of that local day, the common moment as the local
    // midnight of it.
    EXPECT_TRUE(*taskDay == Utc(year, month, day)) << year << "-" << month << "-" << day;
    EXPECT_TRUE(*moment == LocalMidnight(year, month, day));
  }
}

// A task with a start is due, as tasks are made: on the day DUE names, a DURATION after its
// start, else on the day it starts.
TEST(CalendarEml, ATaskWithAStartIsDueOnTheDayItsDueOrDurationNames) {
  // Worked cases: day 17 plus P3D is day 20, day 10 plus P2W is 10 + 14 = 24, and with both DUE
  // and DURATION the DUE day 21 wins over 17 + 9 = 26.
  const struct {
    const char* name;
    const char* dates;
    int startDay, dueDay;  // days of March 2025; 0 for none
  } cases[] = {
      {"a start alone", "DTSTART;VALUE=DATE:20250317\r\n", 17, 17},
      {"a start and a duration of days", "DTSTART;VALUE=DATE:20250317\r\nDURATION:P3D\r\n", 17, 20},
      {"a start and a duration of weeks", "DTSTART;VALUE=DATE:20250310\r\nDURATION:P2W\r\n", 10, 24},
      {"a start and a due date", "DTSTART;VALUE=DATE:20250317\r\nDUE;VALUE=DATE:20250321\r\nDURATION:P9D\r\n", 17, 21},
      {"a duration without a start", "DURATION:P1D\r\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const mapi::Message read = ReadCalendarMail(
        "Anywhere", "+0000", std::string("BEGIN:VTODO\r\nUID:1\r\nDTSTAMP:20250301T000000Z\r\n") + c.dates + "END:VTODO\r\n");
    // Each case must still be read as a task, whatever dates it lacks.
    ASSERT_EQ(Str(read.props, id::kMessageClass), "IPM.Task");
    const struct {
      uint32_t day, moment;
      int expected;
    } dates[] = {{lid::kTaskStartDate, lid::kCommonStart, c.startDay}, {lid::kTaskDueDate, lid::kCommonEnd, c.dueDay}};
    for (const auto& d : dates) {
      const PropValue* taskDay = read.props.Get(Task(d.day));
      const PropValue* moment = read.props.Get(Common(d.moment));
      // 0 means the import must set neither the task day nor the common moment, as when a DURATION
      // has no start to count from.
      if (d.expected == 0) {
        EXPECT_EQ(taskDay, nullptr);
        EXPECT_EQ(moment, nullptr);
        continue;
      }
      ASSERT_TRUE(taskDay && moment) << std::hex << d.day;
      EXPECT_TRUE(*taskDay == Utc(2025, 3, d.expected)) << std::hex << d.day;
      EXPECT_TRUE(*moment == LocalMidnight(2025, 3, d.expected)) << std::hex << d.moment;
    }
  }
}

// Calendars that are no saved appointment, task or note, or that say more than the item's fields
// hold, stay attachments of a mail, byte for byte; one the fields hold whole becomes the item.
TEST(CalendarEml, CalendarsTheFieldsDoNotHoldStayAttachments) {
  // Wraps lines in a published calendar with version and product id; event adds one VEVENT with
  // UID, stamp and a start at 10:00 UTC.
  auto published = [](const std::string& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\nMETHOD:PUBLISH\r\n" + lines + "END:VCALENDAR\r\n";
  };
  auto event = [&](const std::string& lines) {
    return published("BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20250301T000000Z\r\nDTSTART:20250324T100000Z\r\n" + lines +
                     "END:VEVENT\r\n");
  };
  // Most cases change one thing on an otherwise plain event and must leave the mail as IPM.Note;
  // only the event matching the mail's subject and text, and the journal doing the same, are
  // taken.
  const struct {
    const char* name;
    std::string calendar;
    const char* itemClass;  // what the mail becomes; a mail keeps the calendar
  } cases[] = {
      {"an invitation", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nMETHOD:REQUEST\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                        "DTSTART:20250324T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", "IPM.Note"},
      {"two events", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nEND:VEVENT\r\n"
                     "BEGIN:VEVENT\r\nUID:2\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", "IPM.Note"},
      {"no calendar", "Meet me at ten\r\n", "IPM.Note"},
      {"a recurring event", event("RRULE:FREQ=WEEKLY;COUNT=10\r\n"), "IPM.Note"},
      {"an organizer and attendees",
       event("ORGANIZER:mailto:ann@example.com\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:bob@example.com\r\n"), "IPM.Note"},
      {"an end in the year 1", event("DTEND:00010101T100000Z\r\n"), "IPM.Note"},
      {"a summary of its own", event("SUMMARY:Quarterly planning\r\n"), "IPM.Note"},
      {"a description of its own", event("DESCRIPTION:Bring the figures\r\n"), "IPM.Note"},
      {"an alarm after the end", event("BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;RELATED=END:PT5M\r\nEND:VALARM\r\n"),
       "IPM.Note"},
      {"a calendar's name", published("X-WR-CALNAME:Team\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART:20250324T100000Z\r\nEND:VEVENT\r\n"),
       "IPM.Note"},
      {"a task of its own", published("BEGIN:VTODO\r\nUID:1\r\nSUMMARY:Order paper\r\nDUE;VALUE=DATE:20250331\r\nEND:VTODO\r\n"),
       "IPM.Note"},
      {"a cancelled task", published("BEGIN:VTODO\r\nUID:1\r\nSTATUS:CANCELLED\r\nEND:VTODO\r\n"), "IPM.Note"},
      {"the mail's own event", event("SUMMARY:Meeting\r\nDESCRIPTION:See\\n you\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                                     "TRIGGER:-PT15M\r\nEND:VALARM\r\n"),
       "IPM.Appointment"},
      {"the mail's own note", published("BEGIN:VJOURNAL\r\nUID:1\r\nSUMMARY:Meeting\r\nDTSTART:20250324T100000Z\r\nEND:VJOURNAL\r\n"),
       "IPM.Note"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The subject is Meeting and the text part is "See", a line break and " you"; the description
    // of the mail's own event writes that line break as an escaped \n.
    const std::string eml = "From: <ann@example.com>\r\nSubject: Meeting\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
                            "--b\r\nContent-Type: text/plain\r\n\r\nSee\r\n you\r\n"
                            "--b\r\nContent-Type: text/calendar; charset=utf-8\r\n\r\n" +
                            c.calendar + "\r\n--b--\r\n";
    const mapi::Message read = ReadEml(reinterpret_cast<const uint8_t*>(eml.data()), eml.size());
    EXPECT_EQ(Str(read.props, id::kMessageClass), c.itemClass);
    // Any calendar that mentions Meeting is expected to be taken: the event makes the mail
    // IPM.Appointment, the journal leaves it IPM.Note, and both must give the start and leave no
    // attachment.
    const bool taken = c.calendar.find("Meeting") != std::string::npos;
    const PropValue* start = read.props.Get(Appointment(lid::kAppointmentStartWhole));
    if (taken) {
      ASSERT_NE(start, nullptr);
      EXPECT_TRUE(*start == Utc(2025, 3, 24, 10));
      EXPECT_TRUE(read.attachments.empty());
      continue;
    }
    EXPECT_EQ(start, nullptr);
    // Each calendar not taken must stay as exactly one attachment, tagged text/calendar.
    ASSERT_EQ(read.attachments.size(), 1u);
    EXPECT_EQ(Str(read.attachments[0].props, id::kAttachMimeTag), "text/calendar");
    EXPECT_EQ(testing::BytesOf(read.attachments[0].props, id::kAttachDataBin), c.calendar);
  }
}

}  // namespace
}  // namespace mime

namespace mime {
namespace {

// The UID of an event read from a calendar: the one written again when the item is saved.
std::string UidWrittenAgain(const std::string& uid) {
  // A mail whose single event matches its subject and text, so the import makes it an appointment,
  // whose UID WriteCalendar is then expected to repeat.
  const std::string eml = "From: <ann@example.com>\r\nSubject: Meeting\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
                          "--b\r\nContent-Type: text/plain\r\n\r\nSee you\r\n"
                          "--b\r\nContent-Type: text/calendar; charset=utf-8\r\n\r\n"
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nMETHOD:PUBLISH\r\nBEGIN:VEVENT\r\nUID:" +
                          uid +
                          "\r\nDTSTAMP:20250301T000000Z\r\nDTSTART:20250324T100000Z\r\nSUMMARY:Meeting\r\n"
                          "DESCRIPTION:See you\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n\r\n--b--\r\n";
  const mapi::Message read = ReadEml(reinterpret_cast<const uint8_t*>(eml.data()), eml.size());
  EXPECT_EQ(Str(read.props, mapi::id::kMessageClass), "IPM.Appointment");
  const std::optional<std::string> written = WriteCalendar(read);
  // An empty string on any failure, which equals none of the UIDs tried.
  if (!written) return {};
  std::string calendar = *written;  // unfolded: a long UID spans lines
  // Removes each CRLF plus space that folds a line: the long hex UID, 116 octets with its "UID:"
  // name, is past the 75-octet limit and spans lines.
  for (size_t fold; (fold = calendar.find("\r\n ")) != std::string::npos;) calendar.erase(fold, 3);
  const size_t at = calendar.find("\r\nUID:");
  if (at == std::string::npos) return {};
  // 6 is the length of "\r\nUID:", so start is the UID's first character.
  const size_t start = at + 6;
  return calendar.substr(start, calendar.find("\r\n", start) - start);
}

TEST(CalendarUid, AnEventReadFromACalendarIsWrittenWithItsOwnUid) {
  const std::string outlookId =
      "040000008200E00074C5B7101A82E00800000000E040C9C12685C4010000000000000000100000000BF0ED4B6E4EE94E9E39E3867B378EF3";
  // A UID with a time and a host, a long hex string starting with the header used in the next
  // test, and a braced GUID: each must be written back unchanged.
  for (const std::string& uid : {std::string("20250324T100000Z-4711@calendar.example.com"), outlookId,
                                std::string("{81412D3C-2A24-4E9D-B20E-11F7BBE92799}")}) {
    SCOPED_TRACE(uid);
    EXPECT_EQ(UidWrittenAgain(uid), uid);
  }
}

TEST(CalendarUid, GlobalObjectIdsAreReadAsTheirFormSays) {
  const auto hex = [](const std::string& text) {
    std::vector<uint8_t> bytes;
    // Two hex digits per byte; an odd last digit would be dropped.
    for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
  };
  // The 16 leading bytes, 32 hex digits, that the hand-written cases start with, all but the one
  // whose first byte differs.
  const std::string header = "040000008200E00074C5B7101A82E008";
  // The occurrence's expected UID is its ID with the four bytes after the header set to zero; the
  // last four cases, a size past the end, too short, another first byte and an empty UID, must
  // give no UID.
  const struct {
    const char* name;
    std::vector<uint8_t> id;
    std::optional<std::string> uid;
  } cases[] = {
      // An occurrence's ID names its whole event: the instance date is left out of the UID.
      {"an occurrence", hex(header + "07D40910" + "E040C9C12685C401" + "0000000000000000" + "10000000" +
                            "0BF0ED4B6E4EE94E9E39E3867B378EF3"),
       header + "00000000" + "E040C9C12685C401" + "0000000000000000" + "10000000" + "0BF0ED4B6E4EE94E9E39E3867B378EF3"},
      {"a third party's UID", GlobalObjectIdOfUid("abc@example.com"), "abc@example.com"},
      {"a size past the end", hex(header + "00000000" + "0000000000000000" + "0000000000000000" + "FF000000" + "00"),
       std::nullopt},
      {"too short for a header", hex(header + "0000"), std::nullopt},
      {"another byte array", hex("050000008200E00074C5B7101A82E008" + std::string(48, '0')), std::nullopt},
      {"an empty third-party UID", GlobalObjectIdOfUid(""), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UidOfGlobalObjectId(c.id), c.uid);
  }
}

}  // namespace
}  // namespace mime
