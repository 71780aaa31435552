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
#include "formats/mime/calendar_uid.h"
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
mapi::PropName Meeting(uint32_t lidValue) { return {mapi::guids::kPsetidMeeting, lidValue}; }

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

// The minutes before the start an alarm goes off; none for one relative to the end or at a fixed
// time, which has no place in the item.
std::optional<int32_t> AlarmMinutes(icalcomponent* alarm) {
  icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
  if (!trigger) return std::nullopt;
  icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
  if (related && icalparameter_get_related(related) == ICAL_RELATED_END) return std::nullopt;
  const icaltriggertype when = icalproperty_get_trigger(trigger);
  if (!icaltime_is_null_time(when.time)) return std::nullopt;
  const int seconds = icaldurationtype_as_int(when.duration);
  if (seconds > 0 || seconds % 60 != 0) return std::nullopt;
  return -seconds / 60;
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
  if (const char* uid = icalcomponent_get_uid(event); uid && *uid) {
    std::vector<uint8_t> id = GlobalObjectIdOfUid(uid);
    props.Set(Meeting(lid::kCleanGlobalObjectId), PropValue::Binary(id));
    props.Set(Meeting(lid::kGlobalObjectId), PropValue::Binary(std::move(id)));
  }

  if (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
    const int32_t minutes = *AlarmMinutes(alarm);
    props.Set(Common(lid::kReminderSet), PropValue::Boolean(true));
    props.Set(Common(lid::kReminderDelta), PropValue::Int32(minutes));
    if (start) {
      props.Set(Common(lid::kReminderTime), PropValue::SysTime(*start));
      props.Set(Common(lid::kReminderSignalTime), PropValue::SysTime(*start - int64_t{minutes} * 60 * 10'000'000));
    }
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

void ReadJournal(icalcomponent* journal, mapi::PropertyBag& props) {
  props.Set(id::kMessageClass, PropValue::Unicode(u"IPM.Note"));
  SetTime(props, Appointment(lid::kAppointmentStartWhole), icalcomponent_get_dtstart(journal));
}

constexpr icalcomponent_kind kItemKinds[] = {ICAL_VEVENT_COMPONENT, ICAL_VTODO_COMPONENT, ICAL_VJOURNAL_COMPONENT};

bool IsItem(icalcomponent* component) {
  return std::ranges::find(kItemKinds, icalcomponent_isa(component)) != std::end(kItemKinds);
}

// The one event, task or journal entry of a calendar, which may also be the parsed component itself.
icalcomponent* OnlyItem(icalcomponent* root) {
  if (IsItem(root)) return root;
  if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) return nullptr;
  const icalproperty_method method = icalcomponent_get_method(root);
  if (method != ICAL_METHOD_NONE && method != ICAL_METHOD_PUBLISH) return nullptr;
  icalcomponent* only = nullptr;
  for (icalcomponent_kind kind : kItemKinds) {
    for (icalcomponent* item = icalcomponent_get_first_component(root, kind); item;
         item = icalcomponent_get_next_component(root, kind)) {
      if (only) return nullptr;
      only = item;
    }
  }
  return only;
}

// Text as the item and the calendar are compared: each run of blanks and line ends one space, none
// at either end (a line end is CR LF in the mail, LF in the calendar, and either may be folded).
std::string Compared(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!blank)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Only properties of the kinds given; of the extension properties only the busy state.
bool OnlyProperties(icalcomponent* component, std::initializer_list<icalproperty_kind> kinds) {
  for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
       p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
    const icalproperty_kind kind = icalproperty_isa(p);
    if (std::ranges::find(kinds, kind) == kinds.end()) return false;
    const char* name = kind == ICAL_X_PROPERTY ? icalproperty_get_x_name(p) : nullptr;
    if (kind == ICAL_X_PROPERTY && (!name || g_ascii_strcasecmp(name, kBusyStatusProperty) != 0)) return false;
  }
  return true;
}

