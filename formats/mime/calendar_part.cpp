#include "formats/mime/calendar_part.h"

#include <glib.h>
#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "formats/mapi/guid.h"
#include "formats/mapi/local_time.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/task_day.h"
#include "formats/mapi/text.h"
#include "formats/mapi/time.h"
#include "formats/mime/charset.h"
#include "formats/mime/content_lines.h"
#include "formats/mime/keywords.h"

namespace mime {
namespace {

namespace id = mapi::id;
namespace lid = mapi::lid;
using mapi::PropValue;

struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Mail programs keep the four busy states in this property; TRANSP alone has two.
constexpr const char* kBusyStatusProperty = "X-MICROSOFT-CDO-BUSYSTATUS";
constexpr const char* kBusyStates[] = {"FREE", "TENTATIVE", "BUSY", "OOF"};

enum TaskStatus : int32_t { kNotStarted = 0, kInProgress = 1, kComplete = 2 };

mapi::PropName Appointment(uint32_t lidValue) { return {mapi::guids::kPsetidAppointment, lidValue}; }
mapi::PropName Task(uint32_t lidValue) { return {mapi::guids::kPsetidTask, lidValue}; }
mapi::PropName Common(uint32_t lidValue) { return {mapi::guids::kPsetidCommon, lidValue}; }

// The class itself or one derived from it ("IPM.Task.Custom"), in any letter case.
bool HasClass(const mapi::PropertyBag& props, std::string_view base) {
  std::string value = Utf8Of(props.Get(id::kMessageClass));
  for (char& c : value) c = g_ascii_tolower(c);
  return value.starts_with(base) && (value.size() == base.size() || value[base.size()] == '.');
}

template <typename T>
std::optional<T> ValueOf(const PropValue* value) {
  const T* held = value ? value->As<T>() : nullptr;
  return held ? std::optional<T>(*held) : std::nullopt;
}

// The time in UTC, or the day it falls on there; none outside the four-digit years the format
// holds (a FILETIME goes on to the year 30828).
std::optional<icaltimetype> UtcTime(int64_t filetime, bool date = false) {
  const icaltimetype time = icaltime_from_timet_with_zone(static_cast<time_t>(mapi::FiletimeToUnixSeconds(filetime)),
                                                          date ? 1 : 0, icaltimezone_get_utc_timezone());
  if (time.year < 1 || time.year > 9999) return std::nullopt;
  return time;
}

// Made from the time's text: libical's own constructors refuse a year after 3000 and leave a
// zero date in its place, where its parser takes any year the format holds.
icalproperty* TimeProperty(icalproperty_kind kind, icaltimetype time) {
  char* text = icaltime_as_ical_string_r(time);
  icalvalue* value = icalvalue_new_from_string(time.is_date ? ICAL_DATE_VALUE : ICAL_DATETIME_VALUE, text);
  icalmemory_free_buffer(text);
  icalproperty* property = icalproperty_new(kind);
  icalproperty_set_value(property, value);
  return property;
}

// libical takes a year after 3000 for damage; the format and the item hold them.
bool IsValidTime(icaltimetype time) {
  time.year = std::min(time.year, 3000);
  return icaltime_is_valid_time(time);
}

// A time the calendar gives in UTC, in a zone it defines, or floating: a floating time or a
// whole day is what the local clock shows.
std::optional<int64_t> Filetime(icaltimetype time) {
  if (icaltime_is_null_time(time) || !IsValidTime(time)) return std::nullopt;
  if (time.zone) return mapi::UnixSecondsToFiletime(icaltime_as_timet_with_zone(time, time.zone));
  const int64_t wallClockMs = int64_t{icaltime_as_timet_with_zone(time, nullptr)} * 1000;
  const std::optional<int64_t> utcMs = mapi::LocalMsToUtcMs(wallClockMs);
  if (!utcMs) return std::nullopt;
  return mapi::UnixSecondsToFiletime(*utcMs / 1000);
}

// A time the format can hold, or nothing. A task's start or due date is a day: the date its value
// holds in UTC (formats/mapi/task_day.h).
void AddTime(icalcomponent* component, icalproperty_kind kind, const PropValue* value, bool date = false) {
  const std::optional<int64_t> filetime = ValueOf<int64_t>(value);
  if (const std::optional<icaltimetype> time = filetime ? UtcTime(*filetime, date) : std::nullopt)
    icalcomponent_add_property(component, TimeProperty(kind, *time));
}

void AddText(icalcomponent* component, icalproperty* (*make)(const char*), const std::string& text) {
  if (!text.empty()) icalcomponent_add_property(component, make(text.c_str()));
}

void AddEventFields(icalcomponent* event, const mapi::PropertyBag& props) {
  AddTime(event, ICAL_DTSTART_PROPERTY, props.Get(Appointment(lid::kAppointmentStartWhole)));
  AddTime(event, ICAL_DTEND_PROPERTY, props.Get(Appointment(lid::kAppointmentEndWhole)));
  AddText(event, icalproperty_new_location, Utf8Of(props.Get(Appointment(lid::kLocation))));
  if (auto busy = ValueOf<int32_t>(props.Get(Appointment(lid::kBusyStatus))); busy && *busy >= 0 && *busy <= 3) {
    icalcomponent_add_property(event, icalproperty_new_transp(*busy == 0 ? ICAL_TRANSP_TRANSPARENT : ICAL_TRANSP_OPAQUE));
    icalproperty* state = icalproperty_new_x(kBusyStates[*busy]);
    icalproperty_set_x_name(state, kBusyStatusProperty);
    icalcomponent_add_property(event, state);
  }
  if (ValueOf<bool>(props.Get(Common(lid::kReminderSet))).value_or(false)) {
    const int32_t minutes = ValueOf<int32_t>(props.Get(Common(lid::kReminderDelta))).value_or(0);
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_trigger(icaltriggertype_from_int(-60 * minutes)));
    icalcomponent_add_property(alarm, icalproperty_new_description("Reminder"));
    icalcomponent_add_component(event, alarm);
  }
}

void AddTaskFields(icalcomponent* todo, const mapi::PropertyBag& props) {
  AddTime(todo, ICAL_DTSTART_PROPERTY, props.Get(Task(lid::kTaskStartDate)), true);
  AddTime(todo, ICAL_DUE_PROPERTY, props.Get(Task(lid::kTaskDueDate)), true);
  AddTime(todo, ICAL_COMPLETED_PROPERTY, props.Get(Task(lid::kTaskDateCompleted)));
  if (auto fraction = ValueOf<double>(props.Get(Task(lid::kPercentComplete))); fraction && std::isfinite(*fraction)) {
    const double percent = std::clamp(*fraction * 100.0, 0.0, 100.0);
    icalcomponent_add_property(todo, icalproperty_new_percentcomplete(static_cast<int>(std::lround(percent))));
  }
  // Waiting and deferred tasks have no state of their own in the format.
  if (auto status = ValueOf<int32_t>(props.Get(Task(lid::kTaskStatus)))) {
    icalcomponent_add_property(todo, icalproperty_new_status(*status == kComplete     ? ICAL_STATUS_COMPLETED
                                                             : *status == kInProgress ? ICAL_STATUS_INPROCESS
                                                                                      : ICAL_STATUS_NEEDSACTION));
  }
}

// When the item last changed, else when it was made, else now: the first the format holds.
icaltimetype StampOf(const mapi::PropertyBag& props) {
  for (uint16_t timeId : {id::kLastModificationTime, id::kCreationTime}) {
    const std::optional<int64_t> filetime = ValueOf<int64_t>(props.Get(timeId));
    if (const std::optional<icaltimetype> time = filetime ? UtcTime(*filetime) : std::nullopt) return *time;
  }
  return icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
}

std::string Serialized(icalcomponent* calendar) {
  char* text = icalcomponent_as_ical_string_r(calendar);
  std::string out = text ? text : "";
  icalmemory_free_buffer(text);
  // libical ends lines with LF alone; the format asks for CRLF.
  std::string crlf;
  crlf.reserve(out.size() + out.size() / 32);
  for (char c : out) {
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += c;
  }
  return crlf;
}

void SetTime(mapi::PropertyBag& props, const mapi::PropName& name, icaltimetype time) {
  if (auto filetime = Filetime(time)) props.Set(name, PropValue::SysTime(*filetime));
}

// A whole day is that day of the local calendar; a time, the local day it falls on.
void SetTaskDay(mapi::PropertyBag& props, uint32_t dayLid, uint32_t momentLid, icaltimetype time) {
  std::optional<mapi::TaskDay> day;
  if (time.is_date && IsValidTime(time)) {
    day = mapi::TaskDayOfWallClock(int64_t{icaltime_as_timet_with_zone(time, nullptr)} * 1000);
  } else if (auto filetime = Filetime(time)) {
    day = mapi::TaskDayOfMoment(mapi::FiletimeToUnixSeconds(*filetime) * 1000);
  }
  const std::optional<int64_t> dayFiletime = day ? mapi::UnixSecondsToFiletime(day->dayMs / 1000) : std::nullopt;
  const std::optional<int64_t> momentFiletime = day ? mapi::UnixSecondsToFiletime(day->momentMs / 1000) : std::nullopt;
  if (!dayFiletime || !momentFiletime) return;
  props.Set(Task(dayLid), PropValue::SysTime(*dayFiletime));
  props.Set(Common(momentLid), PropValue::SysTime(*momentFiletime));
}

std::optional<int32_t> BusyStatus(icalcomponent* event) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    const char* value = icalproperty_get_x(p);
    if (!name || !value || g_ascii_strcasecmp(name, kBusyStatusProperty) != 0) continue;
    for (int32_t state = 0; state < 4; ++state)
      if (g_ascii_strcasecmp(value, kBusyStates[state]) == 0) return state;
  }
  if (icalproperty* transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY))
    return icalproperty_get_transp(transp) == ICAL_TRANSP_TRANSPARENT ? 0 : 2;
  return std::nullopt;
}

