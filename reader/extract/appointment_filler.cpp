/*
 * Fills an appointment's property set from a message by running one fixed table of steps through
 * RunFillerTable, between a start and an end log line. Each private Store function reads a member
 * under Guarded, so a failed read leaves its property unset instead of ending the fill. Entries
 * without a number are the three whose functions write their own step line. The order of the table
 * carries meaning: the start date is stored before StoreAlarm, which needs it to work out the
 * reminder, and the second delivery date comes last.
 */
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/reminder.h"
#include "model/item/property_set.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/filler_steps.h"
#include "reader/extract/sender_priority_categories.h"

namespace reader {

using mapi::PropType;

namespace {
// Both delivery members land on one plain ID; the later one, when it reads, wins.
constexpr uint16_t kDeliveryDateId = mapi::id::kDeferredDeliveryTime;
// A priority still at -1 after the read, whether the read failed or returned -1, writes no
// priority property.
constexpr int32_t kNoPriority = -1;
constexpr uint16_t kStartId = mapi::lid::kAppointmentStartWhole;
constexpr uint16_t kAlarmId = mapi::lid::kReminderSignalTime;

// Outlook reminds only of an item whose reminder is set, and shows the reminder as minutes
// before the start: the alarm's time alone leaves the appointment without a reminder.
void StoreReminder(CQvGWPropertySet* set) {
  const CQvGWPropertyData* alarm = set->FindProperty(kAlarmId);
  // Without a stored alarm there is no reminder at all; StoreAlarm stores it just before calling
  // this.
  if (!alarm) return;
  const QString commonSet = QString::fromUtf16(kCommonSet);
  set->AddBoolProperty(mapi::lid::kReminderSet, true, QStringLiteral("Reminder Set"), mapi::lid::kReminderSet, commonSet);
  // Reminder Set is written even when no start date was stored; the delta and the reminder time
  // need the start.
  const CQvGWPropertyData* start = set->FindProperty(kStartId);
  if (!start) return;
  // When no minutes come back, only the delta is skipped; the reminder time below is still
  // written.
  if (const std::optional<int32_t> minutesBefore = mapi::ReminderMinutes(start->dateValue, alarm->dateValue))
    set->AddLongProperty(mapi::lid::kReminderDelta, *minutesBefore, QStringLiteral("Reminder Delta"), mapi::lid::kReminderDelta,
                         commonSet);
  // The reminder time takes the start's date value, not the alarm's.
  set->AddDateProperty(mapi::lid::kReminderTime, QStringLiteral("Reminder Time"), mapi::lid::kReminderTime, commonSet, {}, start->dateValue);
}

void StorePlace(FillerContext& c) {
  QString place;
  // A failed read leaves place empty, and an empty place writes no property.
  Guarded([&] { place = gw::GetText(c.message, member::appointment::kPlace); });
  if (!place.isEmpty())
    c.set->AddProperty(mapi::lid::kLocation, PropType::String8, place, QStringLiteral("Place"), mapi::lid::kLocation,
                       QString::fromUtf16(kAppointmentSet));
}

// The next three write their step line between the read and the filler it feeds, whose own log
// lines follow it.
void StoreSender(FillerContext& c) {
  com::DispatchDriver sender;
  Guarded([&] { sender = gw::GetObject(c.message, member::message::kSender); });
  // The step line is written whether or not the read succeeded.
  WriteStepLine(c.session, c.startLine, 5);
  if (!sender.IsEmpty()) FillSenderProperty(c.session, sender, c.set);
  com::SafeReleaseDispatch(sender);
}

void StorePriority(FillerContext& c) {
  int32_t priority = kNoPriority;
  // A failed read leaves the -1 sentinel, which skips the filler.
  Guarded([&] { priority = gw::GetLong(c.message, member::message::kPriority); });
  WriteStepLine(c.session, c.startLine, 6);
  if (priority != kNoPriority) FillPriorityProperty(c.session, priority, c.set);
}

void StoreCategories(FillerContext& c) {
  com::DispatchDriver categories;
  Guarded([&] { categories = gw::GetObject(c.message, member::appointment::kCategories); });
  // Step number 15, although the table places this step after 14.
  WriteStepLine(c.session, c.startLine, 15);
  if (!categories.IsEmpty()) FillCategories(c.session, categories, c.set);
  com::SafeReleaseDispatch(categories);
}

void StoreAlarm(FillerContext& c) {
  // Stores the alarm date first, so StoreReminder finds it under kAlarmId.
  StoreDateStep(c.message, member::appointment::kAlarm, c.set, kAlarmId, QStringLiteral("Alarm Time"),
                QString::fromUtf16(kCommonSet));
  StoreReminder(c.set);
}

void StoreBusyType(FillerContext& c) {
  // The read and the add share one guard: a failed read adds no busy status at all.
  Guarded([&] {
    int32_t busyType = gw::GetLong(c.message, member::appointment::kBusyType);
    c.set->AddLongProperty(mapi::lid::kBusyStatus, busyType, QStringLiteral("Busy Type"), mapi::lid::kBusyStatus,
                           QString::fromUtf16(kAppointmentSet));
  });
}

const FillerTable& AppointmentTable() {
  // Function statics: the set name and the table are built once, on first use.
  static const QString appointmentSet = QString::fromUtf16(kAppointmentSet);
  static const FillerTable table{
      QStringLiteral("Start Fill Appointment Property"),
      QStringLiteral("End Fill Appointment Property"),
      {
          {{}, 1},
          {MessageClassStep(QStringLiteral("IPM.Appointment"))},
          {SubjectStep(2, PropType::Unicode)},
          {StorePlace, 4},
          {StoreSender},
          {StorePriority},
          {DateStep(member::message::kCreated, mapi::id::kCreationTime, QStringLiteral("Creation Date")), 7},
          {DateStep(member::appointment::kModified, mapi::id::kLastModificationTime, QStringLiteral("Message last Modification")), 8},
          {DateStep(member::appointment::kEnd, mapi::lid::kAppointmentEndWhole, QStringLiteral("End Date"), appointmentSet), 9},
          {DateStep(member::appointment::kStart, kStartId, QStringLiteral("StartDate"), appointmentSet), 10},
          {StoreAlarm, 11},
          {DateStep(member::appointment::kFirstDeliveryDate, kDeliveryDateId, QStringLiteral("Delivery Date")), 12},
          {FromStep(), 13},
          {StoreBusyType, 14},
          {StoreCategories},
          {DateStep(member::appointment::kSecondDeliveryDate, kDeliveryDateId, QStringLiteral("Delivery Date"))},
      }};
  // The caller gets this one shared table; it is never rebuilt.
  return table;
}

}  // namespace

bool FillAppointmentProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  // The result is RunFillerTable's, for this table.
  return RunFillerTable(AppointmentTable(), session, message, set);
}

}  // namespace reader