// Each time the item takes is one it can hold: a FILETIME begins in 1601, where the calendar's
// years begin with year 1.
bool TimesHeld(icalcomponent* item) {
  const std::pair<icalproperty_kind, icaltimetype (*)(icalcomponent*)> times[] = {
      {ICAL_DTSTART_PROPERTY, icalcomponent_get_dtstart},
      {ICAL_DTEND_PROPERTY, icalcomponent_get_dtend},
      {ICAL_DUE_PROPERTY, icalcomponent_get_due}};
  for (const auto& [kind, get] : times)
    if (icalcomponent_get_first_property(item, kind) && !Filetime(get(item))) return false;
  icalproperty* completed = icalcomponent_get_first_property(item, ICAL_COMPLETED_PROPERTY);
  return !completed || Filetime(icalproperty_get_completed(completed));
}

// The item's own texts: its summary is the message's subject, its description the message's
// text, its categories the message's.
bool TextsHeld(icalcomponent* item, std::string_view body, const mapi::Message& message) {
  const char* summary = icalcomponent_get_summary(item);
  if (summary && Compared(summary) != Compared(Utf8Of(message.props.Get(id::kSubject)))) return false;
  const char* description = icalcomponent_get_description(item);
  if (description && Compared(description) != Compared(body)) return false;
  const std::vector<std::string> categories = CategoriesOf(message.props);
  for (icalproperty* p = icalcomponent_get_first_property(item, ICAL_CATEGORIES_PROPERTY); p;
       p = icalcomponent_get_next_property(item, ICAL_CATEGORIES_PROPERTY)) {
    const char* category = icalproperty_get_categories(p);
    if (category && std::ranges::find(categories, std::string(category)) == categories.end()) return false;
  }
  return true;
}

// An event's alarms: none, or the one reminder before its start the item keeps.
bool AlarmsHeld(icalcomponent* event) {
  if (icalcomponent_count_components(event, ICAL_ANY_COMPONENT) > 1) return false;
  icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_ANY_COMPONENT);
  return !alarm || (icalcomponent_isa(alarm) == ICAL_VALARM_COMPONENT && AlarmMinutes(alarm) &&
                    icalcomponent_count_components(alarm, ICAL_ANY_COMPONENT) == 0 &&
                    OnlyProperties(alarm, {ICAL_ACTION_PROPERTY, ICAL_TRIGGER_PROPERTY, ICAL_DESCRIPTION_PROPERTY}));
}

// A task's state is one of the three the item tells apart.
bool StatusHeld(icalcomponent* todo) {
  icalproperty* status = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY);
  if (!status) return true;
  const icalproperty_status value = icalproperty_get_status(status);
  return value == ICAL_STATUS_NEEDSACTION || value == ICAL_STATUS_INPROCESS || value == ICAL_STATUS_COMPLETED;
}

// Whether the item's fields hold everything the calendar says. What makes a calendar of an item
// (its identifier, its stamp, the zones its times are given in) is left behind; anything else the
// fields have no place for (a recurrence, an organizer and attendees, a time before 1601, another
// summary) keeps the calendar as it is.
bool FieldsHoldAll(icalcomponent* root, icalcomponent* item, std::string_view body, const mapi::Message& message) {
  if (root != item) {
    if (!OnlyProperties(root, {ICAL_PRODID_PROPERTY, ICAL_VERSION_PROPERTY, ICAL_METHOD_PROPERTY, ICAL_CALSCALE_PROPERTY}))
      return false;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
      if (c != item && icalcomponent_isa(c) != ICAL_VTIMEZONE_COMPONENT) return false;
  }
  if (!TimesHeld(item) || !TextsHeld(item, body, message)) return false;
  switch (icalcomponent_isa(item)) {
    case ICAL_VEVENT_COMPONENT:
      return AlarmsHeld(item) &&
             OnlyProperties(item, {ICAL_UID_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_SUMMARY_PROPERTY,
                                   ICAL_DESCRIPTION_PROPERTY, ICAL_CATEGORIES_PROPERTY, ICAL_DTSTART_PROPERTY,
                                   ICAL_DTEND_PROPERTY, ICAL_DURATION_PROPERTY, ICAL_LOCATION_PROPERTY,
                                   ICAL_TRANSP_PROPERTY, ICAL_X_PROPERTY});
    case ICAL_VTODO_COMPONENT:
      return StatusHeld(item) && icalcomponent_count_components(item, ICAL_ANY_COMPONENT) == 0 &&
             OnlyProperties(item, {ICAL_UID_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_SUMMARY_PROPERTY,
                                   ICAL_DESCRIPTION_PROPERTY, ICAL_CATEGORIES_PROPERTY, ICAL_DTSTART_PROPERTY,
                                   ICAL_DUE_PROPERTY, ICAL_DURATION_PROPERTY, ICAL_COMPLETED_PROPERTY,
                                   ICAL_PERCENTCOMPLETE_PROPERTY, ICAL_STATUS_PROPERTY});
    default:
      return icalcomponent_get_first_property(item, ICAL_DTSTART_PROPERTY) &&
             icalcomponent_count_components(item, ICAL_ANY_COMPONENT) == 0 &&
             OnlyProperties(item, {ICAL_UID_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_SUMMARY_PROPERTY,
                                   ICAL_DESCRIPTION_PROPERTY, ICAL_CATEGORIES_PROPERTY, ICAL_DTSTART_PROPERTY});
  }
}

