// The text a run page shows when its run is over: success only when nothing failed, else how
// many mailboxes, folders and items did.
#pragma once

#include <QString>

struct RunFailures {
  int mailboxes = 0;
  int folders = 0;
  int items = 0;
};

// "Process completed successfully." for a run without failures, else for example "Process
// completed with 1 mailbox and 3 items failed."
QString RunCompletedText(const RunFailures& failures);
// "Process stop by user.", followed by what failed before the stop, if anything did.
QString RunStoppedText(const RunFailures& failures);
