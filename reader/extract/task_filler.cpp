#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "platform/members/groupwise_values.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/filler_steps.h"
#include "reader/session/gw_session.h"

namespace reader {

using mapi::PropType;

namespace {
constexpr int32_t kTaskDraftState = 1;
constexpr int32_t kTaskSentState = 3;

enum TaskStatus : int32_t { kNotStarted = 0, kInProgress = 1, kComplete = 2 };

// Outlook shows a task's status and whether it is done from these two, not from the percentage:
// without them a task done to 100 % reads as not started.
void StoreTaskProgress(CQvGWPropertySet* set, int32_t percent, const QString& taskSet) {
  const TaskStatus status = percent == 100 ? kComplete : percent > 0 ? kInProgress : kNotStarted;
  set->AddLongProperty(mapi::lid::kTaskStatus, status, QStringLiteral("Task Status"), mapi::lid::kTaskStatus, taskSet);
  set->AddBoolProperty(mapi::lid::kTaskComplete, status == kComplete, QStringLiteral("Task Complete"), mapi::lid::kTaskComplete, taskSet);
}
}  // namespace

bool FillTaskProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set, int32_t boxType) {
  const QString start = QStringLiteral("Start Fill Task Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);
  const QString taskSet = QString::fromUtf16(kTaskSet);

  set->AddProperty(mapi::id::kMessageClass, PropType::Unicode, QStringLiteral("IPM.Task"), QStringLiteral("Message Class"));
  Guarded([&] { boxType = gw::GetLong(message, member::message::kBoxType); });
  WriteStepLine(session, start, 1);
  if (boxType == groupwise::box_type::kPersonal || boxType == groupwise::box_type::kDraft)
    set->AddLongProperty(mapi::lid::kTaskState, kTaskDraftState, QStringLiteral("Draft Message"), mapi::lid::kTaskState, taskSet);
  else
    set->AddLongProperty(mapi::lid::kTaskState, kTaskSentState, QStringLiteral("Sent/Recived Message"), mapi::lid::kTaskState, taskSet);

  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 2); subject && !subject->isEmpty())
    set->AddProperty(mapi::id::kSubject, PropType::String8, *subject, QStringLiteral("Subject"));
  StoreDateStep(message, member::task::kStart, set, mapi::lid::kTaskStartDate, QStringLiteral("Sheduled Date"), taskSet);
  WriteStepLine(session, start, 4);
  StoreDateStep(message, member::task::kDelivered, set, mapi::id::kMessageDeliveryTime, QStringLiteral("Delivery Date"));
  WriteStepLine(session, start, 5);
  StoreDateStep(message, member::task::kDue, set, mapi::lid::kTaskDueDate, QStringLiteral("Due Date"), taskSet);
  WriteStepLine(session, start, 6);
  StoreDateStep(message, member::task::kCompleted, set, mapi::lid::kTaskDateCompleted, QStringLiteral("Task Completed Date"), taskSet);
  WriteStepLine(session, start, 7);
  Guarded([&] {
    int32_t percent = gw::GetLong(message, member::task::kPercentComplete);
    if (percent >= 0 && percent <= 100) {
      set->AddPercentProperty(QStringLiteral("Task Completed Percentage"), mapi::lid::kPercentComplete, taskSet, {}, percent / 100.0);
      StoreTaskProgress(set, percent, taskSet);
    }
  });
  WriteStepLine(session, start, 8);
  SenderStep(session, message, set);
  WriteStepLine(session, start, 9);
  if (!session.rootFolder.IsEmpty()) {
    QString owner;
    Guarded([&] { owner = gw::GetText(session.rootFolder, member::folder::kName); });
    if (!owner.isEmpty()) set->AddProperty(mapi::lid::kTaskOwner, PropType::String8, owner, QStringLiteral("Owner Name"), mapi::lid::kTaskOwner, taskSet);
    WriteStepLine(session, start, 10);
  }
  PriorityStep(session, message, set);
  WriteStepLine(session, start, 11);
  FromStep(message, set);
  WriteStepLine(session, start, 12);
  CategoriesStep(session, message, member::task::kCategories, set);
  WriteStepLine(session, start, 13);
  StoreDateStep(message, member::task::kDeferredDelivery, set, mapi::id::kDeferredDeliveryTime, QStringLiteral("Delay Delivery Date"));
  session.WriteLog(QStringLiteral("End Fill Task Property"));
  return true;
}

}  // namespace reader
