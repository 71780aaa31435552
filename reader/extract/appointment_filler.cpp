#include <algorithm>
#include <cmath>

#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/filler_steps.h"
#include "reader/extract/sender_priority_categories.h"
#include "reader/session/gw_session.h"

namespace reader {

using mapi::PropType;

namespace {
// Both delivery members land on one plain ID; the later one, when it reads, wins.
constexpr uint16_t kDeliveryDateId = mapi::id::kDeferredDeliveryTime;
constexpr int32_t kNoPriority = -1;
constexpr uint16_t kStartId = mapi::lid::kAppointmentStartWhole;
constexpr uint16_t kAlarmId = mapi::lid::kReminderSignalTime;

// Outlook reminds only of an item whose reminder is set, and shows the reminder as minutes
// before the start: the alarm's time alone leaves the appointment without a reminder.
void StoreReminder(CQvGWPropertySet* set) {
  const CQvGWPropertyData* alarm = set->FindProperty(kAlarmId);
  if (!alarm) return;
  const QString commonSet = QString::fromUtf16(kCommonSet);
  set->AddBoolProperty(mapi::lid::kReminderSet, true, QStringLiteral("Reminder Set"), mapi::lid::kReminderSet, commonSet);
  const CQvGWPropertyData* start = set->FindProperty(kStartId);
  if (!start) return;
  const int32_t minutesBefore = std::max(0, static_cast<int32_t>(std::lround((start->dateValue - alarm->dateValue) * 24 * 60)));
  set->AddLongProperty(mapi::lid::kReminderDelta, minutesBefore, QStringLiteral("Reminder Delta"), mapi::lid::kReminderDelta, commonSet);
  set->AddDateProperty(mapi::lid::kReminderTime, QStringLiteral("Reminder Time"), mapi::lid::kReminderTime, commonSet, {}, start->dateValue);
}
}  // namespace

bool FillAppointmentProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  const QString start = QStringLiteral("Start Fill Appointment Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);
  const QString appointmentSet = QString::fromUtf16(kAppointmentSet);

  WriteStepLine(session, start, 1);
  set->AddProperty(mapi::id::kMessageClass, PropType::Unicode, QStringLiteral("IPM.Appointment"), QStringLiteral("Message Class"));
  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 2); subject && !subject->isEmpty())
    set->AddProperty(mapi::id::kSubject, PropType::Unicode, *subject, QStringLiteral("Subject"));
  QString place;
  Guarded([&] { place = gw::GetText(message, member::appointment::kPlace); });
  if (!place.isEmpty()) set->AddProperty(mapi::lid::kLocation, PropType::String8, place, QStringLiteral("Place"), mapi::lid::kLocation, appointmentSet);
  WriteStepLine(session, start, 4);

  com::DispatchDriver sender;
  Guarded([&] { sender = gw::GetObject(message, member::message::kSender); });
  WriteStepLine(session, start, 5);
  if (!sender.IsEmpty()) FillSenderProperty(session, sender, set);
  com::SafeReleaseDispatch(sender);

  int32_t priority = kNoPriority;
  Guarded([&] { priority = gw::GetLong(message, member::message::kPriority); });
  WriteStepLine(session, start, 6);
  if (priority != kNoPriority) FillPriorityProperty(session, priority, set);

  StoreDateStep(message, member::message::kCreated, set, mapi::id::kCreationTime, QStringLiteral("Creation Date"));
  WriteStepLine(session, start, 7);
  StoreDateStep(message, member::appointment::kModified, set, mapi::id::kLastModificationTime, QStringLiteral("Message last Modification"));
  WriteStepLine(session, start, 8);
  StoreDateStep(message, member::appointment::kEnd, set, mapi::lid::kAppointmentEndWhole, QStringLiteral("End Date"), appointmentSet);
  WriteStepLine(session, start, 9);
  StoreDateStep(message, member::appointment::kStart, set, kStartId, QStringLiteral("StartDate"), appointmentSet);
  WriteStepLine(session, start, 10);
  StoreDateStep(message, member::appointment::kAlarm, set, kAlarmId, QStringLiteral("Alarm Time"), QString::fromUtf16(kCommonSet));
  StoreReminder(set);
  WriteStepLine(session, start, 11);
  StoreDateStep(message, member::appointment::kFirstDeliveryDate, set, kDeliveryDateId, QStringLiteral("Delivery Date"));
  WriteStepLine(session, start, 12);
  FromStep(message, set);
  WriteStepLine(session, start, 13);
  Guarded([&] {
    int32_t busyType = gw::GetLong(message, member::appointment::kBusyType);
    set->AddLongProperty(mapi::lid::kBusyStatus, busyType, QStringLiteral("Busy Type"), mapi::lid::kBusyStatus, appointmentSet);
  });
  WriteStepLine(session, start, 14);

  com::DispatchDriver categories;
  Guarded([&] { categories = gw::GetObject(message, member::appointment::kCategories); });
  WriteStepLine(session, start, 15);
  if (!categories.IsEmpty()) FillCategories(session, categories, set);
  com::SafeReleaseDispatch(categories);

  StoreDateStep(message, member::appointment::kSecondDeliveryDate, set, kDeliveryDateId, QStringLiteral("Delivery Date"));
  session.WriteLog(QStringLiteral("End Fill Appointment Property"));
  return true;
}

}  // namespace reader