void ReadEvent(icalcomponent* event, mapi::PropertyBag& props) {
  props.Set(id::kMessageClass, PropValue::Unicode(u"IPM.Appointment"));
  const std::optional<int64_t> start = Filetime(icalcomponent_get_dtstart(event));
  if (start) props.Set(Appointment(lid::kAppointmentStartWhole), PropValue::SysTime(*start));
  SetTime(props, Appointment(lid::kAppointmentEndWhole), icalcomponent_get_dtend(event));
  if (icalproperty* location = icalcomponent_get_first_property(event, ICAL_LOCATION_PROPERTY))
    if (const char* text = icalproperty_get_location(location); text && *text)
      props.Set(Appointment(lid::kLocation), PropValue::Unicode(mapi::Utf8ToUtf16(text)));
  if (auto busy = BusyStatus(event)) props.Set(Appointment(lid::kBusyStatus), PropValue::Int32(*busy));

  // The first alarm set off before or at the start; one relative to the end or at a fixed time
  // has no place in the item.
  for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
       alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
    icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!trigger) continue;
    icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
    if (related && icalparameter_get_related(related) == ICAL_RELATED_END) continue;
    const icaltriggertype when = icalproperty_get_trigger(trigger);
    if (!icaltime_is_null_time(when.time)) continue;
    const int seconds = icaldurationtype_as_int(when.duration);
    if (seconds > 0) continue;
    const int32_t minutes = -seconds / 60;
    props.Set(Common(lid::kReminderSet), PropValue::Boolean(true));
    props.Set(Common(lid::kReminderDelta), PropValue::Int32(minutes));
    if (start) {
      props.Set(Common(lid::kReminderTime), PropValue::SysTime(*start));
      props.Set(Common(lid::kReminderSignalTime), PropValue::SysTime(*start - int64_t{minutes} * 60 * 10'000'000));
    }
    break;
  }
}

