// The note and the discussion note: the same members, stored in slightly different places.
#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/filler_steps.h"
#include "reader/session/gw_session.h"

namespace reader {

using mapi::PropType;

bool FillNoteProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  const QString start = QStringLiteral("Start Fill Note Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);

  set->AddProperty(mapi::id::kMessageClass, PropType::Unicode, QStringLiteral("IPM.Note"), QStringLiteral("Message Class"));
  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 1); subject && !subject->isEmpty())
    set->AddProperty(mapi::id::kSubject, PropType::Unicode, *subject, QStringLiteral("Subject"));
  StoreDateStep(message, member::note::kStart, set, mapi::lid::kAppointmentStartWhole, QStringLiteral("StartDate"), QString::fromUtf16(kAppointmentSet));
  WriteStepLine(session, start, 3);
  StoreDateStep(message, member::message::kCreated, set, mapi::id::kCreationTime, QStringLiteral("Creation Date"));
  WriteStepLine(session, start, 4);
  StoreDateStep(message, member::note::kDelivered, set, mapi::id::kMessageDeliveryTime, QStringLiteral("Delivery Date"));
  WriteStepLine(session, start, 5);
  StoreDateStep(message, member::note::kModified, set, mapi::id::kLastModificationTime, QStringLiteral("Message last Modification"));
  WriteStepLine(session, start, 6);
  SenderStep(session, message, set);
  WriteStepLine(session, start, 7);
  PriorityStep(session, message, set);
  WriteStepLine(session, start, 8);
  // A note keeps its "From" even when the display text is empty.
  Guarded([&] { set->AddProperty(mapi::id::kSentRepresentingName, PropType::String8, gw::GetText(message, member::message::kSenderDisplayText), QStringLiteral("From")); });
  WriteStepLine(session, start, 9);
  CategoriesStep(session, message, member::note::kCategories, set);
  WriteStepLine(session, start, 10);
  session.WriteLog(QStringLiteral("End Fill Note Property"));
  return true;
}

bool FillDiscussionNoteProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  const QString start = QStringLiteral("Start Fill Discus Note Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);

  set->AddProperty(mapi::id::kMessageClass, PropType::Unicode, QStringLiteral("IPM.Post.NGW.DISCUSS"), QStringLiteral("Message Class"));
  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 1); subject && !subject->isEmpty())
    set->AddProperty(mapi::id::kSubject, PropType::Unicode, *subject, QStringLiteral("Subject"));
  StoreDateStep(message, member::message::kCreated, set, mapi::id::kCreationTime, QStringLiteral("Creation Date"));
  WriteStepLine(session, start, 3);
  StoreDateStep(message, member::note::kDelivered, set, mapi::id::kMessageDeliveryTime, QStringLiteral("Delivery Date"));
  WriteStepLine(session, start, 4);
  StoreDateStep(message, member::note::kModified, set, mapi::id::kLastModificationTime, QStringLiteral("Message last Modification"));
  WriteStepLine(session, start, 5);
  StoreDateStep(message, member::note::kStart, set, mapi::id::kStartDate, QStringLiteral("StartDate"));
  WriteStepLine(session, start, 6);
  SenderStep(session, message, set);
  WriteStepLine(session, start, 7);
  PriorityStep(session, message, set);
  WriteStepLine(session, start, 8);
  FromStep(message, set);
  WriteStepLine(session, start, 9);
  CategoriesStep(session, message, member::note::kCategories, set);
  WriteStepLine(session, start, 10);
  session.WriteLog(QStringLiteral("End Fill Discus Note Property"));
  return true;
}

}  // namespace reader
