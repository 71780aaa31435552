#include "reader/extract/filler_steps.h"

#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/sender_priority_categories.h"
#include "reader/session/gw_session.h"

namespace reader {

namespace {
}  // namespace

void WriteStepLine(CQvGWSession& session, const QString& startLine, int number) {
  session.WriteLog(startLine + u'-' + QString::number(number));
}

std::optional<QString> ReadSubjectSteps(CQvGWSession& session, com::DispatchDriver& message, const QString& startLine,
                                        int objectLine) {
  com::DispatchDriver subject;
  Guarded([&] { subject = gw::GetObject(message, member::message::kSubject); });
  WriteStepLine(session, startLine, objectLine);
  if (subject.IsEmpty()) return std::nullopt;
  QString text;
  Guarded([&] { text = gw::GetText(subject, member::subject::kText); });
  com::SafeReleaseDispatch(subject);
  WriteStepLine(session, startLine, objectLine + 1);
  return text;
}

void StoreDateStep(com::DispatchDriver& message, com::DispId member, CQvGWPropertySet* set, uint16_t id,
                   const QString& displayName, const QString& guidText) {
  Guarded([&] {
    double date = gw::GetDate(message, member);
    set->AddDateProperty(id, displayName, guidText.isEmpty() ? 0 : id, guidText, {}, date);
  });
}

void SenderStep(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  Guarded([&] {
    com::DispatchDriver sender = gw::GetObject(message, member::message::kSender);
    FillSenderProperty(session, sender, set);
    com::SafeReleaseDispatch(sender);
  });
}

void PriorityStep(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  Guarded([&] { FillPriorityProperty(session, gw::GetLong(message, member::message::kPriority), set); });
}

void CategoriesStep(CQvGWSession& session, com::DispatchDriver& message, com::DispId member, CQvGWPropertySet* set) {
  Guarded([&] {
    com::DispatchDriver categories = gw::GetObject(message, member);
    FillCategories(session, categories, set);
    com::SafeReleaseDispatch(categories);
  });
}

void FromStep(com::DispatchDriver& message, CQvGWPropertySet* set) {
  QString from;
  Guarded([&] { from = gw::GetText(message, member::message::kSenderDisplayText); });
  if (!from.isEmpty()) set->AddProperty(mapi::id::kSentRepresentingName, mapi::PropType::String8, from, QStringLiteral("From"));
}

}  // namespace reader
