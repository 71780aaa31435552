// A class filler as a table: its start line, its steps in order with the step line each writes
// after it, and its end line. One routine runs every table, so the fillers differ only in what
// they read and where they store it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/com/dispatch_driver.h"

class CQvGWPropertySet;

namespace reader {

class CQvGWSession;

// What every step works on.
struct FillerContext {
  CQvGWSession& session;
  com::DispatchDriver& message;
  CQvGWPropertySet* set;
  const QString& startLine;
  int32_t boxType;  // the caller's box type; only the task filler takes it
};

using FillerAction = std::function<void(FillerContext&)>;

struct FillerStep {
  FillerAction run;  // none: the step only writes its line
  int line = 0;      // the step line written after the step; 0: none
};

struct FillerTable {
  QString startLine;
  QString endLine;  // empty: none
  std::vector<FillerStep> steps;
};

// Writes the start line; false without a message or a property set. Otherwise the steps run in
// order on the message, which is shared without a reference of the filler's own.
bool RunFillerTable(const FillerTable& table, CQvGWSession& session, com::DispatchDriver& message,
                    CQvGWPropertySet* set, int32_t boxType = 0);

}  // namespace reader
