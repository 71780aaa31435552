/*
 * Builds calendar text for an appointment, task or note record by filling a MAPI property bag as
 * the matching item would and passing the message to mime::WriteCalendar. ItemCalendar picks the
 * builder from the record's class. Each builder first sets the class, subject, body and creation
 * and modification times through SetTextAndTimes. The record's dates are OLE dates in local
 * wall-clock time: SetMoment turns them into UTC FILETIMEs, while SetDay keeps only the local day
 * for a task's start and due. A date that any conversion step rejects leaves its property unset
 * instead of failing the item.
 */
#include "platform/groupwise/item_calendar.h"

#include "formats/mapi/guid.h"
#include "formats/mapi/local_time.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/reminder.h"
#include "formats/mapi/task_day.h"
#include "formats/mapi/time.h"
#include "formats/mime/calendar_part.h"
#include "platform/groupwise/objects/message_class.h"

namespace groupwise {
namespace {

namespace id = mapi::id;
namespace lid = mapi::lid;
using mapi::PropValue;

// Named properties in the task, appointment and common property sets, keyed by their long ID.
mapi::PropName Task(uint32_t lidValue) { return {mapi::guids::kPsetidTask, lidValue}; }
mapi::PropName Appointment(uint32_t lidValue) { return {mapi::guids::kPsetidAppointment, lidValue}; }
mapi::PropName Common(uint32_t lidValue) { return {mapi::guids::kPsetidCommon, lidValue}; }

// The store's dates are the post office's local wall-clock times.
template <typename Key>
void SetMoment(mapi::PropertyBag& props, const Key& key, std::optional<double> localDate) {
  // Each step yields an optional, and the chain stops at the first empty one, so an absent date,
  // or one a step rejects, sets no property.
  const std::optional<double> utc = localDate ? mapi::LocalOleDateToUtc(*localDate) : std::nullopt;
  const std::optional<int64_t> seconds = utc ? mapi::OleDateToUnixSeconds(*utc) : std::nullopt;
  if (const std::optional<int64_t> filetime = seconds ? mapi::UnixSecondsToFiletime(*seconds) : std::nullopt)
    props.Set(key, PropValue::SysTime(*filetime));
}

// A start or due date is the local day it falls on (formats/mapi/task_day.h).
void SetDay(mapi::PropertyBag& props, uint32_t dayLid, std::optional<double> localDate) {
  // The local date goes straight to milliseconds without LocalOleDateToUtc, so the day is taken
  // from the wall-clock reading, not from UTC.
  const std::optional<int64_t> wallClockMs = localDate ? mapi::OleDateToUnixMs(*localDate) : std::nullopt;
  const std::optional<mapi::TaskDay> day = wallClockMs ? mapi::TaskDayOfWallClock(*wallClockMs) : std::nullopt;
  // Dividing by 1000 drops the sub-second part before the FILETIME conversion.
  if (const std::optional<int64_t> filetime = day ? mapi::UnixSecondsToFiletime(day->dayMs / 1000) : std::nullopt)
    props.Set(Task(dayLid), PropValue::SysTime(*filetime));
}

void SetTextAndTimes(mapi::PropertyBag& props, const store::MessageRecord& record, std::u16string_view itemClass) {
  props.Set(id::kMessageClass, PropValue::Unicode(std::u16string(itemClass)));
  props.Set(id::kSubject, PropValue::Unicode(record.subject.toStdU16String()));
  props.Set(id::kBody, PropValue::Unicode(record.bodyPlain.toStdU16String()));
  SetMoment(props, id::kCreationTime, record.created);
  SetMoment(props, id::kLastModificationTime, record.modified);
}

std::string AppointmentCalendar(const store::MessageRecord& record) {
  mapi::Message appointment;
  mapi::PropertyBag& props = appointment.props;
  SetTextAndTimes(props, record, u"IPM.Appointment");
  SetMoment(props, Appointment(lid::kAppointmentStartWhole), record.start);
  SetMoment(props, Appointment(lid::kAppointmentEndWhole), record.end);
  // An empty place is left out rather than written as an empty location.
  if (record.place && !record.place->isEmpty())
    props.Set(Appointment(lid::kLocation), PropValue::Unicode(record.place->toStdU16String()));
  // The busy type is copied as stored, without a range check.
  if (record.busyType) props.Set(Appointment(lid::kBusyStatus), PropValue::Int32(*record.busyType));
  // The alarm reminds as many minutes before the start, as the appointment item itself does.
  if (record.alarm) {
    // Reminder set is marked for any alarm, but the delta is set only when there is a start and
    // ReminderMinutes gives a value.
    props.Set(Common(lid::kReminderSet), PropValue::Boolean(true));
    if (const std::optional<int32_t> minutes = record.start ? mapi::ReminderMinutes(*record.start, *record.alarm) : std::nullopt)
      props.Set(Common(lid::kReminderDelta), PropValue::Int32(*minutes));
  }
  return *mime::WriteCalendar(appointment);
}

std::string TaskCalendar(const store::MessageRecord& record) {
  mapi::Message task;
  mapi::PropertyBag& props = task.props;
  SetTextAndTimes(props, record, u"IPM.Task");
  SetDay(props, lid::kTaskStartDate, record.start);
  SetDay(props, lid::kTaskDueDate, record.due);
  // Unlike the start and due days, completion is a moment and is converted to UTC.
  SetMoment(props, Task(lid::kTaskDateCompleted), record.completed);
  // A percentage outside 0 to 100 says nothing of the task.
  if (record.percent && *record.percent >= 0 && *record.percent <= 100)
    props.Set(Task(lid::kPercentComplete), PropValue::Double(*record.percent / 100.0));
  return *mime::WriteCalendar(task);
}

// A note is a mail that lies on a day of the calendar.
std::optional<std::string> NoteCalendar(const store::MessageRecord& record) {
  mapi::Message note;
  mapi::PropertyBag& props = note.props;
  SetTextAndTimes(props, record, u"IPM.Note");
  SetMoment(props, Appointment(lid::kAppointmentStartWhole), record.start);
  // Unlike the other two builders, this passes WriteCalendar's optional through, so a note that
  // yields no calendar gives nothing.
  return mime::WriteCalendar(note);
}

}  // namespace

std::optional<std::string> ItemCalendar(const store::MessageRecord& record) {
  // Any class other than these three gives nothing.
  switch (ClassifyMessage(record.className)) {
    case MessageClass::Appointment: return AppointmentCalendar(record);
    case MessageClass::Task: return TaskCalendar(record);
    case MessageClass::Note: return NoteCalendar(record);
    default: return std::nullopt;
  }
}

}  // namespace groupwise