void ReadTask(icalcomponent* todo, mapi::PropertyBag& props) {
  props.Set(id::kMessageClass, PropValue::Unicode(u"IPM.Task"));
  const icaltimetype start = icalcomponent_get_dtstart(todo);
  SetTaskDay(props, lid::kTaskStartDate, lid::kCommonStart, start);
  // Due when DUE says, or a DURATION after the start; a start alone is due that same day, as
  // tasks are made.
  const bool hasStart = !icaltime_is_null_time(start);
  const bool dueGiven = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY) ||
                        (hasStart && icalcomponent_get_first_property(todo, ICAL_DURATION_PROPERTY));
  SetTaskDay(props, lid::kTaskDueDate, lid::kCommonEnd, dueGiven ? icalcomponent_get_due(todo) : start);
  if (icalproperty* completed = icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY))
    SetTime(props, Task(lid::kTaskDateCompleted), icalproperty_get_completed(completed));
  std::optional<int> percent;
  if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PERCENTCOMPLETE_PROPERTY))
    percent = std::clamp(icalproperty_get_percentcomplete(p), 0, 100);
  std::optional<TaskStatus> status;
  if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY)) {
    const icalproperty_status value = icalproperty_get_status(p);
    status = value == ICAL_STATUS_COMPLETED ? kComplete : value == ICAL_STATUS_INPROCESS ? kInProgress : kNotStarted;
  }
  if (!status && percent) status = *percent == 100 ? kComplete : *percent > 0 ? kInProgress : kNotStarted;
  if (!percent && status == kComplete) percent = 100;
  if (percent) props.Set(Task(lid::kPercentComplete), PropValue::Double(*percent / 100.0));
  if (status) {
    props.Set(Task(lid::kTaskStatus), PropValue::Int32(*status));
    props.Set(Task(lid::kTaskComplete), PropValue::Boolean(*status == kComplete));
  }
}

