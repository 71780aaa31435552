// An appointment's or a task's MIME form carries its fields as the calendar that mail programs
// read, attached to a mail or on its own: Python's e-mail parser and iCalendar reader see them,
// and our own import makes the appointment or the task of it again.
#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "common/testing/python_script.h"
#include "common/testing/scoped_time_zone.h"
#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/mapi/time.h"
#include "formats/mime/eml_file.h"
#include "platform/groupwise/tests/stored_message.h"

namespace groupwise {
namespace {

namespace id = mapi::id;
namespace lid = mapi::lid;
using mapi::PropValue;

// A local wall-clock time as the store keeps it.
double Ole(int month, int day, int hour = 0, int minute = 0) {
  // OLE dates count days from 30 December 1899, with the time as a fraction of a day. For example,
  // Ole(3, 10, 9, 0) is the days to 10 March 2025 plus 540 / 1440 = 0.375.
  return QDate(1899, 12, 30).daysTo(QDate(2025, month, day)) + (hour * 60 + minute) / 1440.0;
}

// The FILETIME our import is expected to hold for a UTC moment in 2025. The optional is
// dereferenced because such dates are in range.
PropValue Utc(int month, int day, int hour = 0, int minute = 0) {
  const QDateTime time(QDate(2025, month, day), QTime(hour, minute), Qt::UTC);
  return PropValue::SysTime(*mapi::UnixSecondsToFiletime(time.toSecsSinceEpoch()));
}

// created and modified are Berlin local times. In Berlin's UTC+1 the 09:30 modification is 08:30
// UTC, the dtstamp the cases expect.
postoffice::MessageSpec Task(std::optional<double> start, std::optional<double> due) {
  postoffice::MessageSpec task;
  task.className = QStringLiteral("GW.MESSAGE.TASK");
  task.subject = QStringLiteral("Write the report");
  task.bodyPlain = QStringLiteral("Due at the end of the month.");
  task.created = Ole(3, 10, 9, 0);
  task.modified = Ole(3, 10, 9, 30);
  task.start = start;
  task.due = due;
  return task;
}

// Set after Berlin's change to UTC+2, so 14:00 to 15:30 is 12:00 to 13:30 UTC. The alarm at 13:45
// is 15 minutes before the start.
postoffice::MessageSpec Appointment() {
  postoffice::MessageSpec appointment;
  appointment.className = QStringLiteral("GW.MESSAGE.APPOINTMENT");
  appointment.subject = QStringLiteral("Budget review");
  appointment.bodyPlain = QStringLiteral("Bring the figures.");
  appointment.created = Ole(3, 10, 9, 0);
  appointment.modified = Ole(3, 10, 9, 30);
  appointment.start = Ole(4, 2, 14, 0);
  appointment.end = Ole(4, 2, 15, 30);
  appointment.alarm = Ole(4, 2, 13, 45);
  appointment.place = QStringLiteral("Room 4");
  appointment.busyType = 2;
  return appointment;
}

// A mail whose one attachment embeds a copy of the item, named by the item's subject.
postoffice::MessageSpec MailWith(const postoffice::MessageSpec& attached) {
  postoffice::MessageSpec mail;
  mail.subject = QStringLiteral("Fwd: ") + attached.subject;
  mail.bodyPlain = QStringLiteral("See the attached item.");
  mail.attachments.push_back({attached.subject, {}, {}, {}, std::make_shared<postoffice::MessageSpec>(attached)});
  return mail;
}

// A named property our import must hold, with its expected value.
struct Named {
  mapi::PropName name;
  PropValue value;
};

TEST(CalendarItemMime, AnAppointmentOrTaskAttachedOrAloneCarriesItsFields) {
  // Berlin changes to summer time on 30 March 2025: the due day's midnight is an hour earlier in UTC.
  common::testing::ScopedTimeZone zone("Europe/Berlin");
  // The start day is stored as midnight UTC of its wall-clock day, Utc(3, 17). The common start is
  // local midnight: 16 March 23:00 UTC in UTC+1. Due 31 March falls after the change, so its
  // common end is 30 March 22:00 UTC. Completion at 16:45 is also after the change, giving 14:45
  // UTC. Percent 100 becomes 1.0.
  postoffice::MessageSpec task = Task(Ole(3, 17), Ole(3, 31));
  task.completed = Ole(3, 30, 16, 45);
  task.percent = 100;
  const std::vector<Named> taskFields = {
      {{mapi::guids::kPsetidTask, lid::kTaskStartDate}, Utc(3, 17)},
      {{mapi::guids::kPsetidTask, lid::kTaskDueDate}, Utc(3, 31)},
      {{mapi::guids::kPsetidCommon, lid::kCommonStart}, Utc(3, 16, 23)},
      {{mapi::guids::kPsetidCommon, lid::kCommonEnd}, Utc(3, 30, 22)},
      {{mapi::guids::kPsetidTask, lid::kTaskDateCompleted}, Utc(3, 30, 14, 45)},
      {{mapi::guids::kPsetidTask, lid::kPercentComplete}, PropValue::Double(1.0)},
      {{mapi::guids::kPsetidTask, lid::kTaskStatus}, PropValue::Int32(2)},
      {{mapi::guids::kPsetidTask, lid::kTaskComplete}, PropValue::Boolean(true)},
  };
  // What Python prints: dtstart and due are date-only values, while dtstamp and completed are UTC
  // datetimes.
  const std::string taskSeen =
      "VTODO Write the report\n"
      "dtstamp 2025-03-10T08:30:00+00:00\n"
      "dtstart 2025-03-17\n"
      "due 2025-03-31\n"
      "completed 2025-03-30T14:45:00+00:00\n"
      "percent-complete 100\n"
      "description Due at the end of the month.\n";
  // A start alone is due the day it starts, as tasks are made.
  const std::vector<Named> startFields = {
      {{mapi::guids::kPsetidTask, lid::kTaskStartDate}, Utc(3, 17)},
      {{mapi::guids::kPsetidTask, lid::kTaskDueDate}, Utc(3, 17)},
      {{mapi::guids::kPsetidCommon, lid::kCommonStart}, Utc(3, 16, 23)},
      {{mapi::guids::kPsetidCommon, lid::kCommonEnd}, Utc(3, 16, 23)},
  };
  // 14:00 in Berlin summer time is 12:00 UTC. The reminder delta of 15 is the 13:45 alarm's lead
  // on the start.
  const std::vector<Named> appointmentFields = {
      {{mapi::guids::kPsetidAppointment, lid::kAppointmentStartWhole}, Utc(4, 2, 12, 0)},
      {{mapi::guids::kPsetidAppointment, lid::kAppointmentEndWhole}, Utc(4, 2, 13, 30)},
      {{mapi::guids::kPsetidAppointment, lid::kLocation}, PropValue::Unicode(u"Room 4")},
      {{mapi::guids::kPsetidAppointment, lid::kBusyStatus}, PropValue::Int32(2)},
      {{mapi::guids::kPsetidCommon, lid::kReminderSet}, PropValue::Boolean(true)},
      {{mapi::guids::kPsetidCommon, lid::kReminderDelta}, PropValue::Int32(15)},
  };
  // The alarm trigger is the same 15-minute lead, written as a negative duration.
  const std::string appointmentSeen =
      "VEVENT Budget review\n"
      "dtstamp 2025-03-10T08:30:00+00:00\n"
      "dtstart 2025-04-02T12:00:00+00:00\n"
      "dtend 2025-04-02T13:30:00+00:00\n"
      "location Room 4\n"
      "description Bring the figures.\n"
      "alarm -PT15M\n";
  // Keeps the task's dates under a mail class, so no calendar part and no task fields are
  // expected.
  postoffice::MessageSpec mail = task;
  mail.className = QStringLiteral("GW.MESSAGE.MAIL");
  mail.subject = QStringLiteral("Plain mail");

  // One item to save, with what Python and our import must each find in it.
  const struct {
    const char* name;
    postoffice::MessageSpec message;
    bool attached;              // the item is attached to a mail
    const char* itemClass;      // the class our import gives the item
    std::vector<Named> fields;  // which it holds
    std::string pythonSees;
  } cases[] = {
      {"an attached task", MailWith(task), true, "IPM.Task", taskFields,
       "attached Write the report\n" + taskSeen},
      {"a task", task, false, "IPM.Task", taskFields, taskSeen},
      {"an attached appointment", MailWith(Appointment()), true, "IPM.Appointment", appointmentFields,
       "attached Budget review\n" + appointmentSeen},
      {"an appointment", Appointment(), false, "IPM.Appointment", appointmentFields, appointmentSeen},
      {"an attached task with a start only", MailWith(Task(Ole(3, 17), std::nullopt)), true, "IPM.Task", startFields,
       "attached Write the report\n"
       "VTODO Write the report\n"
       "dtstamp 2025-03-10T08:30:00+00:00\n"
       "dtstart 2025-03-17\n"
       "description Due at the end of the month.\n"},
      // A mail with a task's dates stays a mail.
      {"an attached mail", MailWith(mail), true, "IPM.Note", {}, "attached Plain mail\n"},
  };
  // Each case saves to a new temporary directory.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::StoredMessage stored(c.message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("item.eml"));
    stored.Save(path);

    int status = -1;
    // The script prints a line for each embedded message and for each VEVENT or VTODO, in walk
    // order. It also asserts that every calendar part is PUBLISH in UTF-8, and a failed assertion
    // shows in status and in the output.
    const std::string seen = common::testing::RunPythonScript(
        R"(import email, email.policy, sys, icalendar
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
for p in m.walk():
    if p.get_content_type() == 'message/rfc822':
        print('attached', p.get_payload(0)['subject'])
    if p.get_content_type() != 'text/calendar': continue
    assert p.get_param('method') == 'PUBLISH' and p.get_content_charset() == 'utf-8', p
    for c in icalendar.Calendar.from_ical(p.get_payload(decode=True)).walk():
        if c.name not in ('VEVENT', 'VTODO'): continue
        print(c.name, c['summary'])
        for key in ('dtstamp', 'dtstart', 'dtend', 'due', 'completed'):
            if key in c: print(key, c.decoded(key).isoformat())
        for key in ('location', 'percent-complete', 'status', 'description'):
            if key in c: print(key, c[key])
        for a in c.walk('VALARM'):
            print('alarm', a['trigger'].to_ical().decode())
)",
        path.toStdString(), status);
    EXPECT_EQ(status, 0) << seen;
    EXPECT_EQ(seen, c.pythonSees);

    // Then our own import reads the same file back.
    const mapi::Message read = mime::ReadEmlFile(path.toStdString());
    // An attached case must give exactly one attachment, and an item on its own none.
    ASSERT_EQ(read.attachments.size(), c.attached ? 1u : 0u);
    const mapi::Message& item = c.attached ? *read.attachments[0].embedded : read;
    EXPECT_EQ(mapi::Utf16ToUtf8(item.props.GetString(id::kMessageClass)), c.itemClass);
    for (const Named& field : c.fields) {
      const PropValue* value = item.props.Get(field.name);
      // The property's ID is printed in hex to show which field is missing.
      ASSERT_NE(value, nullptr) << std::hex << std::get<uint32_t>(field.name.id);
      EXPECT_TRUE(*value == field.value) << std::hex << std::get<uint32_t>(field.name.id);
    }
  }
}

}  // namespace
}  // namespace groupwise
