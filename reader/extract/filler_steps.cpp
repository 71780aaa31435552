/*
 * Shared filler steps, each built as a lambda that captures its arguments by value and later runs
 * on the table's FillerContext. ReadSubjectSteps and StoreDateStep are also called directly by
 * fillers outside a table. Every GroupWise read runs inside Guarded, so a failing member skips
 * only the property that step would have stored.
 */
#include "reader/extract/filler_steps.h"

#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/sender_priority_categories.h"
#include "reader/session/gw_session.h"

namespace reader {

void WriteStepLine(CQvGWSession& session, const QString& startLine, int number) {
  // For startLine "Start Fill X" and number 7, the log gets "Start Fill X-7".
  session.WriteLog(startLine + u'-' + QString::number(number));
}

std::optional<QString> ReadSubjectSteps(CQvGWSession& session, com::DispatchDriver& message, const QString& startLine,
                                        int objectLine) {
  com::DispatchDriver subject;
  Guarded([&] { subject = gw::GetObject(message, member::message::kSubject); });
  // The object line is logged even when the read failed; an empty object returns nullopt before
  // objectLine + 1 is written.
  WriteStepLine(session, startLine, objectLine);
  if (subject.IsEmpty()) return std::nullopt;
  QString text;
  // A failed text read leaves text empty, yet the subject is still released and the second line
  // logged.
  Guarded([&] { text = gw::GetText(subject, member::subject::kText); });
  com::SafeReleaseDispatch(subject);
  WriteStepLine(session, startLine, objectLine + 1);
  return text;
}

void StoreDateStep(com::DispatchDriver& message, com::DispId member, CQvGWPropertySet* set, uint16_t id,
                   const QString& displayName, const QString& guidText) {
  Guarded([&] {
    // A failed read throws inside the guard, so AddDateProperty never runs and that date is simply
    // absent.
    double date = gw::GetDate(message, member);
    // No GUID passes LID 0; with a GUID such as kAppointmentSet, the LID equals id.
    set->AddDateProperty(id, displayName, guidText.isEmpty() ? 0 : id, guidText, {}, date);
  });
}

FillerAction MessageClassStep(QString messageClass) {
  // Captured by value, since the action runs after the call that built it has returned.
  return [messageClass](FillerContext& c) {
    c.set->AddProperty(mapi::id::kMessageClass, mapi::PropType::Unicode, messageClass, QStringLiteral("Message Class"));
  };
}

FillerAction SubjectStep(int objectLine, mapi::PropType type) {
  return [objectLine, type](FillerContext& c) {
    // No subject object (nullopt) and empty text both store nothing.
    if (std::optional<QString> subject = ReadSubjectSteps(c.session, c.message, c.startLine, objectLine);
        subject && !subject->isEmpty())
      c.set->AddProperty(mapi::id::kSubject, type, *subject, QStringLiteral("Subject"));
  };
}

FillerAction DateStep(com::DispId member, uint16_t id, QString displayName, QString guidText) {
  return [member, id, displayName, guidText](FillerContext& c) {
    StoreDateStep(c.message, member, c.set, id, displayName, guidText);
  };
}

FillerAction SenderStep() {
  return [](FillerContext& c) {
    Guarded([&] {
      // A failed GetObject skips the sender filler; an empty holder that comes back is still
      // handed over.
      com::DispatchDriver sender = gw::GetObject(c.message, member::message::kSender);
      FillSenderProperty(c.session, sender, c.set);
      com::SafeReleaseDispatch(sender);
    });
  };
}

FillerAction PriorityStep() {
  return [](FillerContext& c) {
    // A failed priority read skips the priority filler entirely.
    Guarded([&] { FillPriorityProperty(c.session, gw::GetLong(c.message, member::message::kPriority), c.set); });
  };
}

FillerAction CategoriesStep(com::DispId member) {
  return [member](FillerContext& c) {
    Guarded([&] {
      com::DispatchDriver categories = gw::GetObject(c.message, member);
      FillCategories(c.session, categories, c.set);
      com::SafeReleaseDispatch(categories);
    });
  };
}

FillerAction FromStep() {
  return [](FillerContext& c) {
    QString from;
    Guarded([&] { from = gw::GetText(c.message, member::message::kSenderDisplayText); });
    // Stored as String8, unlike the subject, whose type the caller picks.
    if (!from.isEmpty())
      c.set->AddProperty(mapi::id::kSentRepresentingName, mapi::PropType::String8, from, QStringLiteral("From"));
  };
}

}  // namespace reader
