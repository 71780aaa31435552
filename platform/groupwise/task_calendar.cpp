/*
 * Turns a stored task record into the calendar text of its MIME form, and yields nothing for
 * records of other classes. TaskCalendar fills one MAPI message's property bag with the class,
 * subject and body, and with the dates, percent and completion. It then hands the message to
 * mime::WriteCalendar. SetMoment turns the store's local wall-clock dates into UTC FILETIMEs.
 * SetDay keeps the wall-clock day a date falls on. A property is left unset whenever its value is
 * missing or any conversion step fails.
 */
#include "platform/groupwise/task_calendar.h"

#include "formats/mapi/guid.h"
#include "formats/mapi/local_time.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/task_day.h"
#include "formats/mapi/time.h"
#include "formats/mime/calendar_part.h"
#include "platform/groupwise/objects/message_class.h"

namespace groupwise {
namespace {

namespace id = mapi::id;
namespace lid = mapi::lid;
using mapi::PropValue;

// Names a property in the task property set by its long ID.
mapi::PropName Task(uint32_t lidValue) { return {mapi::guids::kPsetidTask, lidValue}; }

// The store's dates are the post office's local wall-clock times.
template <typename Key>
void SetMoment(mapi::PropertyBag& props, const Key& key, std::optional<double> localDate) {
  // Each step yields nullopt when the one before did or when its own conversion fails, so a
  // missing or unconvertible date sets no property at all.
  const std::optional<double> utc = localDate ? mapi::LocalOleDateToUtc(*localDate) : std::nullopt;
  const std::optional<int64_t> seconds = utc ? mapi::OleDateToUnixSeconds(*utc) : std::nullopt;
  if (const std::optional<int64_t> filetime = seconds ? mapi::UnixSecondsToFiletime(*seconds) : std::nullopt)
    props.Set(key, PropValue::SysTime(*filetime));
}

// A start or due date is the local day it falls on (formats/mapi/task_day.h).
void SetDay(mapi::PropertyBag& props, uint32_t dayLid, std::optional<double> localDate) {
  // No zone shift here: the wall-clock reading itself goes to TaskDayOfWallClock, which picks the
  // day.
  const std::optional<int64_t> wallClockMs = localDate ? mapi::OleDateToUnixMs(*localDate) : std::nullopt;
  const std::optional<mapi::TaskDay> day = wallClockMs ? mapi::TaskDayOfWallClock(*wallClockMs) : std::nullopt;
  // The division drops milliseconds, so the stored FILETIME is in whole seconds.
  if (const std::optional<int64_t> filetime = day ? mapi::UnixSecondsToFiletime(day->dayMs / 1000) : std::nullopt)
    props.Set(Task(dayLid), PropValue::SysTime(*filetime));
}

}  // namespace

std::optional<std::string> TaskCalendar(const store::MessageRecord& record) {
  // The class is judged by ClassifyMessage, not by comparing the raw class string.
  if (ClassifyMessage(record.className) != MessageClass::Task) return std::nullopt;
  mapi::Message task;
  mapi::PropertyBag& props = task.props;
  // The MAPI class is always IPM.Task here, whatever the exact store class string was.
  props.Set(id::kMessageClass, PropValue::Unicode(u"IPM.Task"));
  props.Set(id::kSubject, PropValue::Unicode(record.subject.toStdU16String()));
  props.Set(id::kBody, PropValue::Unicode(record.bodyPlain.toStdU16String()));
  SetMoment(props, id::kCreationTime, record.created);
  SetMoment(props, id::kLastModificationTime, record.modified);
  SetDay(props, lid::kTaskStartDate, record.start);
  SetDay(props, lid::kTaskDueDate, record.due);
  // Completion is a moment rather than a day, so it is zone-converted like the creation time, but
  // named in the task property set.
  SetMoment(props, Task(lid::kTaskDateCompleted), record.completed);
  // A percentage outside 0 to 100 says nothing of the task.
  if (record.percent && *record.percent >= 0 && *record.percent <= 100)
    props.Set(Task(lid::kPercentComplete), PropValue::Double(*record.percent / 100.0));
  // Whatever WriteCalendar returns is passed through unchanged.
  return mime::WriteCalendar(task);
}

}  // namespace groupwise
