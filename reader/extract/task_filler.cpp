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

// The caller's box type stands in when the task's own cannot be read.
void StoreTaskState(FillerContext& c) {
  int32_t boxType = c.boxType;
  Guarded([&] { boxType = gw::GetLong(c.message, member::message::kBoxType); });
  const QString taskSet = QString::fromUtf16(kTaskSet);
  if (boxType == groupwise::box_type::kPersonal || boxType == groupwise::box_type::kDraft)
    c.set->AddLongProperty(mapi::lid::kTaskState, kTaskDraftState, QStringLiteral("Draft Message"), mapi::lid::kTaskState, taskSet);
  else
    c.set->AddLongProperty(mapi::lid::kTaskState, kTaskSentState, QStringLiteral("Sent/Recived Message"), mapi::lid::kTaskState, taskSet);
}

void StorePercentComplete(FillerContext& c) {
  Guarded([&] {
    int32_t percent = gw::GetLong(c.message, member::task::kPercentComplete);
    if (percent >= 0 && percent <= 100) {
      const QString taskSet = QString::fromUtf16(kTaskSet);
      c.set->AddPercentProperty(QStringLiteral("Task Completed Percentage"), mapi::lid::kPercentComplete, taskSet, {}, percent / 100.0);
      StoreTaskProgress(c.set, percent, taskSet);
    }
  });
}

// The owner is the name of the logged-in account's root folder; without one the step and its
// line are left out.
void StoreOwner(FillerContext& c) {
  if (c.session.rootFolder.IsEmpty()) return;
  QString owner;
  Guarded([&] { owner = gw::GetText(c.session.rootFolder, member::folder::kName); });
  if (!owner.isEmpty())
    c.set->AddProperty(mapi::lid::kTaskOwner, PropType::String8, owner, QStringLiteral("Owner Name"), mapi::lid::kTaskOwner,
                       QString::fromUtf16(kTaskSet));
  WriteStepLine(c.session, c.startLine, 10);
}

const FillerTable& TaskTable() {
  static const QString taskSet = QString::fromUtf16(kTaskSet);
  static const FillerTable table{
      QStringLiteral("Start Fill Task Property"),
      QStringLiteral("End Fill Task Property"),
      {
          {MessageClassStep(QStringLiteral("IPM.Task"))},
          {StoreTaskState, 1},
          {SubjectStep(2, PropType::String8)},
          {DateStep(member::task::kStart, mapi::lid::kTaskStartDate, QStringLiteral("Sheduled Date"), taskSet), 4},
          {DateStep(member::task::kDelivered, mapi::id::kMessageDeliveryTime, QStringLiteral("Delivery Date")), 5},
          {DateStep(member::task::kDue, mapi::lid::kTaskDueDate, QStringLiteral("Due Date"), taskSet), 6},
          {DateStep(member::task::kCompleted, mapi::lid::kTaskDateCompleted, QStringLiteral("Task Completed Date"), taskSet), 7},
          {StorePercentComplete, 8},
          {SenderStep(), 9},
          {StoreOwner},
          {PriorityStep(), 11},
          {FromStep(), 12},
          {CategoriesStep(member::task::kCategories), 13},
          {DateStep(member::task::kDeferredDelivery, mapi::id::kDeferredDeliveryTime, QStringLiteral("Delay Delivery Date"))},
          // Outlook shows when a task was made from this; the steps above have their log lines already.
          {DateStep(member::message::kCreated, mapi::id::kCreationTime, QStringLiteral("Creation Date"))},
      }};
  return table;
}

}  // namespace

bool FillTaskProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set, int32_t boxType) {
  return RunFillerTable(TaskTable(), session, message, set, boxType);
}

}  // namespace reader

