/*
 * Runs one filler table: the start line, then each step's action followed by its step line, then
 * the end line if there is one.
 */
#include "reader/extract/filler_table.h"

#include "reader/extract/filler_steps.h"
#include "reader/session/gw_session.h"

namespace reader {

bool RunFillerTable(const FillerTable& table, CQvGWSession& session, com::DispatchDriver& message,
                    CQvGWPropertySet* set, int32_t boxType) {
  session.WriteLog(table.startLine);
  if (message.IsEmpty() || !set) return false;
  // The message is not released by the filler; the caller keeps it.
  message.setAutoRelease(false);
  FillerContext context{session, message, set, table.startLine, boxType};
  for (const FillerStep& step : table.steps) {
    if (step.run) step.run(context);
    if (step.line) WriteStepLine(session, table.startLine, step.line);
  }
  if (!table.endLine.isEmpty()) session.WriteLog(table.endLine);
  return true;
}

}  // namespace reader
