#include "model/item/property_set.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/filler_steps.h"
#include "reader/extract/gw_calls.h"
#include "reader/extract/sender_priority_categories.h"
#include "reader/session/gw_session.h"

namespace reader {

namespace {
constexpr int32_t kDraftBox = 4;
constexpr int32_t kDraftFlags = 0x2B;  // read, unmodified, unsent, from me
constexpr int32_t kSentFlags = 3;      // read, unmodified
}  // namespace

bool FillMailProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  const QString start = QStringLiteral("Start Fill Mail Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);

  set->AddProperty(0x001A, 31, QStringLiteral("IPM.Note"), QStringLiteral("Message Class"));
  int32_t boxType = 0;
  Guarded([&] { boxType = gw::GetLong(message, 0x60010003); });
  WriteStepLine(session, start, 1);
  if (boxType == kDraftBox)
    set->AddLongProperty(0x0E07, kDraftFlags, QStringLiteral("Draft Message"));
  else
    set->AddLongProperty(0x0E07, kSentFlags, QStringLiteral("Sent/Recived Message"));

  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 2); subject && !subject->isEmpty())
    set->AddProperty(0x0037, 31, *subject, QStringLiteral("Subject"));
  StoreDateStep(message, 0x60010008, set, 0x3007, QStringLiteral("Creation Date"));
  WriteStepLine(session, start, 4);
  Guarded([&] {
    double delivered = gw::GetDate(message, 0x60050000);
    set->AddDateProperty(0x0E06, QStringLiteral("Delivery Date"), 0, {}, {}, delivered);
    set->AddDateProperty(0x0039, QStringLiteral("Submit Time"), 0, {}, {}, delivered);
  });
  WriteStepLine(session, start, 5);
  StoreDateStep(message, 0x60040007, set, 0x000F, QStringLiteral("Delay Delivery Date"));
  WriteStepLine(session, start, 6);
  SenderStep(session, message, set);
  WriteStepLine(session, start, 7);
  PriorityStep(session, message, set);
  WriteStepLine(session, start, 8);
  FromStep(message, set);
  WriteStepLine(session, start, 9);
  com::DispatchDriver categories;
  Guarded([&] { categories = gw::GetObject(message, 0x60040000); });
  if (!categories.IsEmpty()) FillCategories(session, categories, set);
  com::SafeReleaseDispatch(categories);
  WriteStepLine(session, start, 10);
  StoreDateStep(message, 0x60080007, set, 0x3008, QStringLiteral("Last Modification Date"));
  WriteStepLine(session, start, 11);
  return true;
}

}  // namespace reader
