#include <algorithm>
#include <cmath>

#include "model/item/property_set.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/filler_steps.h"
#include "reader/extract/gw_calls.h"
#include "reader/extract/sender_priority_categories.h"
#include "reader/session/gw_session.h"

namespace reader {

namespace {
// Both delivery members land on one plain ID; the later one, when it reads, wins.
constexpr uint16_t kDeliveryDateId = 0x000F;
constexpr int32_t kNoPriority = -1;
constexpr uint16_t kStartId = 0x820D;
constexpr uint16_t kAlarmId = 0x8560;

// Outlook reminds only of an item whose reminder is set, and shows the reminder as minutes
// before the start: the alarm's time alone leaves the appointment without a reminder.
void StoreReminder(CQvGWPropertySet* set) {
  const CQvGWPropertyData* alarm = set->FindProperty(kAlarmId);
  if (!alarm) return;
  const QString commonSet = QString::fromUtf16(kCommonSet);
  set->AddBoolProperty(0x8503, true, QStringLiteral("Reminder Set"), 0x8503, commonSet);
  const CQvGWPropertyData* start = set->FindProperty(kStartId);
  if (!start) return;
  const int32_t minutesBefore = std::max(0, static_cast<int32_t>(std::lround((start->dateValue - alarm->dateValue) * 24 * 60)));
  set->AddLongProperty(0x8501, minutesBefore, QStringLiteral("Reminder Delta"), 0x8501, commonSet);
  set->AddDateProperty(0x8502, QStringLiteral("Reminder Time"), 0x8502, commonSet, {}, start->dateValue);
}
}  // namespace

bool FillAppointmentProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  const QString start = QStringLiteral("Start Fill Appointment Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);
  const QString appointmentSet = QString::fromUtf16(kAppointmentSet);

  WriteStepLine(session, start, 1);
  set->AddProperty(0x001A, 31, QStringLiteral("IPM.Appointment"), QStringLiteral("Message Class"));
  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 2); subject && !subject->isEmpty())
    set->AddProperty(0x0037, 31, *subject, QStringLiteral("Subject"));
  QString place;
  Guarded([&] { place = gw::GetText(message, 0x6003000C); });
  if (!place.isEmpty()) set->AddProperty(0x8208, 30, place, QStringLiteral("Place"), 0x8208, appointmentSet);
  WriteStepLine(session, start, 4);

  com::DispatchDriver sender;
  Guarded([&] { sender = gw::GetObject(message, 0x60010029); });
  WriteStepLine(session, start, 5);
  if (!sender.IsEmpty()) FillSenderProperty(session, sender, set);
  com::SafeReleaseDispatch(sender);

  int32_t priority = kNoPriority;
  Guarded([&] { priority = gw::GetLong(message, 0x6001001A); });
  WriteStepLine(session, start, 6);
  if (priority != kNoPriority) FillPriorityProperty(session, priority, set);

  StoreDateStep(message, 0x60010008, set, 0x3007, QStringLiteral("Creation Date"));
  WriteStepLine(session, start, 7);
  StoreDateStep(message, 0x60020000, set, 0x3008, QStringLiteral("Message last Modification"));
  WriteStepLine(session, start, 8);
  StoreDateStep(message, 0x60030007, set, 0x820E, QStringLiteral("End Date"), appointmentSet);
  WriteStepLine(session, start, 9);
  StoreDateStep(message, 0x6003000E, set, kStartId, QStringLiteral("StartDate"), appointmentSet);
  WriteStepLine(session, start, 10);
  StoreDateStep(message, 0x60050000, set, kAlarmId, QStringLiteral("Alarm Time"), QString::fromUtf16(kCommonSet));
  StoreReminder(set);
  WriteStepLine(session, start, 11);
  StoreDateStep(message, 0x60070000, set, kDeliveryDateId, QStringLiteral("Delivery Date"));
  WriteStepLine(session, start, 12);
  FromStep(message, set);
  WriteStepLine(session, start, 13);
  Guarded([&] {
    int32_t busyType = gw::GetLong(message, 0x60050006);
    set->AddLongProperty(0x8205, busyType, QStringLiteral("Busy Type"), 0x8205, appointmentSet);
  });
  WriteStepLine(session, start, 14);

  com::DispatchDriver categories;
  Guarded([&] { categories = gw::GetObject(message, 0x60060000); });
  WriteStepLine(session, start, 15);
  if (!categories.IsEmpty()) FillCategories(session, categories, set);
  com::SafeReleaseDispatch(categories);

  StoreDateStep(message, 0x60060008, set, kDeliveryDateId, QStringLiteral("Delivery Date"));
  session.WriteLog(QStringLiteral("End Fill Appointment Property"));
  return true;
}

}  // namespace reader
