#include "model/item/property_set.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/filler_steps.h"
#include "reader/extract/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

namespace {
constexpr int32_t kTaskDraftState = 1;
constexpr int32_t kTaskSentState = 3;

enum TaskStatus : int32_t { kNotStarted = 0, kInProgress = 1, kComplete = 2 };

// Outlook shows a task's status and whether it is done from these two, not from the percentage:
// without them a task done to 100 % reads as not started.
void StoreTaskProgress(CQvGWPropertySet* set, int32_t percent, const QString& taskSet) {
  const TaskStatus status = percent == 100 ? kComplete : percent > 0 ? kInProgress : kNotStarted;
  set->AddLongProperty(0x8101, status, QStringLiteral("Task Status"), 0x8101, taskSet);
  set->AddBoolProperty(0x811C, status == kComplete, QStringLiteral("Task Complete"), 0x811C, taskSet);
}
}  // namespace

bool FillTaskProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set, int32_t boxType) {
  const QString start = QStringLiteral("Start Fill Task Property");
  session.WriteLog(start);
  if (message.IsEmpty() || !set) return false;
  message.setAutoRelease(false);
  const QString taskSet = QString::fromUtf16(kTaskSet);

  set->AddProperty(0x001A, 31, QStringLiteral("IPM.Task"), QStringLiteral("Message Class"));
  Guarded([&] { boxType = gw::GetLong(message, 0x60010003); });
  WriteStepLine(session, start, 1);
  if (boxType == 3 || boxType == 4)
    set->AddLongProperty(0x8113, kTaskDraftState, QStringLiteral("Draft Message"), 0x8113, taskSet);
  else
    set->AddLongProperty(0x8113, kTaskSentState, QStringLiteral("Sent/Recived Message"), 0x8113, taskSet);

  if (std::optional<QString> subject = ReadSubjectSteps(session, message, start, 2); subject && !subject->isEmpty())
    set->AddProperty(0x0037, 30, *subject, QStringLiteral("Subject"));
  StoreDateStep(message, 0x6003000F, set, 0x8104, QStringLiteral("Sheduled Date"), taskSet);
  WriteStepLine(session, start, 4);
  StoreDateStep(message, 0x60060000, set, 0x0E06, QStringLiteral("Delivery Date"));
  WriteStepLine(session, start, 5);
  StoreDateStep(message, 0x60030008, set, 0x8105, QStringLiteral("Due Date"), taskSet);
  WriteStepLine(session, start, 6);
  StoreDateStep(message, 0x60090005, set, 0x810F, QStringLiteral("Task Completed Date"), taskSet);
  WriteStepLine(session, start, 7);
  Guarded([&] {
    int32_t percent = gw::GetLong(message, 0x60090006);
    if (percent >= 0 && percent <= 100) {
      set->AddPercentProperty(QStringLiteral("Task Completed Percentage"), 0x8102, taskSet, {}, percent / 100.0);
      StoreTaskProgress(set, percent, taskSet);
    }
  });
  WriteStepLine(session, start, 8);
  SenderStep(session, message, set);
  WriteStepLine(session, start, 9);
  if (!session.rootFolder.IsEmpty()) {
    QString owner;
    Guarded([&] { owner = gw::GetText(session.rootFolder, 0x6001000B); });
    if (!owner.isEmpty()) set->AddProperty(0x811F, 30, owner, QStringLiteral("Owner Name"), 0x811F, taskSet);
    WriteStepLine(session, start, 10);
  }
  PriorityStep(session, message, set);
  WriteStepLine(session, start, 11);
  FromStep(message, set);
  WriteStepLine(session, start, 12);
  CategoriesStep(session, message, 0x60050000, set);
  WriteStepLine(session, start, 13);
  StoreDateStep(message, 0x60050008, set, 0x000F, QStringLiteral("Delay Delivery Date"));
  session.WriteLog(QStringLiteral("End Fill Task Property"));
  return true;
}

}  // namespace reader