// An event keeps the UID its global object ID holds, so that calendars take a second copy for the
// same event; anything else gets one of its own.
std::string UidOf(const mapi::PropertyBag& props, bool appointment) {
  if (appointment) {
    const PropValue* id = props.Get(Meeting(lid::kGlobalObjectId));
    if (const mapi::Bytes* bytes = id ? id->As<mapi::Bytes>() : nullptr)
      if (std::optional<std::string> uid = UidOfGlobalObjectId(*bytes)) return *uid;
  }
  gchar* random = g_uuid_string_random();
  std::string uid = random;
  g_free(random);
  return uid;
}

}  // namespace

std::optional<std::string> WriteCalendar(const mapi::Message& message) {
  const auto& props = message.props;
  const bool appointment = HasClass(props, "ipm.appointment");
  const bool task = HasClass(props, "ipm.task");
  const PropValue* noteStart = HasClass(props, "ipm.note") ? props.Get(Appointment(lid::kAppointmentStartWhole)) : nullptr;
  const std::optional<int64_t> noteFiletime = ValueOf<int64_t>(noteStart);
  const bool note = noteFiletime && UtcTime(*noteFiletime);
  if (!appointment && !task && !note) return std::nullopt;

  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Tidemark//Mailwright//EN"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
  icalcomponent* item = appointment ? icalcomponent_new_vevent() : task ? icalcomponent_new_vtodo() : icalcomponent_new_vjournal();
  icalcomponent_add_component(calendar.get(), item);

  icalcomponent_add_property(item, icalproperty_new_uid(UidOf(props, appointment).c_str()));
  icalcomponent_add_property(item, TimeProperty(ICAL_DTSTAMP_PROPERTY, StampOf(props)));
  AddText(item, icalproperty_new_summary, Utf8Of(props.Get(id::kSubject)));
  AddText(item, icalproperty_new_description, Utf8Of(props.Get(id::kBody)));
  if (appointment)
    AddEventFields(item, props);
  else if (task)
    AddTaskFields(item, props);
  else
    AddTime(item, ICAL_DTSTART_PROPERTY, noteStart);
  std::string text = Serialized(calendar.get());
  // libical writes the commas and semicolons of a category as they are, which readers take for
  // separators: each category goes on a line of its own, escaped, first in the event or task.
  std::string categories;
  for (const std::string& category : CategoriesOf(props)) categories += FoldedLine("CATEGORIES:" + EscapedText(category));
  const std::string_view begin = appointment ? "BEGIN:VEVENT\r\n" : task ? "BEGIN:VTODO\r\n" : "BEGIN:VJOURNAL\r\n";
  text.insert(text.find(begin) + begin.size(), categories);
  return text;
}

bool ReadCalendar(std::string_view text, std::string_view body, mapi::Message& message) {
  const std::string calendarText(text);
  Component root(icalparser_parse_string(calendarText.c_str()));
  if (!root) return false;
  icalcomponent* item = OnlyItem(root.get());
  if (!item || !FieldsHoldAll(root.get(), item, body, message)) return false;
  switch (icalcomponent_isa(item)) {
    case ICAL_VEVENT_COMPONENT: ReadEvent(item, message.props); break;
    case ICAL_VTODO_COMPONENT: ReadTask(item, message.props); break;
    default: ReadJournal(item, message.props); break;
  }
  return true;
}

}  // namespace mime
