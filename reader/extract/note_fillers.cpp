// The note and the discussion note: the same members, stored in slightly different places.
#include "model/item/property_set.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/filler_steps.h"
#include "reader/extract/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

namespace {
constexpr com::DispId kCreated = 0x60010008;
constexpr com::DispId kDelivered = 0x60060000;
constexpr com::DispId kModified = 0x60090007;
constexpr com::DispId kStart = 0x6003000B;
constexpr com::DispId kCategories = 0x60050000;
constexpr com::DispId kSenderDisplayText = 0x6001000E;
}  // namespace

bool FillNoteProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  const QString start = QStringLiteral("Start Fill Note Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);

  set->AddProperty(0x001A, 31, QStringLiteral("IPM.Note"), QStringLiteral("Message Class"));
  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 1); subject && !subject->isEmpty())
    set->AddProperty(0x0037, 31, *subject, QStringLiteral("Subject"));
  StoreDateStep(message, kStart, set, 0x820D, QStringLiteral("StartDate"), QString::fromUtf16(kAppointmentSet));
  WriteStepLine(session, start, 3);
  StoreDateStep(message, kCreated, set, 0x3007, QStringLiteral("Creation Date"));
  WriteStepLine(session, start, 4);
  StoreDateStep(message, kDelivered, set, 0x0E06, QStringLiteral("Delivery Date"));
  WriteStepLine(session, start, 5);
  StoreDateStep(message, kModified, set, 0x3008, QStringLiteral("Message last Modification"));
  WriteStepLine(session, start, 6);
  SenderStep(session, message, set);
  WriteStepLine(session, start, 7);
  PriorityStep(session, message, set);
  WriteStepLine(session, start, 8);
  // A note keeps its "From" even when the display text is empty.
  Guarded([&] { set->AddProperty(0x0042, 30, gw::GetText(message, kSenderDisplayText), QStringLiteral("From")); });
  WriteStepLine(session, start, 9);
  CategoriesStep(session, message, kCategories, set);
  WriteStepLine(session, start, 10);
  session.WriteLog(QStringLiteral("End Fill Note Property"));
  return true;
}

bool FillDiscussionNoteProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  const QString start = QStringLiteral("Start Fill Discus Note Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);

  set->AddProperty(0x001A, 31, QStringLiteral("IPM.Post.NGW.DISCUSS"), QStringLiteral("Message Class"));
  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 1); subject && !subject->isEmpty())
    set->AddProperty(0x0037, 31, *subject, QStringLiteral("Subject"));
  StoreDateStep(message, kCreated, set, 0x3007, QStringLiteral("Creation Date"));
  WriteStepLine(session, start, 3);
  StoreDateStep(message, kDelivered, set, 0x0E06, QStringLiteral("Delivery Date"));
  WriteStepLine(session, start, 4);
  StoreDateStep(message, kModified, set, 0x3008, QStringLiteral("Message last Modification"));
  WriteStepLine(session, start, 5);
  StoreDateStep(message, kStart, set, 0x0060, QStringLiteral("StartDate"));
  WriteStepLine(session, start, 6);
  SenderStep(session, message, set);
  WriteStepLine(session, start, 7);
  PriorityStep(session, message, set);
  WriteStepLine(session, start, 8);
  FromStep(message, set);
  WriteStepLine(session, start, 9);
  CategoriesStep(session, message, kCategories, set);
  WriteStepLine(session, start, 10);
  session.WriteLog(QStringLiteral("End Fill Discus Note Property"));
  return true;
}

}  // namespace reader
