#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "platform/members/groupwise_values.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/filler_steps.h"
#include "reader/extract/sender_priority_categories.h"
#include "reader/session/gw_session.h"

namespace reader {

using mapi::PropType;

namespace {
constexpr int32_t kDraftFlags = 0x2B;  // read, unmodified, unsent, from me
constexpr int32_t kSentFlags = 3;      // read, unmodified
}  // namespace

bool FillMailProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  const QString start = QStringLiteral("Start Fill Mail Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);

  set->AddProperty(mapi::id::kMessageClass, PropType::Unicode, QStringLiteral("IPM.Note"), QStringLiteral("Message Class"));
  int32_t boxType = 0;
  Guarded([&] { boxType = gw::GetLong(message, member::message::kBoxType); });
  WriteStepLine(session, start, 1);
  if (boxType == groupwise::box_type::kDraft)
    set->AddLongProperty(mapi::id::kMessageFlags, kDraftFlags, QStringLiteral("Draft Message"));
  else
    set->AddLongProperty(mapi::id::kMessageFlags, kSentFlags, QStringLiteral("Sent/Recived Message"));

  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 2); subject && !subject->isEmpty())
    set->AddProperty(mapi::id::kSubject, PropType::Unicode, *subject, QStringLiteral("Subject"));
  StoreDateStep(message, member::message::kCreated, set, mapi::id::kCreationTime, QStringLiteral("Creation Date"));
  WriteStepLine(session, start, 4);
  Guarded([&] {
    double delivered = gw::GetDate(message, member::mail::kDelivered);
    set->AddDateProperty(mapi::id::kMessageDeliveryTime, QStringLiteral("Delivery Date"), 0, {}, {}, delivered);
    set->AddDateProperty(mapi::id::kClientSubmitTime, QStringLiteral("Submit Time"), 0, {}, {}, delivered);
  });
  WriteStepLine(session, start, 5);
  StoreDateStep(message, member::mail::kDeferredDelivery, set, mapi::id::kDeferredDeliveryTime, QStringLiteral("Delay Delivery Date"));
  WriteStepLine(session, start, 6);
  SenderStep(session, message, set);
  WriteStepLine(session, start, 7);
  PriorityStep(session, message, set);
  WriteStepLine(session, start, 8);
  FromStep(message, set);
  WriteStepLine(session, start, 9);
  com::DispatchDriver categories;
  Guarded([&] { categories = gw::GetObject(message, member::mail::kCategories); });
  if (!categories.IsEmpty()) FillCategories(session, categories, set);
  com::SafeReleaseDispatch(categories);
  WriteStepLine(session, start, 10);
  StoreDateStep(message, member::mail::kModified, set, mapi::id::kLastModificationTime, QStringLiteral("Last Modification Date"));
  WriteStepLine(session, start, 11);
  return true;
}

}  // namespace reader