// The one event or task of a calendar, which may also be the parsed component itself.
icalcomponent* OnlyItem(icalcomponent* root) {
  const icalcomponent_kind kind = icalcomponent_isa(root);
  if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT) return root;
  if (kind != ICAL_VCALENDAR_COMPONENT) return nullptr;
  const icalproperty_method method = icalcomponent_get_method(root);
  if (method != ICAL_METHOD_NONE && method != ICAL_METHOD_PUBLISH) return nullptr;
  const int events = icalcomponent_count_components(root, ICAL_VEVENT_COMPONENT);
  const int todos = icalcomponent_count_components(root, ICAL_VTODO_COMPONENT);
  if (events + todos != 1) return nullptr;
  return icalcomponent_get_first_component(root, events == 1 ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT);
}

}  // namespace

std::optional<std::string> WriteCalendar(const mapi::Message& message) {
  const auto& props = message.props;
  const bool appointment = HasClass(props, "ipm.appointment");
  if (!appointment && !HasClass(props, "ipm.task")) return std::nullopt;

  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Tidemark//Mailwright//EN"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
  icalcomponent* item = appointment ? icalcomponent_new_vevent() : icalcomponent_new_vtodo();
  icalcomponent_add_component(calendar.get(), item);

  gchar* uid = g_uuid_string_random();
  icalcomponent_add_property(item, icalproperty_new_uid(uid));
  g_free(uid);
  icalcomponent_add_property(item, TimeProperty(ICAL_DTSTAMP_PROPERTY, StampOf(props)));
  AddText(item, icalproperty_new_summary, Utf8Of(props.Get(id::kSubject)));
  AddText(item, icalproperty_new_description, Utf8Of(props.Get(id::kBody)));
  if (appointment)
    AddEventFields(item, props);
  else
    AddTaskFields(item, props);
  std::string text = Serialized(calendar.get());
  // libical writes the commas and semicolons of a category as they are, which readers take for
  // separators: each category goes on a line of its own, escaped, first in the event or task.
  std::string categories;
  for (const std::string& category : CategoriesOf(props)) categories += FoldedLine("CATEGORIES:" + EscapedText(category));
  const std::string_view begin = appointment ? "BEGIN:VEVENT\r\n" : "BEGIN:VTODO\r\n";
  text.insert(text.find(begin) + begin.size(), categories);
  return text;
}

bool ReadCalendar(std::string_view text, mapi::Message& message) {
  const std::string calendarText(text);
  Component root(icalparser_parse_string(calendarText.c_str()));
  if (!root) return false;
  icalcomponent* item = OnlyItem(root.get());
  if (!item) return false;
  if (icalcomponent_isa(item) == ICAL_VEVENT_COMPONENT)
    ReadEvent(item, message.props);
  else
    ReadTask(item, message.props);
  return true;
}

}  // namespace mime
